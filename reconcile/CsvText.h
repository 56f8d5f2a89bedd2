#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The CSV of the files beside the credit file (RFC 4180): cells in double quotes when they hold
// a comma, a double quote or a line end, rows ended by CR LF.
void AppendCsvCell(QString& text, const QString& cell);
QString CsvRow(const QStringList& cells);

// The rows of a CSV text; a lone LF ends a row as CR LF does. None when a quoted cell is not
// closed, or a quote stands inside an unquoted cell or after a closing quote.
std::optional<QList<QStringList>> ParseCsv(const QString& text);
