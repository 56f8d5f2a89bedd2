#pragma once

#include "logbook/ILogbook.h"
#include "review/ReviewCredit.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The credits that need a look, for the review: the rows of the report beside the credit file,
// each with its record line, its link made by hand (see LinksFile) and up to ten nearest QSOs,
// found again in the logbook (the report keeps three). Where the logbook cannot be read, the
// report's nearest QSOs are shown and nothing can be linked.
class CreditReview
{
public:
    static constexpr std::size_t NearestShown = 10;

    // accountCall: the LoTW user name, as the reconciliation takes it for the station
    // callsign. Errors (a report or credit file that cannot be read) are raised.
    CreditReview(const QString& creditFile, const QString& logbookPath, const QString& accountCall,
                 std::unique_ptr<ILogbookEngine> engine = nullptr);
    ~CreditReview();

    const QString& ReportPath() const { return reportPath; }
    // False when there is no report: every credit matched at the last Verify or Write.
    bool HasReport() const { return hasReport; }
    // What the review should tell besides the credits (the logbook could not be read, the links
    // file is damaged, the report is older than the credit file); empty when all is well.
    const QString& Note() const { return note; }

    const std::vector<ReviewCredit>& Credits() const { return credits; }
    // Whether the last download replaced an older credit file, whose lines were kept: only then
    // do credits know whether they are new since (ReviewCredit::NewSinceLastDownload).
    bool HasPreviousDownload() const { return hasPreviousDownload; }

    // Link the credit to a QSO, or remove its link: the links file is written at once. Errors
    // (a QSO of another call, a damaged links file, a file that cannot be written) are raised
    // and change nothing.
    void Link(std::size_t credit, qint64 qsoNumber);
    void Unlink(std::size_t credit);
    // A marked QSO's row: have the next Write take its credit mark back, or no longer (see
    // UnmarksFile); the unmarks file is written at once. Errors (a credit now matches it, the
    // logbook could not be read, a damaged unmarks file) are raised and change nothing.
    void Unmark(std::size_t row);
    void UndoUnmark(std::size_t row);

    // When a link is made; the clock unless replaced.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

private:
    void ReadReport(const QString& creditFile, const QString& accountCall);
    void MarkNewCredits();

    QString creditFile;
    QString reportPath;
    bool hasReport = false;
    bool hasPreviousDownload = false;
    QString note;
    std::vector<ReviewCredit> credits;
    std::unique_ptr<ILogbookEngine> engine;
    // The logbook's rows, read once: the logbook itself is closed again at once, so that a
    // Write is never kept waiting by the review.
    std::vector<LogbookQso> qsos;
    bool logbookRead = false;
    QString logbookPath;
};
