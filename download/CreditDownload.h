#pragma once

#include "download/DetailPageCache.h"
#include "platform/EventWait.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <memory>

class CreditLinkList;
class IJobReport;
class IPageLoader;
class QsoDetailList;

// The credit download: logs into LoTW, reads the credit list of every award, reads the detail
// page of every credited QSO, builds one record per credit and saves the credit file. It loads
// its pages through the loader it is given (which keeps the login between downloads) and
// reports through report. RequestAbort() stops it at its next checkpoint; the records read so
// far are saved.
//
// What each detail page gave is kept in the account's DetailPageCache, so that a later
// download loads only the detail pages it has not read before. When the download replaces an
// older credit file of the same LoTW user and DXCC account, it logs the credits that are new
// since then and those that went missing, and keeps the older file's lines for the review
// (PreviousCreditFile); a file of another account is replaced without a comparison.
class CreditDownload
{
public:
    CreditDownload(IPageLoader& loader, IJobReport& report);
    ~CreditDownload();

    // The account, and the site's base address as the settings file gives it (checked at each
    // use, so that a wrong one is logged as the failed login).
    void SetAccount(const QString& user, const QString& password, const QString& baseAddress);
    // Which of the user's DXCC award accounts the credit lists are read from (1 unless set).
    void SetDxccAccount(int account) { dxccAccount = account; }
    // How long a second of the waits after a refusal lasts (the settings' RetryWaitMsPerSecond).
    void SetRetryWaitMsPerSecond(int milliseconds) { retryWaitMsPerSecond = milliseconds; }

    enum class Pages
    {
        NotReadBefore, // the detail pages of the cache are taken from it
        All            // every detail page is loaded again (and the cache refilled)
    };

    // The whole download into creditFile. Errors of single pages are logged and the download
    // goes on; an error saving the file is raised.
    void DownloadCredits(const QString& creditFile, Pages pages = Pages::NotReadBefore);

    // True from the start of DownloadCredits until it returns or an abort is requested.
    bool Busy() const { return busy; }
    void RequestAbort()
    {
        busy = false;
        abortRequested = true;
        wait.Wake();
    }
    // Why the last download's login failed, as logged; empty when it did not fail.
    const QString& LoginError() const { return loginError; }
    // Every credit list of the last download failed the same way: LoTW has no such DXCC account
    // for the user, as logged; empty otherwise.
    const QString& AccountError() const { return accountError; }
    // The credit lists and detail pages of the last download that could not be read.
    int FailedLists() const { return failedLists; }
    int FailedPages() const { return failedPages; }

    // The steps of the download, each raising on a page that fails its test. During a download
    // LoadPage loads a page that LoTW refused again after a wait, at most four times, and one
    // that timed out once more.
    void LoginToLotw();
    void LoadPage(const QString& address, const QByteArray* postData = nullptr);
    void ReadCreditList(int awardIndex);
    void ReadQsoDetail(int linkIndex);
    // The labelled rows of one detail page, in page order, as they go to QsoDetailList.
    DetailPageCache::Rows DetailRows(const QByteArray& link);

    std::unique_ptr<CreditLinkList> CreditLinks;
    std::unique_ptr<QsoDetailList> QsoDetails;
    std::unique_ptr<QByteArrayList> AdifLines;

private:
    QString BaseAddress() const;
    void LogError(const QByteArray& prefix, const std::exception& error);
    void LoadOnce(const QString& address, const QByteArray* postData);
    // Raises the reader's error unless the page just loaded is a complete page.
    void RequirePage(const QByteArray& failure) const;
    void LogUnread();
    // Credit lists that failed as the first did, while none was read: their errors are held back.
    struct SameFailures
    {
        QByteArray failure; // the first list's message and reason
        QByteArrayList awards;
        bool open = true; // until a list is read or fails another way
    };
    static QByteArray FailureText(const std::exception& error);
    // Names the lists held back, if any; no list is held back after it.
    void LogSameFailures(SameFailures& same);
    void WaitBeforeRetry(int seconds); // ends at once on an abort
    QString LoadFailureReason() const;
    void TakeCredit(const DetailPageCache::Rows& rows);
    // Opens the account's cache; returns the note for the log ("" when there is none).
    QByteArray OpenCache(bool listsComplete, Pages pages);
    void SaveCache();
    // Saves the credit file, then tells what changed against the one it replaced.
    // complete: every credit list and detail page was read (see IncompleteDownload).
    void SaveCreditFile(const QString& creditFile, bool complete);

    IPageLoader& Ie;
    IJobReport& report;
    QString user;
    QString password;
    QString baseAddress;
    int dxccAccount = 1;
    bool busy = false;
    int retryWaitMsPerSecond = 1000;
    QString loginError;
    QString accountError;
    bool abortRequested = false; // since the download started: a load in progress is ended
    bool loadStopped = false;    // the last load was ended by an abort
    int failedLists = 0;
    int failedPages = 0;
    std::unique_ptr<DetailPageCache> cache; // of the download running
    bool cacheChanged = false;
    bool cacheSaveFailed = false;
    EventWait wait; // for a page, or before a retry
};
