#pragma once

#include "RecordingReport.h"

#include "download/CreditDownload.h"
#include "lotw/PageLoader.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The credit download in a temporary folder whose settings file points it at a test server,
// with the page loader built from that settings file as the program builds it. Records the
// errors the download raises and everything it reports.
class DownloadTestJob
{
public:
    // settings: further "Key=Value" lines of the [Settings] section.
    explicit DownloadTestJob(const QString& lotwBaseAddress, const QStringList& settings = {});

    CreditDownload& Job() { return *job; }
    QStringList LogLines() const { return report.Lines(); }
    // The account; the credit file goes into the folder unless SetCreditFile says otherwise.
    void Fill(const QString& user, const QString& password);
    void SetCreditFile(const QString& path) { creditFile = path; }
    // Runs the download; true once it has returned (an error is kept in Errors).
    bool Download(CreditDownload::Pages pages = CreditDownload::Pages::NotReadBefore);
    // Where the download keeps the detail pages of that account (in the job's own folder).
    QString CachePath(const QByteArray& user) const;
    QString FolderPath(const QString& name) const { return dir.filePath(name); }

    QString CreditFilePath() const;
    void WriteCreditFile(const QByteArray& bytes);
    QByteArray CreditFile() const; // "(no file)" when there is none

    QStringList Errors;
    RecordingReport report;

private:
    QTemporaryDir dir;
    QString lotwBaseAddress;
    QString settingsPath;
    QString creditFile;
    std::unique_ptr<PageLoader> loader;
    std::unique_ptr<CreditDownload> job;
};
