#pragma once

#include "logbook/ILogbook.h"
#include "logbook/LogbookWait.h"
#include "progress/ProgressMatrix.h"

#include <QString>

#include <memory>
#include <utility>

class IJobReport;

// The DXCC progress job: the matrix of every entity by band and mode from the credit file (what
// is credited, by LoTW or by card) and the logbook (what is confirmed and not credited yet, what
// is only worked). Credits are matched to QSOs by Verify's rules and the links made by hand.
// The logbook is read read-only and the credit file only read.
class DxccProgress
{
public:
    explicit DxccProgress(IJobReport& report, std::unique_ptr<ILogbookEngine> engine = nullptr);
    ~DxccProgress();

    // "<credit file without extension>-progress.html" and "-progress.csv".
    static QString HtmlPathFor(const QString& creditFile);
    static QString CsvPathFor(const QString& creditFile);

    // Whether the credits linked by hand count (see LinksFile); on by default.
    void SetUseLinks(bool use) { useLinks = use; }
    // How long opening the logbook waits for a Write of another run; 0: not at all.
    void SetLogbookWaitMs(int milliseconds) { waitMs = milliseconds; }

    // Draws the matrix; its warnings (rows without an entity, lines that cannot be read) go to
    // the report. Errors (a credit file or logbook that cannot be read) are raised.
    void DrawMatrix(const QString& creditFile, const QString& logbookPath);
    // After DrawMatrix: logs the totals and writes the page and the CSV beside the credit file.
    void WriteFiles();

    bool Aborted() const { return aborted; }
    const ProgressMatrix& Matrix() const { return matrix; }
    // The matrix, handed over (a window keeps it); the job holds an empty one after.
    ProgressMatrix TakeMatrix() { return std::exchange(matrix, ProgressMatrix()); }
    const QString& HtmlPath() const { return htmlPath; }
    const QString& CsvPath() const { return csvPath; }

private:
    void LogWarnings(std::size_t unreadableRows);

    IJobReport& report;
    std::unique_ptr<ILogbookEngine> engine;
    bool useLinks = true;
    int waitMs = LogbookWait::DefaultSeconds * LogbookWait::MsPerSecond;
    bool aborted = false;
    ProgressMatrix matrix;
    QString creditFile, logbookPath;
    QString htmlPath, csvPath;
};
