#pragma once

#include <QByteArray>
#include <QString>

class JetTableReader;

// Writes a table as CSV: a header line of the column names, then one line per row in table-scan
// order, every line ended by LF. Text and Memo values are in double quotes with "" for a quote;
// NULL is an empty unquoted cell and the empty text is ""; dates are yyyy-MM-dd HH:mm:ss; Yes/No
// is 1/0; numbers are written in the shortest form that reads back to the same value (floating
// ones with at least one decimal); Binary and Ole values are upper-case hex digits.
class TableCsv
{
public:
    // Reads the rest of `reader`'s rows; `out` receives UTF-8 in pieces.
    template <typename Sink> static void Write(JetTableReader& reader, Sink&& out)
    {
        out(HeaderLine(reader));
        QByteArray line;
        while (NextLine(reader, line))
            out(line);
    }
    static QByteArray HeaderLine(const JetTableReader& reader);
    // The next row's line; false after the last row.
    static bool NextLine(JetTableReader& reader, QByteArray& line);
    // A date/time value (days since 1899-12-30) as yyyy-MM-dd HH:mm:ss, to the nearest second.
    static QString DateText(double days);
};
