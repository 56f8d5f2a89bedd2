/*
 * Keeps page changes in memory and puts them on disk in a single Commit. Read and ReadStart return
 * a pending change first, otherwise they read from disk, and every full-page read goes into the
 * ring Recent. The first Write to a page that is on disk records its original image in Original,
 * taken from Recent when the page was read recently and from disk otherwise. Commit refuses if the
 * file changed underneath it, then writes a journal of the originals, writes the pages while
 * checking each one just before it is overwritten, syncs, and deletes the journal. On failure,
 * NarrowJournal and PutBack undo the pages that were attempted, and Broken blocks any further
 * changes.
 */
#include "logbook/JetPageFile.h"

#include "logbook/AccessLockFile.h"
#include "logbook/JetCutPoint.h"
#include "logbook/JetFileIo.h"
#include "logbook/JetJournal.h"
#include "logbook/JetRowCodec.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// A page about to be overwritten that another program changed during the flush.
class OtherProgramChange : public std::runtime_error
{
public:
    // Found keeps the bare description so that Commit can hand it to Refuse once the pages are put
    // back, giving the same message as a refusal before the journal.
    explicit OtherProgramChange(const QString& found)
        : std::runtime_error(QStringLiteral("another program changed it while Write ran (%1)")
                                 .arg(found)
                                 .toStdString()),
          Found(found)
    {
    }
    QString Found;
};

} // namespace

JetPageFile::JetPageFile(const QString& path) : FilePath(path)
{
    // Failing to open because another program holds the file gets its own message; any other
    // failure to open is reported by the next check.
    if (!File.Open(path, NativeFile::Mode::ReadWrite) && File.InUseElsewhere())
        Fail(QStringLiteral("The logbook \"%1\" is open for writing in another program; nothing "
                            "was written. Close the other program and run Write again.")
                 .arg(path));
    if (!File.IsOpen())
        Fail(QStringLiteral("Cannot open the logbook \"%1\" for writing: %2")
                 .arg(path, File.ErrorText()));
    Size = File.Size();
    if (Size < 0)
        Fail(QStringLiteral("Cannot read \"%1\": %2").arg(path, File.ErrorText()));
    // A trailing partial page is not counted: a 10,000-byte file gives 2 pages (8,192 bytes).
    // OnDisk and Pages stay equal until Append is called.
    OnDisk = Pages = quint32(Size / JetPageSize);
    // Checked now, so that a missing journal is found before any change is made rather than at
    // Commit.
    JetJournal::CheckCanCreate(path);
}

JetPageFile::~JetPageFile() = default;

QByteArray JetPageFile::ReadHeaderPage() const
{
    if (OnDisk == 0)
        return {};
    return JetFileIo::ReadAt(File, 0, JetPageSize, QStringLiteral("page 0"));
}

QByteArray JetPageFile::ReadStart(quint32 page, int size) const
{
    // Page 0 is reached only through ReadHeaderPage. Appended pages can be read because the bound
    // is Pages, not OnDisk.
    if (page == 0 || page >= Pages)
        Fail(QStringLiteral("page %1 lies outside the file").arg(page));
    if (const auto it = Changed.find(page); it != Changed.end())
        return it->second.first(size);
    const QByteArray bytes = JetFileIo::ReadAt(File, qint64(page) * JetPageSize, size,
                                               QStringLiteral("page %1").arg(page));
    // Only full reads are remembered, because AsRead must return a whole page image; header peeks
    // are not.
    if (size == JetPageSize) {
        Recent[NextRecent] = {page, bytes};
        NextRecent = (NextRecent + 1) % RecentReads;
    }
    return bytes;
}

QByteArray JetPageFile::AsRead(quint32 page) const
{
    // Searches newest first: back = 1 is the slot filled last. With NextRecent 3 the order is 2,
    // 1, 0, 7, 6, 5, 4, 3.
    for (size_t back = 1; back <= RecentReads; ++back) {
        const auto& [number, bytes] = Recent[(NextRecent + RecentReads - back) % RecentReads];
        if (number == page)
            return bytes;
    }
    return JetFileIo::ReadAt(File, qint64(page) * JetPageSize, JetPageSize,
                             QStringLiteral("page %1").arg(page));
}

QByteArray JetPageFile::Read(quint32 page) const
{
    return ReadStart(page, JetPageSize);
}

void JetPageFile::Write(quint32 page, const QByteArray& bytes)
{
    if (page == 0 || page >= Pages || bytes.size() != JetPageSize)
        Fail(QStringLiteral("page %1 cannot be written: it lies outside the file").arg(page));
    if (Broken)
        Fail(QStringLiteral("an earlier write of the file failed"));
    // Only the first change to a page captures its image, so a later Write cannot overwrite the
    // true original. Appended pages get no image because putting them back means truncating.
    if (page < OnDisk && !Original.count(page))
        Original[page] = AsRead(page);
    Changed[page] = bytes;
}

quint32 JetPageFile::Append(const QByteArray& bytes)
{
    if (bytes.size() != JetPageSize)
        Fail(QStringLiteral("a new page must be %1 bytes long").arg(JetPageSize));
    if (Broken)
        Fail(QStringLiteral("an earlier write of the file failed"));
    // Pages is above every key in Changed, so in map order appended pages come after the existing
    // ones and follow each other in sequence.
    Changed[Pages] = bytes;
    return Pages++;
}

void JetPageFile::PutPagesOnDisk(size_t& attempted)
{
    // In page order: the pages appended come last, each right after the one before.
    for (const auto& [page, bytes] : Changed)
        JetFileIo::WriteAt(File, bytes, qint64(page) * JetPageSize,
                           QStringLiteral("page %1").arg(page), [&, page = page] {
                               // The count goes up only once the check has passed, so a page
                               // refused here is treated as unwritten and is not put back.
                               CheckStillAsRead(page);
                               ++attempted;
                           });
    // The sync comes before the journal is removed, so the journal outlives any page that is not
    // yet durable.
    JetFileIo::Sync(File, QStringLiteral("the logbook"));
}

void JetPageFile::NarrowJournal(size_t attempted)
{
    std::vector<JetJournalPage> written;
    auto changed = Changed.begin();
    // Only pages whose write began keep their images; the journal's size of OnDisk pages drops any
    // appended ones.
    for (size_t i = 0; i < attempted && changed != Changed.end(); ++i, ++changed)
        if (changed->first < OnDisk)
            written.push_back({changed->first, Original.at(changed->first)});
    try {
        JetJournal::Replace(FilePath,
                            JetJournal::Make(ReadHeaderPage(), qint64(OnDisk) * JetPageSize,
                                             qint64(Pages) * JetPageSize, written));
    } catch (const std::runtime_error&) {
        // The whole journal stays: the pages are put back all the same.
    }
}

void JetPageFile::PutBack(size_t attempted)
{
    const QString what = QStringLiteral("the logbook");
    bool appended = false;
    auto changed = Changed.begin();
    for (size_t i = 0; i < attempted && changed != Changed.end(); ++i, ++changed) {
        const quint32 page = changed->first;
        // Appended pages are undone together by one truncate back to OnDisk pages.
        if (page >= OnDisk)
            appended = true;
        else
            JetFileIo::WriteAt(File, Original.at(page), qint64(page) * JetPageSize, what);
    }
    if (appended)
        JetFileIo::Truncate(File, qint64(OnDisk) * JetPageSize, what);
    JetFileIo::Sync(File, what);
    // Reached only after the restored pages are synced; if anything throws earlier, the journal
    // stays for the next open.
    JetJournal::Remove(FilePath);
}

void JetPageFile::Commit()
{
    if (Broken)
        Fail(QStringLiteral("Cannot write the logbook \"%1\": an earlier write of it failed")
                 .arg(FilePath));
    if (Changed.empty())
        return;
    JetCutPoint::BeforeCommit();
    // Runs before the journal exists, so a refusal leaves both the file and its neighbourhood
    // untouched.
    CheckNoOtherChange();
    std::vector<JetJournalPage> originals;
    originals.reserve(Original.size());
    for (const auto& [page, bytes] : Original)
        originals.push_back({page, bytes});
    const QByteArray journal = JetJournal::Make(ReadHeaderPage(), qint64(OnDisk) * JetPageSize,
                                                qint64(Pages) * JetPageSize, originals);
    // If any exception leaves Commit before the reset at the end, Write, Append and Commit all
    // refuse from then on.
    Broken = true; // until every page is on disk
    JetJournal::Write(FilePath, journal);
    size_t attempted = 0;
    try {
        PutPagesOnDisk(attempted);
        JetJournal::Remove(FilePath);
    } catch (const std::runtime_error& e) {
        // A change found during the flush narrows the journal before putting back, so another
        // program's later pages are not overwritten with old images.
        const auto* other = dynamic_cast<const OtherProgramChange*>(&e);
        QString failure; // of the put-back
        try {
            if (other)
                NarrowJournal(attempted);
            PutBack(attempted);
        } catch (const std::runtime_error& again) {
            failure = QString::fromUtf8(again.what());
        }
        // Refuse is used only when the put-back succeeded; if the put-back failed, the message
        // reports the journal that remains.
        if (other && failure.isEmpty())
            Refuse(QStringLiteral("changed by another program"), other->Found);
        const QString outcome =
            failure.isEmpty()
                ? QStringLiteral("the logbook was put back as it was before this Write")
                : QStringLiteral("its journal stays beside it, and the next Write puts it back "
                                 "as it was (%1)")
                      .arg(failure);
        Fail(QStringLiteral("Cannot write the logbook \"%1\": %2; %3")
                 .arg(FilePath, QString::fromUtf8(e.what()), outcome));
    }
    Broken = false;
    Changed.clear();
    Original.clear();
    // Images from before the commit no longer describe the disk.
    Recent.fill({});
    OnDisk = Pages;
    // A trailing partial page is kept in Size: 10,000 bytes with one page appended becomes 12,288.
    Size = std::max(Size, qint64(Pages) * JetPageSize);
}

void JetPageFile::Refuse(const QString& what, const QString& found)
{
    Broken = true;
    Fail(QStringLiteral("The logbook \"%1\" was %2 while Write ran (%3); nothing was written. "
                        "Close the other program and run Write again.")
             .arg(FilePath, what, found));
}

void JetPageFile::CheckNoOtherChange()
{
    const QString changed = QStringLiteral("changed by another program");
    // A lock file that appears means another program has opened the logbook since the writer
    // started.
    if (const QString lockFile = AccessLockFile::Find(FilePath); !lockFile.isEmpty())
        Refuse(QStringLiteral("opened in another program"),
               QStringLiteral("its lock file \"%1\" appeared").arg(lockFile));
    const qint64 size = File.Size();
    if (size < 0)
        Fail(QStringLiteral("Cannot read \"%1\": %2").arg(FilePath, File.ErrorText()));
    if (size != Size)
        Refuse(changed, QStringLiteral("its size changed from %1 to %2 bytes").arg(Size).arg(size));
    // Every page about to be overwritten must still match the image it was changed from.
    for (const auto& [page, bytes] : Original)
        if (JetFileIo::ReadAt(File, qint64(page) * JetPageSize, JetPageSize,
                              QStringLiteral("page %1").arg(page)) != bytes)
            Refuse(changed, QStringLiteral("page %1").arg(page));
}

void JetPageFile::CheckStillAsRead(quint32 page) const
{
    // Pages on disk are compared with their original image. Only the first appended page checks
    // the size, because once it is written the file has grown through this program's own doing.
    if (page < OnDisk) {
        if (JetFileIo::ReadAt(File, qint64(page) * JetPageSize, JetPageSize,
                              QStringLiteral("page %1").arg(page)) != Original.at(page))
            throw OtherProgramChange(QStringLiteral("page %1").arg(page));
    } else if (page == OnDisk) {
        const qint64 size = File.Size();
        if (size != Size)
            throw OtherProgramChange(
                QStringLiteral("its size changed from %1 to %2 bytes").arg(Size).arg(size));
    }
}
