#pragma once

#include "logbook/JetRowAddress.h"
#include "logbook/JetTableInfo.h"
#include "logbook/LogbookQso.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

// Reads one table of a Jet database (Access 97 to 2003, .mdb) row by row in table-scan order,
// through libmdb. The file is checked before libmdb sees it (no journal of a cut-off Write
// beside it, a Jet header on page 0, a whole number of pages, data pages inside the file), and
// every failure is a std::runtime_error with a clear text. A row moved by an update (an overflow
// row) comes at the place of its data, after the rows stored before it.
class JetTableReader
{
public:
    // Opens `path` read-only and the table named `tableName`, whose name is compared without
    // regard to case.
    JetTableReader(const QString& path, const QString& tableName);
    ~JetTableReader();
    JetTableReader(const JetTableReader&) = delete;
    JetTableReader& operator=(const JetTableReader&) = delete;

    // The names of the database's user tables, in catalog order.
    static QStringList UserTables(const QString& path);

    QString TableName() const; // as the database spells it
    const std::vector<JetColumnInfo>& Columns() const;
    // The whole layout of the table, its indexes and compression flags included (read on the
    // first call).
    const JetTableInfo& Table() const;
    int FindColumn(const QString& name) const;    // case-insensitive; -1 when absent
    int RequireColumn(const QString& name) const; // throws when absent
    // The number of rows that the table definition keeps: a hint only, as a damaged file may
    // give any number.
    quint32 StoredRowCount() const;

    // Moves to the next row; false after the last one.
    bool Next();
    // The rows the scan has passed over because libmdb cannot decode them (a libmdb table scan
    // leaves them out without a word), in scan order.
    const std::vector<JetRowAddress>& UnreadableRows() const;
    quint32 Page() const; // data page of the current row
    quint16 Row() const;  // its row number on that page

    // Values of the current row. Text() takes Text and Memo columns, Number() the fixed numeric
    // ones (DateTime as the stored double), Integer() Bool/Byte/Int/Long, Bytes() the raw value
    // (Binary and Ole: the whole long value). LibraryText() is libmdb's text of a Money, Numeric
    // or RepId value.
    bool IsNull(int column) const;
    QString Text(int column) const;
    double Number(int column) const;
    qint64 Integer(int column) const;
    QByteArray Bytes(int column) const;
    QString LibraryText(int column) const;
    // The bytes of the value as they lie in the row (of a Memo or Ole value, its 12-byte head),
    // valid until the next call of Next(); empty for NULL. A Text value's Text() depends on
    // these bytes alone.
    QByteArrayView RowBytes(int column) const;
    // RowBytes() of several columns at once, bytes[i] of columns[i]: a scan that reads a few
    // columns of every row calls this once a row.
    void RowBytes(std::span<const int> columns, std::span<QByteArrayView> bytes) const;

private:
    struct Impl;
    std::unique_ptr<Impl> D;
};

// Reads every row of the DXKeeper table QSOs of the logbook at `path`: the columns the
// reconciliation uses, found by name without regard to case, and each row's place. The places
// of rows that cannot be read go to `unreadable` when it is given; `stationColumn`, when given,
// tells whether the table has a Station_Callsign column.
std::vector<LogbookQso> ReadLogbookQsos(const QString& path,
                                        std::vector<JetRowAddress>* unreadable = nullptr,
                                        bool* stationColumn = nullptr);
