/*
 * Reads Jet pages byte by byte from a whole file held in a QByteArray, independently of the code
 * under test. Covered are little-endian fields, a data page's row offset table and free space,
 * overflow pointers, usage maps and fields of a table definition page. All readers work from
 * PageSize and a page number. A map's location is packed as page << 8 | row, the form the
 * definition fields hold. FillPage and Fill change a file through JetPageWriter so that a page
 * ends with an exact number of free bytes. CompareByNumber matches QSOs rows by number before
 * comparing exports.
 */
#include "tst_rowmoves_support.h"

#include "logbook/JetPageWriter.h"

#include <QMap>

#include <algorithm>
#include <stdexcept>

using namespace PageWriterTest;

namespace RowMovesTest {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

// Low byte first. Callers pass offsets that lie inside the file.
int Get16(const QByteArray& file, qsizetype at)
{
    return quint8(file[at]) | (quint8(file[at + 1]) << 8);
}

quint32 Get32(const QByteArray& file, qsizetype at)
{
    return quint32(Get16(file, at)) | (quint32(Get16(file, at + 2)) << 16);
}

// Byte 12 of a data page holds the row count, and two-byte entries from byte 14 hold the offsets.
// The low 13 bits of an entry are the row's start and the top three bits are flags; the big test
// counts rows flagged 0x4000 as moved.
std::vector<RawRow> RawRows(const QByteArray& file, quint32 page)
{
    const qsizetype base = qsizetype(page) * PageSize;
    const int count = Get16(file, base + 12);
    std::vector<RawRow> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int raw = Get16(file, base + 14 + 2 * i);
        rows[size_t(i)].Flags = raw & 0xE000;
        rows[size_t(i)].Start = raw & 0x1FFF;
    }
    // Rows are stored from the page end downward, so a row ends where the nearest higher start
    // begins, or at the page end. For example, starts 4027 and 3958 give ends 4096 and 4027. Rows
    // that share a start also get the same end.
    for (RawRow& row : rows) {
        row.End = PageSize;
        for (const RawRow& other : rows)
            if (other.Start > row.Start && other.Start < row.End)
                row.End = other.Start;
    }
    return rows;
}

// Bytes 2 and 3 of the page header hold the free byte count.
int RawFreeSpace(const QByteArray& file, quint32 page)
{
    return Get16(file, qsizetype(page) * PageSize + 2);
}

// An overflow pointer row begins with four bytes packed as page << 8 | row.
std::pair<quint32, int> RawPointer(const QByteArray& file, quint32 page, int row)
{
    const quint32 pointer =
        Get32(file, qsizetype(page) * PageSize + RawRows(file, page).at(size_t(row)).Start);
    return {pointer >> 8, int(pointer & 0xFF)};
}

qsizetype RawRowAt(const QByteArray& file, quint32 page, int row)
{
    return qsizetype(page) * PageSize + RawRows(file, page).at(size_t(row)).Start;
}

// Type 0 (inline) has its first page at byte 1 and bits from byte 5, so a 69-byte row covers 512
// pages. Type 1 has four-byte map page numbers from byte 1. Entry k covers pages from k * 32736
// on, where 32736 = (PageSize - 4) * 8 bits, and its bits start 4 bytes into the map page.
std::set<quint32> RawMapPages(const QByteArray& file, quint32 where)
{
    const quint32 page = where >> 8;
    const int row = int(where & 0xFF);
    const RawRow r = RawRows(file, page).at(size_t(row));
    const QByteArray map = file.mid(qsizetype(page) * PageSize + r.Start, r.Length());
    std::set<quint32> pages;
    if (map[0] == 0) {
        const quint32 first = Get32(map, 1);
        for (int i = 0; i < (map.size() - 5) * 8; ++i)
            if ((quint8(map[5 + i / 8]) >> (i % 8)) & 1)
                pages.insert(first + quint32(i));
    } else if (map[0] == 1) {
        // The condition admits only entries whose four bytes lie fully inside the row. An entry of
        // 0 stands for no map page, and its range is skipped.
        for (int k = 0; 1 + 4 * k + 4 <= map.size(); ++k) {
            const quint32 mapPage = Get32(map, 1 + 4 * k);
            if (mapPage == 0)
                continue;
            const qsizetype bits = qsizetype(mapPage) * PageSize + 4;
            for (int i = 0; i < (PageSize - 4) * 8; ++i)
                if ((quint8(file[bits + i / 8]) >> (i % 8)) & 1)
                    pages.insert(quint32(k) * (PageSize - 4) * 8 + quint32(i));
        }
    } else {
        Fail(QStringLiteral("map type %1").arg(int(map[0])));
    }
    return pages;
}

quint32 RawMapBitPage(const QByteArray& file, quint32 where, quint32 page)
{
    const qsizetype at = RawRowAt(file, where >> 8, int(where & 0xFF));
    if (file[at] == 0)
        return where >> 8;
    // This picks entry page / 32736. An entry of 0 gives page 0.
    return Get32(file, at + 1 + 4 * (page / ((PageSize - 4) * 8)));
}

quint32 OwnedMapOf(const QByteArray& file, quint32 definition)
{
    return Get32(file, qsizetype(definition) * PageSize + 55);
}

quint32 FreeMapOf(const QByteArray& file, quint32 definition)
{
    return Get32(file, qsizetype(definition) * PageSize + 59);
}

quint32 DefinitionRowCount(const QByteArray& file, quint32 definition)
{
    return Get32(file, qsizetype(definition) * PageSize + 16);
}

// For the target page, need starts as its free bytes minus leave. Each chosen value grows a row by
// a known count, so need falls to exactly 0. Rows of other pages and QSO spare are skipped.
void FillPage(const QString& path, quint32 page, int leave, int spare,
              std::vector<CellChange>& changes)
{
    // Empty text cells and their sizes in characters. A value of n characters takes 2 + n
    // bytes when compressed (n > 2, compressing columns) and 2n bytes in UCS-2 (here: 'Ł', which
    // the compressed form cannot hold).
    const std::vector<std::pair<QString, int>> columns = {
        {QStringLiteral("Propagation"), 255}, {QStringLiteral("QTH"), 100},
        {QStringLiteral("Name"), 50},         {QStringLiteral("Cnty"), 50},
        {QStringLiteral("Country"), 50},      {QStringLiteral("QSL_Via"), 50},
        {QStringLiteral("Contest_ID"), 40},   {QStringLiteral("Submode"), 20}};
    QStringList names;
    for (const auto& column : columns)
        names.append(column.first);
    const QMap<QString, TableExport> tables = ExportAll(path);
    const TableExport& rows = tables.value(QStringLiteral("QSOs"));
    const QStringList& header = rows.value(0);

    JetPageWriter writer(path, QStringLiteral("QSOs"), names);
    // The free space is read from the file before the writer changes anything.
    int need = RawFreeSpace(FileBytes(path), page) - leave;
    for (qsizetype r = 1; r < rows.size() && need > 0; ++r) {
        // The first export column is the QSO number, the same key CompareByNumber sorts by.
        const int number = rows[r].value(0).toInt();
        if (number == spare)
            continue;
        const LocatedQso qso = LocateQso(path, number);
        if (qso.Page != page)
            continue;
        for (const auto& [column, size] : columns) {
            if (need <= 0 || rows[r].value(header.indexOf(column)) != QLatin1String("<NULL>"))
                continue;
            const QChar wide(0x141);
            QString value;
            // The branches are tried in order. Need 5 to size + 2 is finished exactly by need - 2
            // ASCII characters. A need above 2 * size + 4 takes a full wide value. A need of 10 or
            // more leaves 5 or 6, which the next column can finish compressed. A small even need
            // takes need / 2 wide characters. For example, need 300 on Propagation gives 147 wide
            // characters (294 bytes), then QTH gets 4 'x' for the last 6.
            if (need >= 5 && need <= size + 2)
                value = QString(need - 2, QLatin1Char('x'));
            else if (need > 2 * size + 4)
                value = QString(size, wide);
            else if (need >= 10)
                value = QString((need - 5) / 2, wide);
            else if (need % 2 == 0)
                value = QString(need / 2, wide);
            else
                break;
            const int growth = value[0] == wide ? 2 * int(value.size()) : 2 + int(value.size());
            writer.SetText(qso.Page, qso.Row, column, value, qso.Expect);
            changes.push_back({number, column, value});
            need -= growth;
        }
    }
    // Flush writes the changes. The free count read back must equal leave; otherwise the growth
    // estimate was off or the page ran out of empty cells.
    writer.Flush();
    const int free = RawFreeSpace(FileBytes(path), page);
    if (free != leave)
        Fail(QStringLiteral("page %1 was filled to %2 free bytes, not %3")
                 .arg(page)
                 .arg(free)
                 .arg(leave));
}

// Each "page:leave" pair is applied in order. A missing part reads as 0.
std::vector<CellChange> Fill(const QString& path, const QString& fills, int spare)
{
    std::vector<CellChange> changes;
    for (const QString& fill : fills.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = fill.split(QLatin1Char(':'));
        FillPage(path, parts.value(0).toUInt(), parts.value(1).toInt(), spare, changes);
    }
    return changes;
}

// The rows after the header (row 0) are sorted by their numeric first column in both copies, so
// where a moved row comes in a scan does not matter. The size check skips a table holding only its
// header, or one the [] lookup has just inserted empty.
QString CompareByNumber(const QMap<QString, TableExport>& before,
                        const QMap<QString, TableExport>& after,
                        const std::vector<CellChange>& changes)
{
    QMap<QString, TableExport> expected = before;
    QMap<QString, TableExport> actual = after;
    for (QMap<QString, TableExport>* tables : {&expected, &actual}) {
        TableExport& rows = (*tables)[QStringLiteral("QSOs")];
        if (rows.size() > 1)
            std::sort(rows.begin() + 1, rows.end(), [](const QStringList& a, const QStringList& b) {
                return a.value(0).toInt() < b.value(0).toInt();
            });
    }
    return CompareExports(expected, actual, changes);
}

} // namespace RowMovesTest
