/*
 * Decodes and edits the Jet 4 data pages of one table, held as QByteArray copies of whole pages.
 * DecodePage checks the page header and builds the row slot table, taking each row's end from the
 * next higher start; DecodeRow and RowWithVariableCell parse a row through ParseRow's RowLayout.
 * Edits go through ReplaceRow and AppendRow, which shift the packed row area and rewrite the row
 * offsets and the free-space count. Each takes a layout from DecodePage for the same bytes and
 * leaves it stale, so the page must be decoded again before the next edit. Text helpers convert
 * between QString and the stored UCS-2 or FF FE compressed form.
 */
#include "logbook/JetRowCodec.h"

#include "logbook/JetBytes.h"
#include "logbook/JetPageLayout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Jet 4 data page (JetPageLayout): type, free-space count, definition page, row count, then one
// 2-byte offset a row. Rows are stored from the end of the page downwards. A row holds
// its column count (2 bytes), the fixed-length columns, the variable-length data, and from the
// end backwards: the null mask (one bit a column, 1 = not NULL), the number of variable-column
// slots, the slots' offsets and the end-of-data offset.

namespace {

using JetPageLayout::RowOffsetMask;
// Row offsets follow the page header directly, so the header size and the start of the offset
// table are the same number.
constexpr int PageHeaderSize = JetPageLayout::RowOffsetsAt;
constexpr quint16 FlagMask = JetRowFlag::Mask;
constexpr quint16 UnknownFlag = 0x2000; // never seen set; a page that has it is not understood

using JetBytes::Get16;
using JetBytes::Get32;

// Takes an int so that offsets and counts computed as int can be stored without casts at each
// call.
void Put16(char* p, int value)
{
    JetBytes::Put16(p, quint16(value));
}

// Every check in this file ends here, so any damage is reported as std::runtime_error carrying the
// message.
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The page is whole and has the row.
void CheckRowOfPage(const QByteArray& page, const JetDataPage& layout, int row)
{
    if (page.size() != JetPageSize)
        Fail(QStringLiteral("page %1 is %2 bytes long, not %3")
                 .arg(layout.Number)
                 .arg(page.size())
                 .arg(JetPageSize));
    if (row < 0 || row >= int(layout.Rows.size()))
        Fail(QStringLiteral("page %1 has no row %2").arg(layout.Number).arg(row));
}

QString RowName(quint32 page, int row)
{
    return QStringLiteral("row %1 on page %2").arg(row).arg(page);
}

// Where the parts of one row lie, relative to the row's first byte.
struct RowLayout
{
    int Length = 0;
    int NumCols = 0;
    int MaskStart = 0;           // the null mask runs from here to the row's end
    int VarCount = 0;            // variable-column slots stored in the row
    std::vector<int> VarOffsets; // VarCount + 1 entries, the last one is the end of the data
    int FixedEnd = 0;            // the fixed area is [2, FixedEnd)

    // Where the offset of slot k (k == VarCount: the end of the data) is stored.
    int VarEntryAt(int k) const { return MaskStart - 4 - 2 * k; }
    // Bit colNum % 8 of mask byte colNum / 8, counted from the least significant bit: column 10 is
    // bit 2 of the second mask byte.
    bool NotNull(const char* row, int colNum) const
    {
        return (quint8(row[MaskStart + colNum / 8]) >> (colNum % 8)) & 1;
    }
};

// Finds the parts of a row from its two ends: the column count at the start, the null mask at the
// end, and before the mask the slot count and the slot offsets, stored downwards. Example: 12
// columns take (12 + 7) / 8 = 2 mask bytes, so in a 60-byte row MaskStart is 58 and the slot count
// is at 56. Slot 0's offset is at 54, and with 3 slots the end-of-data offset is at 58 - 4 - 6 =
// 48.
RowLayout ParseRow(const char* row, int length, bool hasVarTable, quint32 page, int rowNo)
{
    RowLayout l;
    l.Length = length;
    if (length < 2)
        Fail(QStringLiteral("%1 is too short to be a row (%2 bytes)")
                 .arg(RowName(page, rowNo))
                 .arg(length));
    l.NumCols = Get16(row);
    const int maskSize = (l.NumCols + 7) / 8;
    l.MaskStart = length - maskSize;
    if (l.MaskStart < 2)
        Fail(QStringLiteral("%1 claims %2 columns, more than its %3 bytes can hold")
                 .arg(RowName(page, rowNo))
                 .arg(l.NumCols)
                 .arg(length));
    if (!hasVarTable) {
        l.FixedEnd = l.MaskStart;
        return l;
    }
    // There must be room for the slot count and at least the end-of-data offset above the 2-byte
    // column count.
    if (l.MaskStart - 4 < 2)
        Fail(QStringLiteral("%1 is too short for its variable-column table")
                 .arg(RowName(page, rowNo)));
    l.VarCount = Get16(row + l.MaskStart - 2);
    const int tableStart = l.VarEntryAt(l.VarCount);
    if (tableStart < 2)
        Fail(QStringLiteral("%1 claims %2 variable-length columns, more than it can hold")
                 .arg(RowName(page, rowNo))
                 .arg(l.VarCount));
    l.VarOffsets.resize(l.VarCount + 1);
    int previous = 2;
    // The offsets may not decrease, start no lower than 2 (just past the column count) and stay
    // below the slot table. So each value [VarOffsets[k], VarOffsets[k+1]) lies inside the row's
    // data area.
    for (int k = 0; k <= l.VarCount; ++k) {
        const int offset = Get16(row + l.VarEntryAt(k));
        if (offset < previous || offset > tableStart)
            Fail(QStringLiteral("%1 has a damaged variable-column table (slot %2 at %3)")
                     .arg(RowName(page, rowNo))
                     .arg(k)
                     .arg(offset));
        l.VarOffsets[k] = offset;
        previous = offset;
    }
    // The variable data begins where slot 0 begins, so the fixed columns end there.
    l.FixedEnd = l.VarOffsets[0];
    return l;
}

} // namespace

JetRowCodec::JetRowCodec(JetTableInfo table) : Info(std::move(table)) {}

JetDataPage JetRowCodec::DecodePage(const QByteArray& page, quint32 number) const
{
    if (page.size() != JetPageSize)
        Fail(QStringLiteral("page %1 is %2 bytes long, not %3")
                 .arg(number)
                 .arg(page.size())
                 .arg(JetPageSize));
    const char* p = page.constData();
    if (p[JetPageLayout::TypeAt] != JetPageLayout::DataPage)
        Fail(QStringLiteral("page %1 is not a data page").arg(number));
    // A page that carries the data-page type but has LVAL at byte 4 is refused.
    if (std::memcmp(p + 4, "LVAL", 4) == 0)
        Fail(QStringLiteral("page %1 is a long-value page, not a data page").arg(number));
    JetDataPage layout;
    layout.Number = number;
    layout.TdefPage = Get32(p + JetPageLayout::TdefAt);
    if (layout.TdefPage != Info.TdefPage)
        Fail(QStringLiteral("page %1 is not a data page of table %2").arg(number).arg(Info.Name));
    const int count = Get16(p + JetPageLayout::RowCountAt);
    // The offset table needs 2 bytes a row; a count whose table would run past the page is refused
    // before any offset is read.
    const int rowArea = PageHeaderSize + 2 * count;
    if (rowArea > JetPageSize)
        Fail(QStringLiteral("page %1 claims %2 rows, more than fit on a page")
                 .arg(number)
                 .arg(count));
    layout.Rows.resize(count);
    int lowest = JetPageSize;
    for (int i = 0; i < count; ++i) {
        JetRowSlot& slot = layout.Rows[i];
        slot.Raw = quint16(Get16(p + PageHeaderSize + 2 * i));
        slot.Start = slot.Raw & RowOffsetMask;
        if (slot.Raw & UnknownFlag)
            Fail(QStringLiteral("%1 carries an unknown flag (0x2000)").arg(RowName(number, i)));
        // A row may start no lower than the end of the offset table and no higher than the page
        // end; a start equal to JetPageSize gives an empty row.
        if (slot.Start < rowArea || slot.Start > JetPageSize)
            Fail(QStringLiteral("%1 starts at %2, outside the page's row area")
                     .arg(RowName(number, i))
                     .arg(slot.Start));
        lowest = std::min(lowest, slot.Start);
    }
    // A row ends where the next row above it starts. Deleted rows whose space was given back
    // share their start with another row and are empty; a row not deleted owns the bytes.
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // Sorts by start, with a row that is not deleted ahead of deleted rows at the same start, so
    // the row that owns shared bytes comes first in its group.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const JetRowSlot& x = layout.Rows[a];
        const JetRowSlot& y = layout.Rows[b];
        if (x.Start != y.Start)
            return x.Start < y.Start;
        return !x.Deleted() && y.Deleted();
    });
    // Within each group of equal starts, the first row gets the bytes up to the next higher start,
    // or up to the page end; the others get End = Start, length 0. Example: starts 4000, 4000
    // (deleted) and 3950: the row at 3950 ends at 4000, the live row at 4000 ends at 4096, and the
    // deleted one is empty.
    for (int k = 0; k < count;) {
        const int start = layout.Rows[order[k]].Start;
        int next = k;
        while (next < count && layout.Rows[order[next]].Start == start)
            ++next;
        const int end = next < count ? layout.Rows[order[next]].Start : JetPageSize;
        layout.Rows[order[k]].End = end;
        for (int j = k + 1; j < next; ++j)
            layout.Rows[order[j]].End = start;
        k = next;
    }
    layout.FreeSpace = Get16(p + JetPageLayout::FreeSpaceAt);
    // Free space must be exactly the gap between the end of the offset table and the lowest row
    // start. With 3 rows and the lowest row at 3900, it is 3900 minus (header + 6).
    if (layout.FreeSpace != lowest - rowArea)
        Fail(QStringLiteral("the free-space count of page %1 (%2) does not match its rows (%3)")
                 .arg(number)
                 .arg(layout.FreeSpace)
                 .arg(lowest - rowArea));
    return layout;
}

// Only the first two bytes of the row are read; the rest of the row is not parsed.
int JetRowCodec::StoredColumnCount(const QByteArray& page, const JetDataPage& layout, int row) const
{
    if (row < 0 || row >= int(layout.Rows.size()))
        Fail(QStringLiteral("page %1 has no row %2").arg(layout.Number).arg(row));
    const JetRowSlot& slot = layout.Rows[row];
    if (slot.Length() < 2)
        Fail(QStringLiteral("%1 is empty").arg(RowName(layout.Number, row)));
    return Get16(page.constData() + slot.Start);
}

std::vector<JetCell> JetRowCodec::DecodeRow(const QByteArray& page, const JetDataPage& layout,
                                            int row) const
{
    if (row < 0 || row >= int(layout.Rows.size()))
        Fail(QStringLiteral("page %1 has no row %2").arg(layout.Number).arg(row));
    const JetRowSlot& slot = layout.Rows[row];
    // An overflow slot holds a pointer rather than cells; its data is on the page that
    // OverflowTarget names.
    if (slot.Overflow())
        Fail(QStringLiteral("%1 only points to the row's data on another page")
                 .arg(RowName(layout.Number, row)));
    const char* r = page.constData() + slot.Start;
    const RowLayout l = ParseRow(r, slot.Length(), Info.NumVarColumns > 0, layout.Number, row);

    std::vector<JetCell> cells(Info.Columns.size());
    for (size_t i = 0; i < Info.Columns.size(); ++i) {
        const JetColumnInfo& column = Info.Columns[i];
        JetCell& cell = cells[i];
        // A column whose ColNum is at or beyond the row's stored count stays Absent.
        if (column.ColNum < 0 || column.ColNum >= l.NumCols)
            continue; // Absent
        const bool notNull = l.NotNull(r, column.ColNum);
        // A yes/no column stores no bytes: its value is its null-mask bit, so it is never Null.
        if (column.Type == JetType::Bool) {
            cell.State = JetCell::Value;
            cell.Bytes = QByteArray(1, notNull ? '\1' : '\0');
            continue;
        }
        if (column.IsFixed) {
            if (!notNull) {
                cell.State = JetCell::Null;
                continue;
            }
            const int start = 2 + column.FixedOffset;
            // The fixed area begins after the 2-byte column count, so FixedOffset 0 is byte 2 of
            // the row.
            if (column.FixedOffset < 0 || column.Size < 0 || start + column.Size > l.FixedEnd)
                Fail(QStringLiteral("column %1 of %2 lies beyond the row's fixed area")
                         .arg(column.Name, RowName(layout.Number, row)));
            cell.State = JetCell::Value;
            cell.Bytes = QByteArray(r + start, column.Size);
            continue;
        }
        if (column.VarColNum < 0 || column.VarColNum >= l.VarCount)
            continue; // Absent: the row has fewer variable-column slots
        if (!notNull) {
            cell.State = JetCell::Null;
            continue;
        }
        // A value runs up to the next slot's offset; the last slot ends at the end-of-data offset,
        // which is why VarOffsets has VarCount + 1 entries.
        const int start = l.VarOffsets[column.VarColNum];
        const int end = l.VarOffsets[column.VarColNum + 1];
        cell.State = JetCell::Value;
        cell.Bytes = QByteArray(r + start, end - start);
    }
    return cells;
}

// Reads back the form OverflowPointer writes: the row number in the first byte and the page number
// in the next three. Bytes 03 2A 01 00 give page 0x12A = 298, row 3.
std::pair<quint32, int> JetRowCodec::OverflowTarget(const QByteArray& page,
                                                    const JetDataPage& layout, int row)
{
    if (row < 0 || row >= int(layout.Rows.size()))
        Fail(QStringLiteral("page %1 has no row %2").arg(layout.Number).arg(row));
    const JetRowSlot& slot = layout.Rows[row];
    if (!slot.Overflow() || slot.Length() < 4)
        Fail(
            QStringLiteral("%1 holds no pointer to another page").arg(RowName(layout.Number, row)));
    const quint32 pointer = Get32(page.constData() + slot.Start);
    return {pointer >> 8, int(pointer & 0xFF)};
}

// Works on a copy of the row, so the page itself is untouched. Replacing the value shifts
// everything after it (later values, the slot table, the slot count and the mask) by delta.
// Example: an old value at [20,30) replaced by 16 bytes gives delta 6; MaskStart and the later
// offsets grow by 6.
QByteArray JetRowCodec::RowWithVariableCell(const QByteArray& page, const JetDataPage& layout,
                                            int row, const JetColumnInfo& column,
                                            const QByteArray& bytes) const
{
    CheckRowOfPage(page, layout, row);
    if (column.IsFixed || Info.NumVarColumns == 0)
        Fail(QStringLiteral("column %1 is not a variable-length column").arg(column.Name));
    const JetRowSlot& slot = layout.Rows[row];
    if (slot.Overflow())
        Fail(QStringLiteral("%1 only points to the row's data on another page")
                 .arg(RowName(layout.Number, row)));
    QByteArray newRow = page.mid(slot.Start, slot.Length());
    const RowLayout l = ParseRow(newRow.constData(), newRow.size(), true, layout.Number, row);
    if (column.ColNum < 0 || column.ColNum >= l.NumCols)
        Fail(QStringLiteral("%1 holds %2 columns and does not reach column %3")
                 .arg(RowName(layout.Number, row))
                 .arg(l.NumCols)
                 .arg(column.Name));
    if (column.VarColNum < 0 || column.VarColNum >= l.VarCount)
        Fail(QStringLiteral("%1 holds %2 variable-length columns and does not reach column %3")
                 .arg(RowName(layout.Number, row))
                 .arg(l.VarCount)
                 .arg(column.Name));

    const int slotNo = column.VarColNum;
    const int valueStart = l.VarOffsets[slotNo];
    const int valueEnd = l.VarOffsets[slotNo + 1];
    const int delta = int(bytes.size()) - (valueEnd - valueStart);
    newRow.replace(valueStart, valueEnd - valueStart, bytes);
    RowLayout n = l;
    n.Length = l.Length + delta;
    n.MaskStart = l.MaskStart + delta;
    char* r = newRow.data();
    // The entries moved along with the table in replace, so slots up to slotNo keep correct
    // values, and only the later ones, up to the end-of-data offset, are rewritten at their new
    // places.
    for (int k = slotNo + 1; k <= l.VarCount; ++k)
        Put16(r + n.VarEntryAt(k), l.VarOffsets[k] + delta);
    // Sets the column's mask bit, so a NULL cell becomes a value even when bytes is empty.
    r[n.MaskStart + column.ColNum / 8] =
        char(quint8(r[n.MaskStart + column.ColNum / 8]) | (1 << (column.ColNum % 8)));
    return newRow;
}

void JetRowCodec::SetVariableCell(QByteArray& page, const JetDataPage& layout, int row,
                                  const JetColumnInfo& column, const QByteArray& bytes) const
{
    const QByteArray newRow = RowWithVariableCell(page, layout, row, column, bytes);
    // The row keeps the flags it had.
    ReplaceRow(page, layout, row, newRow, layout.Rows[row].Flags());
}

// Rows are packed downwards from the page end, so the block from the lowest row start up to this
// row's start slides down by delta (up when delta is negative). The new row is written to end
// where the old one ended. Example: a row at [3900,4000), the lowest row at 3800 and a new row of
// 120 bytes: delta is 20, bytes [3800,3900) move to 3780, the new row goes to 3880, and free space
// drops by 20.
void JetRowCodec::ReplaceRow(QByteArray& page, const JetDataPage& layout, int row,
                             const QByteArray& bytes, quint16 flags)
{
    CheckRowOfPage(page, layout, row);
    const JetRowSlot& slot = layout.Rows[row];
    const int delta = int(bytes.size()) - slot.Length();
    if (delta > layout.FreeSpace)
        Fail(QStringLiteral("no room on page %1 for row %2 to grow by %3 bytes (%4 bytes free)")
                 .arg(layout.Number)
                 .arg(row)
                 .arg(delta)
                 .arg(layout.FreeSpace));
    // The rows below this one (lower offsets) move by the difference; so do the empty deleted
    // rows that share this row's start, as they sit below it.
    int lowest = slot.Start;
    for (const JetRowSlot& other : layout.Rows)
        lowest = std::min(lowest, other.Start);
    char* p = page.data();
    std::memmove(p + lowest - delta, p + lowest, size_t(slot.Start - lowest));
    // When the row shrinks, the bytes freed at the bottom of the old area are zeroed, so free
    // space holds no leftover row bytes.
    if (delta < 0)
        std::memset(p + lowest, 0, size_t(-delta));
    std::memcpy(p + slot.Start - delta, bytes.constData(), size_t(bytes.size()));
    for (int i = 0; i < int(layout.Rows.size()); ++i) {
        const JetRowSlot& other = layout.Rows[i];
        // Rewritten are this row with the new flags, every row below it, and the empty deleted
        // rows that share its start, each at its old start minus delta; rows above it keep their
        // offsets.
        const bool moves = i == row || other.Start < slot.Start ||
                           (other.Start == slot.Start && other.Length() == 0);
        if (moves)
            Put16(p + PageHeaderSize + 2 * i,
                  (i == row ? (flags & FlagMask) : other.Flags()) | (other.Start - delta));
    }
    Put16(p + JetPageLayout::FreeSpaceAt, layout.FreeSpace - delta);
}

// The new row goes directly below the lowest row (the page end on an empty page) and takes the
// next offset entry. That entry costs 2 bytes of free space as well: a 50-byte row on a page with
// 200 bytes free leaves 148.
int JetRowCodec::AppendRow(QByteArray& page, const JetDataPage& layout, const QByteArray& bytes,
                           quint16 flags)
{
    if (page.size() != JetPageSize)
        Fail(QStringLiteral("page %1 is %2 bytes long, not %3")
                 .arg(layout.Number)
                 .arg(page.size())
                 .arg(JetPageSize));
    const int count = int(layout.Rows.size());
    if (count >= JetMaxRowsOnPage)
        Fail(QStringLiteral("page %1 holds %2 rows, as many as a page can")
                 .arg(layout.Number)
                 .arg(count));
    if (bytes.size() + 2 > layout.FreeSpace)
        Fail(QStringLiteral("no room on page %1 for a row of %2 bytes (%3 bytes free)")
                 .arg(layout.Number)
                 .arg(bytes.size())
                 .arg(layout.FreeSpace));
    int lowest = JetPageSize;
    for (const JetRowSlot& other : layout.Rows)
        lowest = std::min(lowest, other.Start);
    const int start = lowest - int(bytes.size());
    char* p = page.data();
    std::memcpy(p + start, bytes.constData(), size_t(bytes.size()));
    Put16(p + PageHeaderSize + 2 * count, (flags & FlagMask) | start);
    Put16(p + JetPageLayout::RowCountAt, count + 1);
    Put16(p + JetPageLayout::FreeSpaceAt, layout.FreeSpace - int(bytes.size()) - 2);
    return count;
}

void JetRowCodec::SetRowFlags(QByteArray& page, const JetDataPage& layout, int row, quint16 flags)
{
    if (page.size() != JetPageSize || row < 0 || row >= int(layout.Rows.size()))
        Fail(QStringLiteral("page %1 has no row %2").arg(layout.Number).arg(row));
    // The row's start is kept; only the top three bits change.
    Put16(page.data() + PageHeaderSize + 2 * row, (flags & FlagMask) | layout.Rows[row].Start);
}

QByteArray JetRowCodec::EmptyDataPage(quint32 tdefPage)
{
    // A page with no rows: the row count is 0, and free space is everything after the header.
    QByteArray page(JetPageSize, '\0');
    char* p = page.data();
    p[JetPageLayout::TypeAt] = char(JetPageLayout::DataPage);
    p[JetPageLayout::TypeAt + 1] = 0x01; // as Jet writes it
    Put16(p + JetPageLayout::FreeSpaceAt, JetPageSize - PageHeaderSize);
    qToLittleEndian<quint32>(tdefPage, p + JetPageLayout::TdefAt);
    return page;
}

QByteArray JetRowCodec::OverflowPointer(quint32 page, int row)
{
    // The row number must fit the pointer's one byte and the page number its three.
    if (row < 0 || row > 0xFF || page > 0xFFFFFF)
        Fail(QStringLiteral("row %1 on page %2 cannot be pointed to").arg(row).arg(page));
    QByteArray pointer(4, '\0');
    pointer[0] = char(row);
    pointer[1] = char(page & 0xFF);
    pointer[2] = char((page >> 8) & 0xFF);
    pointer[3] = char((page >> 16) & 0xFF);
    return pointer;
}

bool JetRowCodec::IsCompressedText(const QByteArray& bytes)
{
    // FF FE at the start marks the compressed form; anything else is read as UCS-2.
    return bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE;
}

// Example: FF FE 41 42 00 3A 04 reads 'A' and 'B' one byte each; then 00 switches to two bytes a
// character, giving U+043A.
QString JetRowCodec::DecodeText(const QByteArray& bytes)
{
    QString text;
    const char* b = bytes.constData();
    const int n = int(bytes.size());
    if (!IsCompressedText(bytes)) {
        if (n % 2 != 0)
            Fail(QStringLiteral("a text value of %1 bytes is damaged (odd length)").arg(n));
        text.reserve(n / 2);
        for (int i = 0; i < n; i += 2)
            text.append(QChar(char16_t(Get16(b + i))));
        return text;
    }
    // FF FE, then one byte a character; a 0x00 byte switches between that and two bytes a
    // character.
    bool compressed = true;
    for (int i = 2; i < n;) {
        if (b[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            text.append(QChar(char16_t(quint8(b[i]))));
            ++i;
        } else {
            if (i + 1 >= n)
                Fail(QStringLiteral("a compressed text value of %1 bytes is damaged").arg(n));
            text.append(QChar(char16_t(Get16(b + i))));
            i += 2;
        }
    }
    return text;
}

// U+0000 is left out because a 0x00 byte switches modes in the compressed form.
bool JetRowCodec::CanCompress(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            return false;
    return true;
}

QByteArray JetRowCodec::EncodeText(const QString& text, bool compressed)
{
    QByteArray bytes;
    // Empty text is stored as no bytes at all, in neither form.
    if (text.isEmpty())
        return bytes;
    // Falls back to UCS-2 when any character cannot be compressed, so `compressed` is only a
    // preference.
    if (compressed && CanCompress(text)) {
        bytes.reserve(2 + text.size());
        bytes.append(char(0xFF)).append(char(0xFE));
        for (QChar c : text)
            bytes.append(char(c.unicode()));
        return bytes;
    }
    bytes.reserve(2 * text.size());
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}
