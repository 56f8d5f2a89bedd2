#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

#include <mdbtools.h>

// Column types, as a table definition stores them.
enum class JetType : int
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
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    RepId = 0x0f,
    Numeric = 0x10,
    Complex = 0x12,
};

// One column of a table as its definition describes it.
struct JetColumnInfo
{
    QString Name;
    JetType Type = JetType::Text;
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
    // Bytes of a fixed column; the declared maximum of a variable one (a text column of n
    // characters has 2n).
    int Size = 0;
    bool Indexed = false;
    // Text and memo: values may be kept in the compressed one-byte-a-character form.
    bool Compressed = false;
};

// The column layout of one table, read from its definition through libmdb (JetTableReader).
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

// A column as libmdb read it from the table definition (Indexed and Compressed not set).
JetColumnInfo DescribeJetColumn(const MdbColumn* column);
// The layout of a table whose definition and columns libmdb has read (mdb_read_columns); reads
// its indexes and, from the definition pages, the compression flags. `path` names the file in
// errors.
JetTableInfo DescribeJetTable(MdbHandle* mdb, MdbTableDef* table, const QString& path);
