#pragma once

#include "logbook/JetTableInfo.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

constexpr int JetPageSize = 4096;
// The most rows a data page holds: a row's number is one byte of an overflow pointer.
constexpr int JetMaxRowsOnPage = 255;
// The longest row Jet 4 stores.
constexpr int JetMaxRowSize = 4060;

// The flags of a row offset (its top three bits).
namespace JetRowFlag {
enum : quint16
{
    // Alone: the row is the data of a row moved here from another page (an overflow row), found
    // only through the pointer in its first place; a table scan passes over it.
    Moved = 0x8000,
    // Alone: the row's place holds a 4-byte pointer to its data on another page.
    Pointer = 0x4000,
    Deleted = Moved | Pointer,
    Mask = 0xE000
};
}

// One entry of a data page's row offset table.
struct JetRowSlot
{
    quint16 Raw = 0; // as stored: the offset in the low 13 bits, flags above
    int Start = 0;   // the row's bytes on the page are [Start, End); deleted rows may be empty
    int End = 0;

    bool Deleted() const { return (Raw & 0x8000) != 0; }
    // The row moved to another page and its place holds a 4-byte pointer to the new place.
    bool Overflow() const { return (Raw & 0x4000) != 0; }
    quint16 Flags() const { return Raw & JetRowFlag::Mask; }
    int Length() const { return End - Start; }
};

// The layout of one data page.
struct JetDataPage
{
    quint32 Number = 0;
    quint32 TdefPage = 0;
    int FreeSpace = 0;
    std::vector<JetRowSlot> Rows;
};

// One column of a decoded row, as stored.
struct JetCell
{
    enum StateKind
    {
        Absent, // the row was stored before the column existed
        Null,
        Value
    };
    StateKind State = Absent;
    QByteArray Bytes; // the stored value; a yes/no column holds one byte, 0 or 1

    bool operator==(const JetCell&) const = default;
};

// Reads and changes the rows of one table's data pages (Jet 4 layout, 4,096-byte pages). Every
// function checks each offset and length it reads against the page and throws
// std::runtime_error with a description of the damage instead of reading outside it.
class JetRowCodec
{
public:
    explicit JetRowCodec(JetTableInfo table);

    const JetTableInfo& Table() const { return Info; }

    // The header and the row offset table of data page `number` of this table.
    JetDataPage DecodePage(const QByteArray& page, quint32 number) const;
    // The cells of row `row`, one per column, in the order of Table().Columns.
    std::vector<JetCell> DecodeRow(const QByteArray& page, const JetDataPage& layout,
                                   int row) const;
    // The row's column count as stored in the row.
    int StoredColumnCount(const QByteArray& page, const JetDataPage& layout, int row) const;
    // Where the data of overflow row `row` lies: page and row number.
    static std::pair<quint32, int> OverflowTarget(const QByteArray& page, const JetDataPage& layout,
                                                  int row);

    // Stores `bytes` as the value of variable-length column `column` of row `row` and marks it
    // not NULL. The row grows or shrinks in place: the rows stored below it move by the
    // difference, their offsets change and keep their flags, and the free-space count follows.
    // `layout` must be DecodePage's result for `page`; afterwards it is stale.
    void SetVariableCell(QByteArray& page, const JetDataPage& layout, int row,
                         const JetColumnInfo& column, const QByteArray& bytes) const;
    // The bytes row `row` would hold after SetVariableCell, whether or not they fit the page.
    QByteArray RowWithVariableCell(const QByteArray& page, const JetDataPage& layout, int row,
                                   const JetColumnInfo& column, const QByteArray& bytes) const;

    // Page-level changes; `layout` is DecodePage's result for `page` and is stale afterwards.
    // Puts `bytes` in place of row `row`, with `flags`; the rows below it move by the difference
    // in length as in SetVariableCell.
    static void ReplaceRow(QByteArray& page, const JetDataPage& layout, int row,
                           const QByteArray& bytes, quint16 flags);
    // Stores `bytes` as a new last row with `flags` below the rows already there; returns its
    // number. Throws when the page has no room for the row and its offset, or no row number left.
    static int AppendRow(QByteArray& page, const JetDataPage& layout, const QByteArray& bytes,
                         quint16 flags);
    static void SetRowFlags(QByteArray& page, const JetDataPage& layout, int row, quint16 flags);
    // An empty data page of the table whose definition is on `tdefPage`.
    static QByteArray EmptyDataPage(quint32 tdefPage);
    // What an overflow row holds in its first place: the row number, then the page number.
    static QByteArray OverflowPointer(quint32 page, int row);

    // Text as stored: UCS-2, or FF FE followed by the compressed form.
    static QString DecodeText(const QByteArray& bytes);
    static bool IsCompressedText(const QByteArray& bytes);
    // Whether `text` can be stored compressed: every character in U+0001..U+00FF.
    static bool CanCompress(const QString& text);
    // The stored form of `text`: compressed when asked and CanCompress(), else UCS-2.
    static QByteArray EncodeText(const QString& text, bool compressed);

private:
    JetTableInfo Info;
};
