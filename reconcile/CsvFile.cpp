/*
 * Reads one of the program's small CSV files whole, decoding it as UTF-8, checking its header and
 * every row's width, and raising a Damaged error that names the file and the row.
 */
#include "reconcile/CsvFile.h"

#include "reconcile/CsvText.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

void CsvFile::Damaged(const QString& kind, const QString& path, qsizetype row, const QString& what)
{
    throw std::runtime_error(QStringLiteral("The %1 file %2 is damaged in row %3: %4")
                                 .arg(kind, QDir::toNativeSeparators(path))
                                 .arg(row)
                                 .arg(what)
                                 .toStdString());
}

std::optional<QList<QStringList>> CsvFile::Read(const QString& path, const QStringList& header,
                                                const QString& kind)
{
    QFile input(path);
    // A missing file is no error: the caller gets none.
    if (!input.exists())
        return std::nullopt;
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file %1")
                                     .arg(QDir::toNativeSeparators(path))
                                     .toStdString());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(input.readAll());
    // A decoding or quoting error cannot be placed in a row, so it is reported as row 1.
    if (utf8.hasError())
        Damaged(kind, path, 1, QStringLiteral("not UTF-8"));
    std::optional<QList<QStringList>> rows = ParseCsv(text);
    if (!rows)
        Damaged(kind, path, 1, QStringLiteral("a double quote out of place"));
    // An empty file fails here too, as having another header.
    if (rows->isEmpty() || rows->first() != header)
        Damaged(kind, path, 1, QStringLiteral("not the header \"%1\"").arg(header.join(u',')));
    // Only the rows after the header are returned.
    rows->removeFirst();
    for (qsizetype i = 0; i < rows->size(); ++i)
        if (rows->at(i).size() != header.size())
            Damaged(kind, path, i + 2,
                    QStringLiteral("%1 cells, not %2").arg(rows->at(i).size()).arg(header.size()));
    return rows;
}
