#pragma once

#include "logbook/JetRowCodec.h"
#include "logbook/JetRowMover.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class JetPageAllocator;
class JetPageFile;

// A cell a row must still hold before it is changed. Value: QVariant() for NULL, a QString for
// text, a double for a date/time or a number.
struct JetExpectedCell
{
    QString Column;
    QVariant Value;
};

// Changes text cells of a Jet 4 database in place, one 4,096-byte page at a time, without a
// database engine. The changed pages stay in memory until Flush() puts them all on disk through
// a rollback journal (JetPageFile). A row that grows out of its page is moved to another data
// page of its table, as Jet moves it (see JetRowMover), on a new page when none has room; what
// cannot be done that way is refused with the file unchanged.
class JetPageWriter
{
public:
    // Opens the file for writing and makes the file-level checks (Jet 4 only, database key 0,
    // no "<name>.ldb" lock file beside it, room for the journal beside it, the given status
    // columns not part of any index);
    // throws std::runtime_error with a clear text and leaves the file untouched otherwise.
    JetPageWriter(const QString& path, const QString& tableName, const QStringList& columnsToWrite);
    ~JetPageWriter();
    JetPageWriter(const JetPageWriter&) = delete;
    JetPageWriter& operator=(const JetPageWriter&) = delete;

    // Sets text column `column` of the row at (page,row) to `value`, after checking that the
    // row still holds `expect`. (page,row) is the row's place in the table or the place of its
    // data, or a place its data had earlier in the writer's life. Reads the page, decodes,
    // re-encodes, decodes again and checks that every other row/column reads as before, then
    // keeps the new page. A row that no longer fits its page is moved (JetRowMover). Throws on
    // refusal with that page unchanged.
    void SetText(quint32 page, int row, const QString& column, const QString& value,
                 const std::vector<JetExpectedCell>& expect);
    // Puts every page changed since the last Flush() on disk, all or none of them.
    void Flush();
    // Whether a page was changed since the last Flush().
    bool HasChanges() const;

    int RowsMoved() const;
    int PagesAdded() const;

private:
    QByteArray ReadPage(quint32 page) const;
    void WritePage(quint32 page, const QByteArray& bytes);
    // The place of the pointer that leads to the overflow row at `data`, if one does.
    std::optional<JetRowPlace> PointerTo(JetRowPlace data);
    void CheckExpected(const std::vector<JetCell>& cells,
                       const std::vector<JetExpectedCell>& expect, const QString& where) const;
    QByteArray StoredForm(const QString& value, const JetCell& old,
                          const JetColumnInfo& column) const;
    void Verify(const QByteArray& before, const JetDataPage& beforeLayout, const QByteArray& after,
                int row, size_t columnIndex, const QString& value) const;

    QString Path;
    std::unique_ptr<JetPageFile> File;
    QStringList Writable;
    std::optional<JetRowCodec> Codec;
    std::unique_ptr<JetPageAllocator> Allocator;
    std::unique_ptr<JetRowMover> Mover;
    // The rows that overflow pointers lead to, with the place of each pointer; found on first
    // need.
    std::optional<std::map<JetRowPlace, JetRowPlace>> OverflowTargets;
    // Overflow rows moved on again: their old place, and the place of the pointer.
    std::map<JetRowPlace, JetRowPlace> Forward;
};
