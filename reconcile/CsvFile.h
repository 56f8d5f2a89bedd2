#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A small CSV file beside the credit file that the program keeps (UTF-8, a header row, RFC 4180;
// see CsvText), read back whole. `kind` names the file in errors ("links", "unmarks").
class CsvFile
{
public:
    // The rows after the header, each with as many cells as the header; none when the file does
    // not exist. A file that cannot be read or is damaged (not UTF-8, a quote out of place,
    // another header, a row of another width) raises an error naming the file and the row.
    static std::optional<QList<QStringList>> Read(const QString& path, const QStringList& header,
                                                  const QString& kind);
    // The error for a damaged row: "The <kind> file <path> is damaged in row <row>: <what>".
    [[noreturn]] static void Damaged(const QString& kind, const QString& path, qsizetype row,
                                     const QString& what);
};
