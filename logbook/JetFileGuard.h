#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <mdbtools.h>

// The checks made before libmdb is handed a part of a database file: libmdb trusts the file's
// page numbers and ends a table scan quietly (as if the table ended there) at a page it cannot
// read. Every failure is a std::runtime_error that names the file and the damage.
class JetFileGuard
{
public:
    // Page 0 must carry a Jet header and the file must hold whole pages. Returns the number of
    // pages. Throws "The logbook ... does not exist", NotALogbook() or a damage text.
    static quint32 CheckFile(const QString& path);
    [[noreturn]] static void Damaged(const QString& path, const QString& what);
    // Throws "<path> is not a DXKeeper logbook (an Access .mdb file): <found>".
    [[noreturn]] static void NotALogbook(const QString& path, const QString& found);

    JetFileGuard(MdbHandle* mdb, const QString& path, quint32 pageCount)
        : Mdb(mdb), Path(path), PageCount(pageCount)
    {
    }

    quint32 Pages() const { return PageCount; }
    // A page read through libmdb (so decoded when the database is encoded) into its second
    // page buffer, after checking that it lies inside the file; valid until the next such read.
    const unsigned char* ReadPage(quint32 page, const QString& what) const;
    // The table definition starting on `tdefPage` and its continuation pages.
    void CheckDefinitionPages(quint32 tdefPage) const;
    // Every data page that the usage map of the table defined on `tdefPage` names lies inside
    // the file.
    void CheckUsageMap(quint32 tdefPage, const QString& tableName) const;

private:
    void CheckMapBytes(const QByteArray& bytes, const QString& tableName) const;

    MdbHandle* Mdb;
    QString Path;
    quint32 PageCount;
};
