#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>

// A Jet database file whose 4,096-byte pages are read from disk and changed in memory: Write()
// and Append() keep the new pages, Read() sees them, and Commit() puts them all on disk at once
// through a rollback journal (JetJournal), so that a cut at any moment leaves either the file
// before or the file after. Every failure is a std::runtime_error.
class JetPageFile
{
public:
    // Throws "Cannot open the logbook ... for writing: ..." when the file cannot be opened, and
    // the journal's error when none could be created beside it.
    explicit JetPageFile(const QString& path);
    ~JetPageFile();
    JetPageFile(const JetPageFile&) = delete;
    JetPageFile& operator=(const JetPageFile&) = delete;

    const QString& Path() const { return FilePath; }
    quint32 PageCount() const { return Pages; }
    // The database header page; an empty QByteArray when the file is shorter than a page.
    QByteArray ReadHeaderPage() const;
    // Page 1 to PageCount() - 1.
    QByteArray Read(quint32 page) const;
    // The first `size` bytes of a page, for a quick look at its header.
    QByteArray ReadStart(quint32 page, int size) const;
    void Write(quint32 page, const QByteArray& bytes);
    // Adds `bytes` as a new last page and returns its number.
    quint32 Append(const QByteArray& bytes);
    // Journal, new pages, fsync, journal deleted. After a failure the file is put back as it was
    // (or its journal stays for the next open to do so) and the writer takes no more changes.
    void Commit();
    bool HasChanges() const { return !Changed.empty(); }

private:
    void PutPagesOnDisk();

    QString FilePath;
    int Fd = -1;
    quint32 OnDisk = 0; // pages in the file on disk
    quint32 Pages = 0;  // with the pages appended in memory
    std::map<quint32, QByteArray> Changed;
    bool Broken = false;
};
