/*
 * Builds, checks, writes and replays the rollback journal kept beside a logbook. Make lays out a
 * fixed header followed by one record per saved page, and Seal stamps a SHA-256 over the whole
 * journal. Parse reverses this and sorts a journal into Partial, Foreign or Whole. Write and
 * Replace put a journal on disk through JetFileIo, header first and then the page records, so a
 * cut leaves a file that Parse calls Partial. Recover and CheckReadable go through Inspect, which
 * reads both files; Recover copies the saved pages back and truncates and syncs the logbook before
 * it deletes the journal.
 */
#include "logbook/JetJournal.h"

#include "logbook/JetCutPoint.h"
#include "logbook/JetFileIo.h"
#include "platform/NativeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace {

// The journal header.
constexpr char Magic[] = "JETRBJNL"; // 8 bytes, without the terminating zero
constexpr int MagicSize = 8;
constexpr quint32 Version = 1;
constexpr int VersionAt = 8;
constexpr int PageSizeAt = 12;
constexpr int OldSizeAt = 16;
constexpr int NewSizeAt = 24;
constexpr int PageCountAt = 32;
constexpr int HeaderHashAt = 36;
constexpr int JournalHashAt = 68;
constexpr int HashSize = 32; // SHA-256
// The journal hash is the last header field, so the header is 68 + 32 = 100 bytes and the page
// records start right after it.
constexpr int HeaderSize = JournalHashAt + HashSize;
// Each page: its number, then its bytes.
constexpr int PageNumberSize = 4;
// Must match the logbook's page size: Parse refuses a journal whose stored page size differs, and
// Recover puts page n back at n * 4096.
constexpr int PageSize = 4096;
// 4 + 4096 = 4100 bytes, so a journal of n pages is exactly 100 + n * 4100 bytes, e.g. 12400 for
// three pages.
constexpr int RecordSize = PageNumberSize + PageSize;

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QByteArray Hash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The hash of the journal, taken with its own field as zeros.
QByteArray JournalHash(const QByteArray& bytes)
{
    // Hashing the bytes before the field, then 32 zero bytes in its place, then the rest gives the
    // same value whether the field is filled or not, so Seal and Parse agree; the input must hold
    // at least HeaderSize bytes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(bytes).first(JournalHashAt));
    hash.addData(QByteArray(HashSize, '\0'));
    hash.addData(QByteArrayView(bytes).sliced(HeaderSize));
    return hash.result();
}

template <typename T> T Get(const QByteArray& bytes, int at)
{
    // Reads straight from the buffer with no bounds check, so Parse checks the size before it
    // reads any field.
    return qFromLittleEndian<T>(bytes.constData() + at);
}

template <typename T> void Put(QByteArray& bytes, int at, T value)
{
    qToLittleEndian<T>(value, bytes.data() + at);
}

QString JournalName(const QString& logbook)
{
    return QStringLiteral("the journal \"%1\"").arg(JetJournal::PathFor(logbook));
}

} // namespace

const QString& JetJournal::RecoveryNotice()
{
    static const QString notice =
        QStringLiteral("The last Write was cut off; the logbook was put back as it was before it.");
    return notice;
}

QString JetJournal::PathFor(const QString& logbook)
{
    return logbook + QStringLiteral(".journal");
}

QByteArray JetJournal::Make(const QByteArray& headerPage, qint64 oldSize, qint64 newSize,
                            const std::vector<JetJournalPage>& pages)
{
    // Starts with a zeroed header, so the journal hash field stays zero until Seal fills it.
    QByteArray bytes(HeaderSize, '\0');
    std::memcpy(bytes.data(), Magic, MagicSize);
    Put<quint32>(bytes, VersionAt, Version);
    Put<quint32>(bytes, PageSizeAt, PageSize);
    Put<quint64>(bytes, OldSizeAt, quint64(oldSize));
    Put<quint64>(bytes, NewSizeAt, quint64(newSize));
    Put<quint32>(bytes, PageCountAt, quint32(pages.size()));
    // Hashing page 0 ties the journal to this logbook; Parse compares it with the logbook's
    // current first page.
    bytes.replace(HeaderHashAt, HashSize, Hash(headerPage));
    // Each record is the page number in 4 little-endian bytes followed by page.Bytes as given, so
    // each page must be PageSize bytes long for Parse's size check to pass.
    bytes.reserve(HeaderSize + qsizetype(pages.size()) * RecordSize);
    for (const JetJournalPage& page : pages) {
        QByteArray number(PageNumberSize, '\0');
        Put<quint32>(number, 0, page.Number);
        bytes += number;
        bytes += page.Bytes;
    }
    // Sealed last, once every byte the hash covers is in place.
    Seal(bytes);
    return bytes;
}

void JetJournal::Seal(QByteArray& bytes)
{
    // Shorter input is left unchanged, because JournalHash reads past the header.
    if (bytes.size() >= HeaderSize)
        bytes.replace(JournalHashAt, HashSize, JournalHash(bytes));
}

JetJournal::Found JetJournal::Parse(const QByteArray& bytes, const QByteArray& headerPage,
                                    qint64 logbookSize)
{
    Found found;
    // Anything that fails the magic, size or hash checks is Partial: a journal cut off while it
    // was written, which Recover deletes.
    found.Kind = State::Partial;
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, MagicSize) != 0)
        return found;
    const quint32 count = Get<quint32>(bytes, PageCountAt);
    // Example: a count of 2 needs exactly 100 + 2 * 4100 = 8300 bytes, so a journal cut after its
    // first record has 4200 bytes and stays Partial.
    if (quint64(bytes.size()) != HeaderSize + quint64(count) * RecordSize ||
        bytes.mid(JournalHashAt, HashSize) != JournalHash(bytes))
        return found;

    // From here on the journal is intact, so every remaining failure is Foreign, and the logbook
    // is left alone.
    found.Kind = State::Foreign;
    const qint64 oldSize = qint64(Get<quint64>(bytes, OldSizeAt));
    const qint64 newSize = qint64(Get<quint64>(bytes, NewSizeAt));
    if (Get<quint32>(bytes, VersionAt) != Version || Get<quint32>(bytes, PageSizeAt) != PageSize) {
        found.Reason = QStringLiteral("it is of another version of this program");
        return found;
    }
    if (bytes.mid(HeaderHashAt, HashSize) != Hash(headerPage)) {
        found.Reason = QStringLiteral("it was written for another file");
        return found;
    }
    // The logbook's current size must lie between its sizes before and after the Write. Example:
    // old 8192, new 12288 and a logbook of 12288 bytes passes; a logbook of 4096 bytes fails.
    if (oldSize < 0 || oldSize % PageSize != 0 || newSize < oldSize || logbookSize < oldSize ||
        logbookSize > newSize) {
        found.Reason = QStringLiteral("it was written for a file of %1 bytes, the logbook has %2")
                           .arg(oldSize)
                           .arg(logbookSize);
        return found;
    }
    for (quint32 i = 0; i < count; ++i) {
        const int at = HeaderSize + int(i) * RecordSize;
        JetJournalPage page{Get<quint32>(bytes, at), bytes.mid(at + PageNumberSize, PageSize)};
        // Page 0 is refused, and so is any page that did not lie inside the old file; with oldSize
        // 8192, only page 1 passes.
        if (page.Number == 0 || qint64(page.Number) * PageSize >= oldSize) {
            found.Reason = QStringLiteral("it names page %1, outside the logbook").arg(page.Number);
            // Drops the pages taken so far, so a Foreign result never carries pages.
            found.Pages.clear();
            return found;
        }
        found.Pages.push_back(std::move(page));
    }
    // Only here is the journal Whole, with its pages ready to be replayed.
    found.Kind = State::Whole;
    found.OldSize = oldSize;
    return found;
}

void JetJournal::Write(const QString& logbook, const QByteArray& journal)
{
    const QString path = PathFor(logbook);
    NativeFile file;
    // CreateNew refuses an existing journal, so a Write does not overwrite one that Recover has
    // not handled yet.
    if (!file.Open(path, NativeFile::Mode::CreateNew))
        Fail(QStringLiteral("Cannot create the journal \"%1\" beside the logbook \"%2\": %3; the "
                            "logbook was not changed")
                 .arg(path, logbook, file.ErrorText()));
    try {
        WriteRecords(file, journal, JournalName(logbook));
        file.Close();
        // Syncs the folder so that the journal's name, and not only its bytes, is on disk before
        // the logbook is touched.
        JetFileIo::SyncFolder(path);
    } catch (const std::runtime_error& e) {
        // The partly written journal is closed and removed, which is what lets the message say the
        // logbook was not changed.
        file.Close();
        NativeFile::Remove(path, nullptr);
        Fail(QStringLiteral("Cannot write the journal \"%1\" beside the logbook \"%2\": %3; the "
                            "logbook was not changed")
                 .arg(path, logbook, QString::fromUtf8(e.what())));
    }
}

void JetJournal::WriteRecords(NativeFile& file, const QByteArray& journal, const QString& what)
{
    // The header, then each page: a cut in between leaves a journal that is not whole.
    JetFileIo::WriteAt(file, journal.first(HeaderSize), 0, what);
    // Steps through the records 4100 bytes at a time from byte 100; each WriteAt is a separate
    // write, so a cut can land between records.
    for (qint64 at = HeaderSize; at < journal.size(); at += RecordSize)
        JetFileIo::WriteAt(file, journal.sliced(at, RecordSize), at, what);
    // Synced after every record is written; only then is the journal on disk as a whole.
    JetFileIo::Sync(file, what);
}

void JetJournal::Replace(const QString& logbook, const QByteArray& journal)
{
    const QString path = PathFor(logbook);
    // The new journal is written under a separate name first, so the live journal stays whole
    // until the rename.
    const QString fresh = path + QStringLiteral(".new");
    const QString what = QStringLiteral("the journal \"%1\"").arg(fresh);
    NativeFile::Remove(fresh, nullptr); // left by a cut
    NativeFile file;
    if (!file.Open(fresh, NativeFile::Mode::CreateNew))
        Fail(QStringLiteral("cannot create %1: %2").arg(what, file.ErrorText()));
    try {
        WriteRecords(file, journal, what);
        file.Close();
    } catch (const std::runtime_error&) {
        file.Close();
        NativeFile::Remove(fresh, nullptr);
        throw;
    }
    // A cut point between the finished file and the rename; a cut here leaves the old journal in
    // place and the .new file for Recover to delete.
    JetCutPoint::Before(nullptr, nullptr, 0, 0);
    QString error;
    if (!NativeFile::Replace(fresh, path, &error)) {
        NativeFile::Remove(fresh, nullptr);
        Fail(QStringLiteral("cannot rename %1 to \"%2\": %3").arg(what, path, error));
    }
    // Makes the rename itself durable.
    JetFileIo::SyncFolder(path);
}

void JetJournal::Remove(const QString& logbook)
{
    JetFileIo::Remove(PathFor(logbook), JournalName(logbook));
}

void JetJournal::CheckCanCreate(const QString& logbook)
{
    const QString path = PathFor(logbook);
    NativeFile file;
    if (!file.Open(path, NativeFile::Mode::CreateNew))
        Fail(QStringLiteral("Cannot create the journal \"%1\" beside the logbook \"%2\": %3. "
                            "Write keeps it in the logbook's folder while it changes the "
                            "logbook; the logbook was not changed")
                 .arg(path, logbook, file.ErrorText()));
    file.Close();
    // The probe file is deleted again; only the ability to create it is checked.
    NativeFile::Remove(path, nullptr);
}

JetJournal::Found JetJournal::Inspect(const QString& logbook)
{
    const QString path = PathFor(logbook);
    if (!QFileInfo::exists(path) || !QFileInfo::exists(logbook))
        return {}; // a missing logbook is reported by whoever opens it
    QFile journal(path);
    if (!journal.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot read the journal \"%1\" of the logbook \"%2\": %3")
                 .arg(path, logbook, journal.errorString()));
    const QByteArray bytes = journal.readAll();
    QFile file(logbook);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open the logbook %1: %2").arg(logbook, file.errorString()));
    // The first PageSize bytes are the header page whose hash Parse compares; a logbook shorter
    // than that has fewer bytes hashed.
    return Parse(bytes, file.read(PageSize), file.size());
}

QStringList JetJournal::Recover(const QString& logbook)
{
    // A journal that a cut stopped before it replaced the one there (see Replace()).
    NativeFile::Remove(PathFor(logbook) + QStringLiteral(".new"), nullptr);
    Found found = Inspect(logbook);
    // Foreign fails with neither file touched; Fail never returns, so no case falls through to the
    // replay.
    switch (found.Kind) {
    case State::None:
        return {};
    case State::Partial:
        Remove(logbook);
        return {};
    case State::Foreign:
        Fail(QStringLiteral("The journal \"%1\" beside the logbook \"%2\" does not belong to it "
                            "(%3); nothing was changed. If the logbook is sound, move the "
                            "journal away; otherwise restore the backup \"%2.bak\"")
                 .arg(PathFor(logbook), logbook, found.Reason));
    case State::Whole:
        break;
    }
    NativeFile file;
    try {
        if (!file.Open(logbook, NativeFile::Mode::ReadWrite))
            Fail(QStringLiteral("cannot open it for writing: %1").arg(file.ErrorText()));
        const QString what = QStringLiteral("the logbook");
        // Each saved page goes back to Number * 4096, where it was before the Write.
        for (const JetJournalPage& page : found.Pages)
            JetFileIo::WriteAt(file, page.Bytes, qint64(page.Number) * PageSize, what);
        // Truncating to OldSize drops any pages the cut Write appended past the old end.
        JetFileIo::Truncate(file, found.OldSize, what);
        JetFileIo::Sync(file, what);
        file.Close();
        // The journal is deleted only after the restored logbook is synced, so a cut before this
        // point leaves it Whole and the next Recover replays it again.
        Remove(logbook);
    } catch (const std::runtime_error& e) {
        // On failure the journal stays in place, so recovery can be tried again.
        file.Close();
        Fail(QStringLiteral("The last Write on the logbook \"%1\" was cut off, and the logbook "
                            "cannot be put back from its journal \"%2\": %3")
                 .arg(logbook, PathFor(logbook), QString::fromUtf8(e.what())));
    }
    return {RecoveryNotice()};
}

void JetJournal::CheckReadable(const QString& logbook)
{
    const Found found = Inspect(logbook);
    // None and Partial pass: per the State comments a Partial journal means no page was
    // overwritten yet, and it is left for a later Recover to delete.
    if (found.Kind == State::Whole)
        Fail(QStringLiteral("The last Write on this logbook was cut off; run Write once to repair "
                            "it, or restore the backup \"%1.bak\" (logbook \"%1\", journal "
                            "\"%2\")")
                 .arg(logbook, PathFor(logbook)));
    if (found.Kind == State::Foreign)
        Fail(QStringLiteral("The journal \"%1\" beside the logbook \"%2\" does not belong to it "
                            "(%3); a Write on some logbook was cut off. If the logbook is sound, "
                            "move the journal away; otherwise restore the backup \"%2.bak\"")
                 .arg(PathFor(logbook), logbook, found.Reason));
}
