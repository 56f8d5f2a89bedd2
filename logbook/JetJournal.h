#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class NativeFile;

// One page of the logbook as it was before a Write changed it.
struct JetJournalPage
{
    quint32 Number = 0;
    QByteArray Bytes;
};

// The rollback journal of a Write, "<logbook>.journal": written and on disk before the first page
// of the logbook is overwritten, deleted once every new page is on disk. It holds a header (magic,
// version, page size, the logbook's size before and after the Write, a hash of the logbook's
// header page, the number of pages, a hash of the whole journal) and, for every page the Write
// overwrites, its number and its bytes before. A journal left beside a logbook means a Write was
// cut off: while it is whole, the logbook is put back from it before anything reads the file.
class JetJournal
{
public:
    enum class State
    {
        None,    // no journal
        Partial, // cut off itself while it was written: no page was overwritten yet
        Whole,   // a Write was cut off after the journal was on disk
        Foreign  // whole, but written for another file
    };
    struct Found
    {
        State Kind = State::None;
        QString Reason;     // Foreign: why it does not belong to the logbook
        qint64 OldSize = 0; // Whole: the logbook's size before the Write
        std::vector<JetJournalPage> Pages;
    };

    static const QString& RecoveryNotice();
    static QString PathFor(const QString& logbook);

    // The journal's bytes, with its hash.
    static QByteArray Make(const QByteArray& headerPage, qint64 oldSize, qint64 newSize,
                           const std::vector<JetJournalPage>& pages);
    // Sets the hash of the journal `bytes` to the one its contents give.
    static void Seal(QByteArray& bytes);
    // What `bytes`, read from a journal beside a logbook of `logbookSize` bytes whose page 0 is
    // `headerPage`, is.
    static Found Parse(const QByteArray& bytes, const QByteArray& headerPage, qint64 logbookSize);

    // Creates the journal of `logbook` (refused when one is there), writes it and puts it and
    // its name on disk.
    static void Write(const QString& logbook, const QByteArray& journal);
    // Puts `journal` in the place of the journal of `logbook` in one step (written beside it
    // first, then renamed over it), so that the journal there is always the old or the new one.
    static void Replace(const QString& logbook, const QByteArray& journal);
    // Deletes the journal of `logbook` and puts that on disk.
    static void Remove(const QString& logbook);
    // Throws, naming both files, when no journal can be created beside `logbook`.
    static void CheckCanCreate(const QString& logbook);

    // Before a Write reads the logbook: puts it back from a whole journal (then returns
    // RecoveryNotice()), deletes a partial one, refuses a foreign one with the file unchanged.
    static QStringList Recover(const QString& logbook);
    // Before a read-only open: refuses a logbook with a whole or foreign journal; changes
    // nothing.
    static void CheckReadable(const QString& logbook);

private:
    static Found Inspect(const QString& logbook);
    // Writes the header, then each page, and puts them on disk.
    static void WriteRecords(NativeFile& file, const QByteArray& journal, const QString& what);
};
