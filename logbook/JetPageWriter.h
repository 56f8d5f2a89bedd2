#pragma once

#include "logbook/JetRowCodec.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// A cell a row must still hold before it is changed. Value: QVariant() for NULL, a QString for
// text, a double for a date/time or a number.
struct JetExpectedCell
{
    QString Column;
    QVariant Value;
};

// Changes text cells of a Jet 4 database in place, one 4,096-byte page at a time, without a
// database engine. Only changes that keep every row on its page are made; everything else is
// refused with the file unchanged.
class JetPageWriter
{
public:
    // Opens the file for writing and makes the file-level checks (Jet 4 only, database key 0,
    // no "<name>.ldb" lock file beside it, the given status columns not part of any index);
    // throws std::runtime_error with a clear text and leaves the file untouched otherwise.
    JetPageWriter(const QString& path, const QString& tableName, const QStringList& columnsToWrite);
    ~JetPageWriter();
    JetPageWriter(const JetPageWriter&) = delete;
    JetPageWriter& operator=(const JetPageWriter&) = delete;

    // Sets text column `column` of the row at (page,row) to `value`, after checking that the
    // row still holds `expect`. Reads the page, decodes, re-encodes, decodes again and checks
    // that every other row/column reads as before, then writes the page. Throws on refusal
    // with the file unchanged (that page not written).
    void SetText(quint32 page, int row, const QString& column, const QString& value,
                 const std::vector<JetExpectedCell>& expect);
    void Flush(); // fsync

private:
    QByteArray ReadPage(quint32 page) const;
    void WritePage(quint32 page, const QByteArray& bytes);
    bool IsOverflowTarget(quint32 page, int row);
    void CheckExpected(const std::vector<JetCell>& cells,
                       const std::vector<JetExpectedCell>& expect, const QString& where) const;
    QByteArray StoredForm(const QString& value, const JetCell& old,
                          const JetColumnInfo& column) const;
    void Verify(const QByteArray& before, const JetDataPage& beforeLayout, const QByteArray& after,
                int row, size_t columnIndex, const QString& value) const;

    QString Path;
    int Fd = -1;
    quint32 PageCount = 0;
    QStringList Writable;
    std::optional<JetRowCodec> Codec;
    // The rows that overflow pointers lead to, found on first need.
    std::optional<std::set<std::pair<quint32, int>>> OverflowTargets;
};
