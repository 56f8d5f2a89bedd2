#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Column type codes of the Jet format, as JetColumnInfo::Type holds them.
namespace JetTypeCode {
enum : int
{
    Bool = 0x01,
    Byte = 0x02,
    Int = 0x03,
    Long = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10
};
}

// One column of a table as its definition describes it.
struct JetColumnInfo
{
    QString Name;
    int Type = 0;
    // The column's number inside a row: its bit in the row's null mask. Deleted columns keep
    // their numbers, so this is not the column's position in Columns.
    int ColNum = 0;
    // Variable-length columns: the column's slot in the row's table of variable-column offsets.
    // The slots need not follow the column order (some engines put memo columns last).
    int VarColNum = 0;
    // Fixed-length columns: where the value lies in the fixed area, which follows the row's
    // 2-byte column count.
    int FixedOffset = 0;
    bool IsFixed = false;
    int Size = 0; // bytes; a text column of n characters has 2n
    bool Indexed = false;
    // Text and memo: values may be kept in the compressed one-byte-a-character form.
    bool Compressed = false;
};

// The column layout of one table, read from its definition through libmdb.
struct JetTableInfo
{
    QString Name;
    quint32 TdefPage = 0;
    int NumColumns = 0;
    int NumVarColumns = 0; // slots in the variable-column offset table, deleted columns included
    std::vector<JetColumnInfo> Columns;

    // The column of that name, ignoring letter case; nullptr when there is none.
    const JetColumnInfo* Find(const QString& name) const;
};

// Reads the definition of table `tableName` of the database at `path`; throws
// std::runtime_error when the file cannot be read as a database or has no such table.
JetTableInfo ReadJetTableInfo(const QString& path, const QString& tableName);
