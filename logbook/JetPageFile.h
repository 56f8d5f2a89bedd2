#pragma once

#include "platform/NativeFile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <map>
#include <utility>

// A Jet database file whose 4,096-byte pages are read from disk and changed in memory: Write()
// and Append() keep the new pages, Read() sees them, and Commit() puts them all on disk at once
// through a rollback journal (JetJournal), so that a cut at any moment leaves either the file
// before or the file after. Commit() writes nothing when another program changed the file
// meanwhile, and puts back the pages it wrote when another program changes one it has still to
// write. Every failure is a std::runtime_error.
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
    // Journal, new pages, flush to disk, journal deleted. First, though, every page about to be
    // overwritten must still hold on disk what it held when it was read to be changed, the file
    // must have its size, and no "<name>.ldb" lock file may have appeared: otherwise nothing is
    // written and the error names what was found. After a failure the file is put back as it
    // was (or its journal stays for the next open to do so) and the writer takes no more changes.
    // Each page is compared once more right before it is overwritten (and the size before the
    // first page is appended): on a difference the pages written so far are put back and the
    // error is the same as for a change found before the journal.
    void Commit();
    bool HasChanges() const { return !Changed.empty(); }

private:
    // The last full pages read from disk: the image a change was made from, when the change
    // follows its read.
    static constexpr size_t RecentReads = 8;

    // The page as it was read to be changed.
    QByteArray AsRead(quint32 page) const;
    // Throws, and takes no more changes, when another program changed the file.
    void CheckNoOtherChange();
    // Throws the refusal of a change by another program.
    [[noreturn]] void Refuse(const QString& what, const QString& found);
    // Throws when `page` on disk no longer holds what it held when it was read to be changed
    // (when the file's size changed, for the first page appended).
    void CheckStillAsRead(quint32 page) const;
    // Counts in `attempted` the pages whose write was begun.
    void PutPagesOnDisk(size_t& attempted);
    // Puts the first `attempted` pages of Changed back as they were, and deletes the journal.
    void PutBack(size_t attempted);
    // Replaces the journal with one of the first `attempted` pages alone, so that a cut while
    // they are put back leaves the other program's change to a later page as it made it.
    void NarrowJournal(size_t attempted);

    QString FilePath;
    NativeFile File;
    qint64 Size = 0;    // bytes of the file on disk
    quint32 OnDisk = 0; // pages in the file on disk
    quint32 Pages = 0;  // with the pages appended in memory
    std::map<quint32, QByteArray> Changed;
    // Of each page on disk that is changed, its bytes before: the journal's images.
    std::map<quint32, QByteArray> Original;
    mutable std::array<std::pair<quint32, QByteArray>, RecentReads> Recent;
    mutable size_t NextRecent = 0;
    bool Broken = false;
};
