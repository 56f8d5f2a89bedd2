/*
 * Sets up one credit download for a test: the constructor writes the settings file first and then
 * builds the page loader and the CreditDownload from it, so both read the test's values. Fill
 * gives the account, Download runs the job and keeps any exception's text in Errors, and the
 * credit file helpers read and write credits.adi in the same temporary folder.
 */
#include "DownloadTestJob.h"

#include "download/DownloadSettings.h"

#include <QFile>

#include <exception>

DownloadTestJob::DownloadTestJob(const QString& lotwBaseAddress, const QStringList& settings)
    : lotwBaseAddress(lotwBaseAddress)
{
    // A cache folder of its own, so that no other test's saved detail pages are taken.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    settingsPath = dir.filePath("dxcc-credits.ini");
    QFile ini(settingsPath);
    ini.open(QIODevice::WriteOnly);
    // LotwBaseAddress comes first, then the extra lines, each ended with CRLF.
    ini.write("[Settings]\r\nLotwBaseAddress=" + lotwBaseAddress.toUtf8() + "\r\n");
    for (const QString& line : settings)
        ini.write(line.toUtf8() + "\r\n");
    ini.close();
    // The CreditDownload holds this loader, which the header declares before job, so the loader is
    // destroyed after it.
    loader = std::make_unique<PageLoader>(PageTimeoutSetting(settingsPath));
    job = std::make_unique<CreditDownload>(*loader, report);
    job->SetRetryWaitMsPerSecond(RetryWaitMsPerSecondSetting(settingsPath));
    creditFile = CreditFilePath();
}

void DownloadTestJob::Fill(const QString& user, const QString& password)
{
    job->SetAccount(user, password, LotwBaseAddressSetting(settingsPath));
}

QString DownloadTestJob::CachePath(const QByteArray& user) const
{
    return DetailPageCache::DefaultPath(user, lotwBaseAddress);
}

bool DownloadTestJob::Download(CreditDownload::Pages pages)
{
    try {
        // Any std::exception ends the download here, its text kept in Errors, so a test checks
        // Errors rather than the result.
        job->DownloadCredits(creditFile, pages);
    } catch (const std::exception& e) {
        Errors << QString::fromUtf8(e.what());
    }
    return true;
}

QString DownloadTestJob::CreditFilePath() const
{
    return dir.filePath("credits.adi");
}

void DownloadTestJob::WriteCreditFile(const QByteArray& bytes)
{
    QFile file(CreditFilePath());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray DownloadTestJob::CreditFile() const
{
    QFile file(CreditFilePath());
    // A missing or unreadable file gives the text "(no file)" rather than empty bytes, which an
    // empty file would give.
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    return file.readAll();
}
