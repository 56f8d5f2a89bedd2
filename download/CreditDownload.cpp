/*
 * Downloads the DXCC credits of a LoTW account into an ADIF credit file. DownloadCredits logs in,
 * reads one credit list per award into CreditLinks, opens the account's page cache, then walks the
 * detail pages, taking cached rows or loading each page, and appends one ADIF record per credit to
 * AdifLines before saving the file and logging the changes. Every load goes through LoadPage and
 * LoadOnce, which sleep on wait while report.Pending runs, retry refusals and one timeout, and
 * stop early when busy is cleared or abortRequested ends the load. A failed list or page is
 * counted and logged and the run goes on.
 */
#include "download/CreditDownload.h"

#include "adif/AdifFile.h"
#include "adif/AdifRecord.h"
#include "adif/CodePage.h"
#include "adif/CreditLinkList.h"
#include "adif/IncompleteDownload.h"
#include "adif/PreviousCreditFile.h"
#include "adif/QsoDetailList.h"
#include "download/CreditChanges.h"
#include "download/PageCheckFailure.h"
#include "download/PageRefusal.h"
#include "jobreport/CountedText.h"
#include "jobreport/IJobReport.h"
#include "lotw/AwardIds.h"
#include "lotw/FormUrlEncode.h"
#include "lotw/HtmlDocument.h"
#include "lotw/IPageLoader.h"
#include "lotw/LotwAddress.h"
#include "lotw/SameOrigin.h"
#include "lotw/SingleLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

const char* const LoginPath = "/lotwuser/default";
// ReadCreditList joins CreditListPath, the account number, CreditListAward, the award's id and
// CreditListPathEnd into one address.
const char* const CreditListPath = "/lotwuser/accountcredits?awg_id=DXCC&ac_acct=";
const char* const CreditListAward = "&ac_view=allc&aw_id=";
const char* const CreditListPathEnd = "&ac_order=1";
constexpr int ReadyStateComplete = 4;
// Between two saves of the cache during a run. A save rewrites the whole file, so a count of
// pages would make a fast run's saves cost more the more pages it has read.
constexpr qint64 CacheSaveIntervalMs = 10000;
// An older credit file larger than this (half a million credits) is replaced without being
// compared: it is no credit file of this program, and reading it could exhaust the memory.
constexpr qint64 MaxComparedFileBytes = qint64(64) * 1024 * 1024;
// The cells of a detail row: the field's name, "=" and its value.
constexpr int DetailCells = 3;

// A detail page whose load an abort ended: no record, no error; the download stops.
struct LoadStopped
{
};

// The body of the loaded document, or a default-made element when the loader holds none.
HtmlElement PageBody(const IPageLoader& loader)
{
    const std::shared_ptr<HtmlDocument> document = loader.Document();
    return document ? document->body() : HtmlElement();
}

} // namespace

CreditDownload::CreditDownload(IPageLoader& loader, IJobReport& report)
    : CreditLinks(std::make_unique<CreditLinkList>()),
      QsoDetails(std::make_unique<QsoDetailList>()), AdifLines(std::make_unique<QByteArrayList>()),
      Ie(loader), report(report)
{
    // Each load's end wakes the sleep in LoadOnce; the destructor clears this callback so that a
    // later load end cannot reach a destroyed object.
    Ie.SetOnLoadEnd([this] { wait.Wake(); });
}

CreditDownload::~CreditDownload()
{
    Ie.SetOnLoadEnd({});
}

void CreditDownload::SetAccount(const QString& user, const QString& password,
                                const QString& baseAddress)
{
    // Only stored; BaseAddress checks the address at each use.
    this->user = user;
    this->password = password;
    this->baseAddress = baseAddress;
}

QString CreditDownload::BaseAddress() const
{
    // Trailing slashes are dropped, so that joining with paths that begin with "/" never gives
    // "//".
    QString text = CheckedLotwBaseAddress(baseAddress).toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

void CreditDownload::LogError(const QByteArray& prefix, const std::exception& error)
{
    // SingleLine keeps a multi-line message on one log line; a PageCheckFailure's reason follows
    // on an indented line of its own.
    report.Log(prefix + SingleLine(ToAnsi(QString::fromUtf8(error.what()))));
    const auto* failure = dynamic_cast<const PageCheckFailure*>(&error);
    if (failure && !failure->reason.isEmpty())
        report.Log("    Reason: " + SingleLine(ToAnsi(failure->reason)));
}

QByteArray CreditDownload::FailureText(const std::exception& error)
{
    const auto* failure = dynamic_cast<const PageCheckFailure*>(&error);
    // Message and reason together are the key by which two lists are found to have failed the same
    // way.
    return QByteArray(error.what()) + '\n' + (failure ? failure->reason.toUtf8() : QByteArray());
}

void CreditDownload::LogSameFailures(SameFailures& same)
{
    // The awards grouped since the first failure are named in one line; clearing and closing the
    // group makes any later failure be logged in full.
    if (!same.awards.isEmpty())
        report.Log("  The credit " + QByteArray(same.awards.size() == 1 ? "list " : "lists ") +
                   same.awards.join(", ") + " failed the same way as " + AwardIds[0] + '.');
    same.awards.clear();
    same.open = false;
}

void CreditDownload::LogUnread()
{
    // Silent when everything was read; otherwise both counts are named, even a zero one, and "it"
    // is used only when exactly one item failed in all.
    if (failedLists == 0 && failedPages == 0)
        return;
    report.Log(Counted(failedLists, "credit list", "credit lists") + " and " +
               Counted(failedPages, "detail page", "detail pages") +
               (failedLists + failedPages == 1
                    ? " could not be read; run Download again to fetch it."
                    : " could not be read; run Download again to fetch them."));
}

void CreditDownload::DownloadCredits(const QString& creditFile, Pages pages)
{
    busy = true;
    abortRequested = false;
    // BusyClear clears busy on every return and on an exception, so busy is false whenever
    // DownloadCredits is left.
    struct BusyClear
    {
        bool& busy;
        ~BusyClear() { busy = false; }
    } busyClear{busy};
    report.Pending();

    loginError.clear();
    accountError.clear();
    failedLists = 0;
    failedPages = 0;
    // AdifLines starts with "<EOH>" alone, so a size of 1 after the walk means no record was
    // added.
    AdifLines->clear();
    AdifLines->append("<EOH>");
    CreditLinks->Clear();
    cache.reset();
    // With a maximum of 0 ConsoleReport takes away a progress display left from before.
    report.Progress(0, 0);
    report.Begin();
    report.Log("Logging in to LotW...");
    // Account 1 is not named in the log; any other account number is.
    if (dxccAccount != 1)
        report.Log("Downloading DXCC account " + QByteArray::number(dxccAccount) + " of " +
                   SingleLine(ToAnsi(user)));
    try {
        LoginToLotw();
    } catch (const std::exception& e) {
        LogError("  Login failed: ", e);
        loginError = QStringLiteral("Login failed: ") + QString::fromUtf8(e.what());
        // A failed login ends the run with loginError set; no list is read and the credit file
        // stays as it was.
        return;
    }
    // A run ended during the login reads no list.
    if (!busy)
        return;

    report.Log("Logged in.");
    report.Log("\rDownloading credit lists");
    bool aborted = false;
    bool listsComplete = true;
    // While every list so far failed the same way, only the first one's error is logged: when
    // all of them fail so, LoTW has no such account for the user.
    SameFailures same;
    for (int award = 0; award < int(AwardIds.size()); ++award) {
        if (!busy) {
            aborted = true;
            break;
        }
        report.Log(QByteArray("  ") + AwardIds[award]);
        try {
            ReadCreditList(award);
            // A list read to its end closes the group of same failures, so a failure after it is
            // logged in full.
            if (!loadStopped)
                LogSameFailures(same);
        } catch (const std::exception& e) {
            listsComplete = false;
            ++failedLists;
            const QByteArray failure = FailureText(e);
            // A failure joins the group only while it is open, after award 0, and only with
            // exactly award 0's message and reason; award 0's failure sets the key.
            if (award > 0 && same.open && failure == same.failure) {
                same.awards << AwardIds[award];
            } else {
                if (award == 0)
                    same.failure = failure;
                else
                    LogSameFailures(same);
                LogError("  Error: ", e);
            }
        }
    }
    aborted = aborted || !busy; // the last list's load was ended by the abort
    const QByteArray found = "\r" + QByteArray::number(CreditLinks->Count()) + " credits found.";
    // Only when every list failed as the first one did is the account taken to be missing:
    // accountError is set, and neither the cache nor the credit file is touched.
    if (!aborted && same.open && failedLists == int(AwardIds.size())) {
        accountError = QStringLiteral("LoTW has no DXCC account %1 for this user, or it could not "
                                      "be read: no credit list was found.")
                           .arg(dxccAccount);
        report.Log(ToAnsi(accountError));
        report.Log(found + "\r\r");
        return;
    }
    LogSameFailures(same);
    if (aborted) {
        report.Log(found + "\r\r");
        LogUnread();
        return;
    }
    // A failed list keeps cached pages of the credits it may have left out.
    const QByteArray note = OpenCache(listsComplete, pages);
    if (note.isEmpty()) {
        report.Log(found + "\r\r");
    } else {
        report.Log(found);
        report.Log(note + "\r\r");
    }
    // With no credits the cache is still saved, since KeepOnly may have emptied it; the credit
    // file stays as it was.
    if (CreditLinks->Count() == 0) {
        SaveCache();
        LogUnread();
        return;
    }

    report.Log("Downloading QSO data...\r");
    const int count = CreditLinks->Count();
    report.Progress(0, count);
    QElapsedTimer sinceCacheSave;
    sinceCacheSave.start();
    int pagesWalked = 0; // detail pages taken or tried before an abort
    for (int link = 0; link < count; ++link) {
        // With Pages::All no cached rows are taken and every page is loaded again; each load still
        // stores its rows in the cache.
        const DetailPageCache::Rows* saved =
            pages == Pages::NotReadBefore ? cache->Find(CreditLinks->At(link)) : nullptr;
        if (saved) {
            TakeCredit(*saved);
        } else {
            try {
                ReadQsoDetail(link);
                report.Log("    " + QsoDetails->Value("Worked"));
            } catch (const LoadStopped&) {
                // An abort during a page load leaves the walk at once, uncounted as a failure;
                // pagesWalked stays below count, so the file is recorded as incomplete.
                break;
            } catch (const std::exception& e) {
                LogError("  Error: ", e);
                ++failedPages;
                // What an earlier run read of it stands until the page can be read again.
                if (const DetailPageCache::Rows* before = cache->Find(CreditLinks->At(link))) {
                    TakeCredit(*before);
                    report.Log("    " + QsoDetails->Value("Worked") + " (as read before)");
                }
            }
            // Now and then during a long run, so that little is lost if it is cut off.
            if (sinceCacheSave.elapsed() >= CacheSaveIntervalMs) {
                SaveCache();
                sinceCacheSave.restart();
            }
        }
        ++pagesWalked;
        report.Progress(link + 1, count);
        // busy is checked after each credit, so an abort that does not stop a load ends the walk
        // after the current page.
        if (!busy)
            break;
    }
    SaveCache();

    if (AdifLines->size() == 1) {
        // Not one credit was read (every page failed, or the first was stopped by an abort):
        // the credit file of an earlier run is worth more than none.
        report.Log("\rNo detail page could be read; the credit file was left as it was.");
    } else {
        report.Log("\rSaving ADIF...");
        // Complete only when no list or page failed and every credit was walked; rows taken from
        // an earlier run for a failed page still count as a failure.
        SaveCreditFile(creditFile, failedLists == 0 && failedPages == 0 && pagesWalked == count);
    }
    report.Log("Done");
    // Position 0 while a display shows makes ConsoleReport erase it.
    report.Progress(0, count);
    LogUnread();
}

void CreditDownload::SaveCreditFile(const QString& creditFile, bool complete)
{
    std::optional<QByteArrayList> older;
    const QFileInfo olderFile(creditFile);
    // The old file is read only when it is a regular file within the size limit; a read failure
    // leaves nothing to compare with, and no changes are logged.
    if (olderFile.isFile() && olderFile.size() <= MaxComparedFileBytes) {
        try {
            older.emplace();
            LoadAdifLines(*older, creditFile);
        } catch (const std::exception&) { // nothing to compare with
            older.reset();
        }
    }
    // A credit file of another account is replaced like a missing one: the comparison of two
    // accounts' credits would tell nothing.
    const PreviousCreditFile::Writer writer{SingleLine(ToAnsi(user)), dxccAccount};
    // The last writer is looked up only when an old file was read, and before NoteWriter records
    // this run as the writer.
    const std::optional<PreviousCreditFile::Writer> before =
        older ? PreviousCreditFile::LastWriter(creditFile) : std::nullopt;
    SaveAdifLines(*AdifLines, creditFile);
    PreviousCreditFile::NoteWriter(creditFile, writer);
    // Whether this file is complete is recorded for the kept copy of this account.
    IncompleteDownload::Record(PreviousCreditFile::PathFor(creditFile, dxccAccount), creditFile,
                               complete);
    // A file last written for another user or account is replaced without comparing; older is
    // dropped so that the kept copy is forgotten below.
    if (before && !before->Same(writer.user, writer.dxccAccount)) {
        report.Log("The credit file held DXCC account " + QByteArray::number(before->dxccAccount) +
                   " of " + SingleLine(before->user) + "; it was replaced and not compared with DXCC account " +
                   QByteArray::number(dxccAccount) + " of " + writer.user + ".");
        older.reset();
    }
    if (!older) {
        // Without an older file the kept credits of an earlier download of this account are
        // forgotten, so no review compares with them.
        PreviousCreditFile::Forget(creditFile, dxccAccount);
        return;
    }
    for (const QByteArray& line : CreditChanges::Between(*older, *AdifLines).LogLines())
        report.Log(line);
    try {
        // The new credit file is already written; a failure here only loses the copy for the
        // review.
        PreviousCreditFile::Keep(creditFile, *older, dxccAccount);
    } catch (const std::exception& e) {
        report.Log("The credits of the last download could not be kept for the review: " +
                   ToAnsi(QString::fromUtf8(e.what())));
    }
}

QByteArray CreditDownload::OpenCache(bool listsComplete, Pages pages)
{
    const QByteArray account = ToAnsi(user);
    cache = std::make_unique<DetailPageCache>(
        DetailPageCache::DefaultPath(account, baseAddress, dxccAccount), account, baseAddress,
        dxccAccount);
    cacheChanged = false;
    cacheSaveFailed = false;
    // A non-empty text names why the saved pages could not be used.
    const QString unusable = cache->Load();
    // A list that failed leaves out credits that may still stand; keep their pages.
    if (listsComplete) {
        const int before = cache->Count();
        // KeepOnly drops the pages of credits no longer listed; cacheChanged is set only when that
        // removed some, so an unchanged cache is not rewritten.
        cache->KeepOnly(*CreditLinks);
        cacheChanged = cache->Count() != before;
    }
    const int count = CreditLinks->Count();
    if (pages == Pages::All || count == 0)
        return {};
    if (!unusable.isEmpty())
        return "The saved detail pages could not be used (" + ToAnsi(unusable) +
               "); all detail pages are loaded again.";
    int readBefore = 0;
    // 100 credits with 30 in the cache give "30 of them were read before;" and 70 detail pages to
    // load.
    for (int link = 0; link < count; ++link)
        readBefore += cache->Find(CreditLinks->At(link)) ? 1 : 0;
    if (readBefore == 0)
        return {};
    return QByteArray::number(readBefore) + (readBefore == 1 ? " of them was" : " of them were") +
           " read before; " + Counted(count - readBefore, "detail page", "detail pages") +
           " to load.";
}

void CreditDownload::SaveCache()
{
    if (!cache || !cacheChanged)
        return;
    try {
        cache->Save();
        cacheChanged = false;
    } catch (const std::exception& e) {
        // The credit file does not depend on the cache; the next run loads those pages again.
        if (!cacheSaveFailed)
            report.Log("The saved detail pages could not be updated: " +
                       ToAnsi(QString::fromUtf8(e.what())));
        // The error is logged once per run; cacheChanged stays true, so each later call tries
        // again.
        cacheSaveFailed = true;
    }
}

// The rows make a fresh QsoDetailList that replaces QsoDetails, so the "Worked" value logged next
// is this credit's, and one ADIF record is appended.
void CreditDownload::TakeCredit(const DetailPageCache::Rows& rows)
{
    QsoDetailList details;
    for (const auto& row : rows) // rows an older version cached may hold line breaks
        details.SetValue(SingleLine(row.first), SingleLine(row.second));
    *QsoDetails = std::move(details);
    AddCreditRecord(*QsoDetails, *AdifLines);
}

void CreditDownload::LoginToLotw()
{
    // User and password are converted to the code page and form-encoded into the POST body.
    const QByteArray body =
        "login=" + FormUrlEncode(ToAnsi(user)) + "&password=" + FormUrlEncode(ToAnsi(password));
    LoadPage(BaseAddress() + QLatin1String(LoginPath), &body);
    // A load stopped by an abort returns without an error.
    if (loadStopped)
        return;
    const QString maintenance = MaintenanceTitle(Ie);
    if (!maintenance.isEmpty())
        throw PageCheckFailure("Page download failed", maintenance);
    if (!Ie.FailureReason().isEmpty())
        throw std::runtime_error(SingleLine(Ie.FailureReason()).toStdString());
    // The body text is converted to the code page before its fixed phrases are searched.
    const QByteArray text = ToAnsi(PageBody(Ie).innerText());
    if (text.contains("Username/password incorrect"))
        throw PageCheckFailure("Username/password incorrect", LoadFailureReason());
    if (!text.contains("Your QSOs"))
        throw PageCheckFailure("Page download failed", LoadFailureReason());
}

void CreditDownload::LoadPage(const QString& address, const QByteArray* postData)
{
    bool timeoutRetried = false;
    // A refusal page waits and tries again, counting refusals over the whole call; a timeout
    // without a refusal is retried only once.
    for (int refusals = 0;;) {
        LoadOnce(address, postData);
        if (!busy)
            return;
        const IPageLoader::Outcome outcome = Ie.LastOutcome();
        const QByteArray refusal = PageRefusal(Ie);
        if (refusal.isEmpty()) {
            if (!outcome.TimedOut || timeoutRetried)
                return;
            timeoutRetried = true;
            continue;
        }
        // The first refusal passes 1 together with any Retry-After; a negative wait gives up,
        // leaving the refused page loaded for the caller's checks.
        const int wait = RetryWaitSeconds(++refusals, outcome.RetryAfterSeconds);
        if (wait < 0)
            return;
        report.Log("    LoTW is busy (" + SingleLine(refusal) + "); trying again in " +
                   QByteArray::number(wait) + " s.");
        WaitBeforeRetry(wait);
        if (!busy)
            return;
    }
}

void CreditDownload::WaitBeforeRetry(int seconds)
{
    // The wait is part of the run: nothing else is asked of LoTW meanwhile.
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [this] { wait.Wake(); });
    // retryWaitMsPerSecond milliseconds stand for each second of the wait.
    due.start(std::chrono::milliseconds(qint64(seconds) * retryWaitMsPerSecond));
    report.Pending();
    // Sleeps until the timer fires or busy is cleared, running report.Pending at each wake so that
    // an interrupt is passed on.
    wait.Until([&] { return !busy || !due.isActive(); }, QDeadlineTimer(QDeadlineTimer::Forever),
               [this] { report.Pending(); });
}

QString CreditDownload::LoadFailureReason() const
{
    const QString maintenance = MaintenanceTitle(Ie);
    return maintenance.isEmpty() ? Ie.FailureReason() : maintenance;
}

void CreditDownload::RequirePage(const QByteArray& failure) const
{
    if (!Ie.FailureReason().isEmpty())
        throw PageCheckFailure(failure, LoadFailureReason());
}

void CreditDownload::LoadOnce(const QString& address, const QByteArray* postData)
{
    loadStopped = false;
    Ie.Navigate(QUrl(address), postData);
    // A load that completes within Navigate returns without sleeping.
    if (Ie.ReadyState() >= ReadyStateComplete)
        return;
    report.Pending();
    // Sleep until the network or the user has something for us.
    wait.Until([&] { return abortRequested || Ie.ReadyState() >= ReadyStateComplete; },
               QDeadlineTimer(QDeadlineTimer::Forever), [this] { report.Pending(); });
    // Only a load still open is stopped; one that completed as the abort came is kept.
    if (abortRequested && Ie.ReadyState() < ReadyStateComplete) { // an abort ends the load at once
        Ie.Stop();
        loadStopped = true;
    }
}

void CreditDownload::ReadCreditList(int awardIndex)
{
    LoadPage(BaseAddress() + QLatin1String(CreditListPath) + QString::number(dxccAccount) +
             QLatin1String(CreditListAward) + QLatin1String(AwardIds.at(awardIndex)) +
             QLatin1String(CreditListPathEnd));
    if (loadStopped)
        return;
    RequirePage("    Page download failed");
    const std::shared_ptr<HtmlDocument> document = Ie.Document();
    const HtmlElement table =
        document ? document->getElementById(QStringLiteral("creditsTable")) : HtmlElement();
    // Both the markup text and the element lookup must find the table, or the page counts as
    // failed.
    if (!ToAnsi(PageBody(Ie).innerHTML()).contains("creditsTable") || table.isNull())
        throw PageCheckFailure("    Page download failed", LoadFailureReason());

    const QUrl base(BaseAddress());
    const HtmlElementList anchors = table.getElementsByTagName(QStringLiteral("A"));
    const int count = anchors.length();
    int elsewhere = 0;
    for (int i = 0; i < count; ++i) {
        const HtmlElement anchor = anchors.item(i);
        // Only anchors holding bold text are credit links; other anchors of the table are passed
        // over.
        if (!anchor.innerHTML().contains(QLatin1String("<B>")))
            continue;
        const QString href = anchor.href();
        // A link to another origin is counted and never followed, so detail pages are loaded only
        // from the LoTW server.
        if (SameOrigin(QUrl(href), base))
            CreditLinks->Add(ToAnsi(href));
        else
            ++elsewhere;
    }
    if (elsewhere > 0)
        report.Log(
            "  " +
            Counted(elsewhere, "link to another server was", "links to another server were") +
            " left out.");
}

void CreditDownload::ReadQsoDetail(int linkIndex)
{
    // The index is checked so that a bad one fails as a std::out_of_range error instead of reading
    // past the list.
    if (linkIndex < 0 || linkIndex >= CreditLinks->Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(linkIndex) + ")");
    const QByteArray& link = CreditLinks->At(linkIndex);
    DetailPageCache::Rows rows = DetailRows(link);
    TakeCredit(rows);
    // The fresh rows replace any cached rows of the link and mark the cache for saving.
    if (cache) {
        cache->Store(link, std::move(rows));
        cacheChanged = true;
    }
}

DetailPageCache::Rows CreditDownload::DetailRows(const QByteArray& link)
{
    LoadPage(FromAnsi(link));
    // LoadStopped ends the walk in DownloadCredits without counting a failed page.
    if (loadStopped)
        throw LoadStopped();
    const QByteArray failure = "   Page download failed. URL: " + link;
    RequirePage(failure);
    const HtmlElement body = PageBody(Ie);
    const HtmlElementList rows = body.getElementsByTagName(QStringLiteral("TR"));
    if (!ToAnsi(body.innerHTML()).contains("Worked Station"))
        throw PageCheckFailure(failure, LoadFailureReason());

    // Only a short text can be the heading: a row's text is not read past that, so that rows
    // nested in rows cost no more than the page.
    const QString headingText = QStringLiteral("Worked Station");
    int heading = 0;
    // The heading is the first row whose text starts exactly "Worked Station"; a page that shows
    // the text in no such row fails.
    while (heading < rows.length() &&
           rows.item(heading).innerTextOfAtMost(headingText.size()) != headingText)
        ++heading;
    if (heading == rows.length())
        throw PageCheckFailure(failure, LoadFailureReason());

    DetailPageCache::Rows details;
    const int count = rows.length();
    const QString cell = QStringLiteral("TD");
    // Each row after the heading with exactly three cells gives a name from the first cell and a
    // value from the third; the middle "=" cell is dropped.
    for (int i = heading + 1; i < count; ++i) {
        if (rows.item(i).countElementsByTagName(cell, DetailCells) != DetailCells)
            continue; // counted first: rows holding three cells do not nest
        const HtmlElementList cells = rows.item(i).getElementsByTagName(cell);
        if (cells.length() == DetailCells)
            details.append({SingleLine(ToAnsi(cells.item(0).innerText())),
                            SingleLine(ToAnsi(cells.item(2).innerText()))});
    }
    return details;
}
