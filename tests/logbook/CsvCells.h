#pragma once

#include <QByteArray>

#include <vector>

// CSV read back for comparisons: every cell with its text and whether it was in double quotes
// (so that an empty unquoted cell, NULL, differs from "", the empty text).
struct CsvCell
{
    QByteArray Text; // UTF-8
    bool Quoted = false;
    bool operator==(const CsvCell&) const = default;
};
using CsvRow = std::vector<CsvCell>;

// Reads a CSV document row by row, reusing the row's cells.
class CsvReader
{
public:
    explicit CsvReader(const QByteArray& utf8) : Data(utf8) {}

    bool Next(CsvRow& row)
    {
        size_t cells = 0;
        auto cell = [&]() -> CsvCell& {
            if (row.size() <= cells)
                row.emplace_back();
            CsvCell& c = row[cells];
            c.Text.resize(0);
            c.Quoted = false;
            return c;
        };
        const char* data = Data.constData();
        const qsizetype size = Data.size();
        if (At >= size)
            return false;
        CsvCell* current = &cell();
        bool inQuotes = false;
        for (; At < size; ++At) {
            const char c = data[At];
            if (inQuotes) {
                if (c == '"' && At + 1 < size && data[At + 1] == '"') {
                    current->Text += '"';
                    ++At;
                } else if (c == '"') {
                    inQuotes = false;
                } else {
                    current->Text += c;
                }
            } else if (c == '"') {
                inQuotes = current->Quoted = true;
            } else if (c == ',') {
                ++cells;
                current = &cell();
            } else if (c == '\n') {
                ++At;
                break;
            } else {
                current->Text += c;
            }
        }
        row.resize(cells + 1);
        return true;
    }

private:
    QByteArray Data;
    qsizetype At = 0;
};

inline std::vector<CsvRow> ParseCsv(const QByteArray& utf8)
{
    std::vector<CsvRow> rows;
    CsvReader reader(utf8);
    CsvRow row;
    while (reader.Next(row))
        rows.push_back(row);
    return rows;
}
