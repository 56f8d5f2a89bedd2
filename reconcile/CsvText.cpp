/*
 * Writes and reads CSV text. AppendCsvCell quotes a cell only when it needs it, and CsvRow joins
 * cells with commas and ends the row with CR LF. ParseCsv walks the text once with a small state
 * machine and gives back the rows, or none when a quote stands where it may not.
 */
#include "reconcile/CsvText.h"

#include <algorithm>

void AppendCsvCell(QString& text, const QString& cell)
{
    // Only these four characters force quotes; anything else, leading or trailing spaces included,
    // is written bare.
    const auto special = [](QChar c) { return c == u',' || c == u'"' || c == u'\n' || c == u'\r'; };
    if (std::none_of(cell.cbegin(), cell.cend(), special)) {
        text += cell;
        return;
    }
    text += u'"';
    // Inner quotes are doubled: a"b is written as "a""b".
    text += QString(cell).replace(u'"', QStringLiteral("\"\""));
    text += u'"';
}

QString CsvRow(const QStringList& cells)
{
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += u',';
        AppendCsvCell(text, cells[i]);
    }
    return text + QStringLiteral("\r\n");
}

std::optional<QList<QStringList>> ParseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // CellStart is before any character of a cell, Plain inside an unquoted cell and Quoted
    // between the quotes. AfterQuote is past the closing quote, where only a comma or a line end
    // may follow.
    enum class At
    {
        CellStart,
        Plain,
        Quoted,
        AfterQuote
    } at = At::CellStart;
    const auto endRow = [&] {
        row << cell;
        rows << row;
        row.clear();
        cell.clear();
        at = At::CellStart;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, commas and line ends are kept as text; a doubled quote stands for one
        // quote, and both characters are consumed.
        if (at == At::Quoted) {
            if (c != u'"')
                cell += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                cell += text[++i];
            else
                at = At::AfterQuote;
            continue;
        }
        if (c == u',') {
            row << cell;
            cell.clear();
            at = At::CellStart;
        } else if (c == u'\n') {
            endRow();
        } else if (c == u'\r') {
            // CR LF counts as one row end, and so does a lone CR.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else if (c == u'"') {
            // A quote opens a cell only at its start, so "ab"c and a"b both give none.
            if (at != At::CellStart)
                return std::nullopt;
            at = At::Quoted;
        } else {
            if (at == At::AfterQuote)
                return std::nullopt;
            cell += c;
            at = At::Plain;
        }
    }
    if (at == At::Quoted)
        return std::nullopt;
    // A text that does not end in a line end still gives its last row: "a," gives [a, ""]. A text
    // ending right after a line end adds no empty row, and an empty text gives no rows.
    if (at != At::CellStart || !row.isEmpty())
        endRow();
    return rows;
}
