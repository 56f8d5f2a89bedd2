#pragma once

#include "logbook/ILogbook.h"
#include "logbook/LogbookWait.h"
#include "plan/PlanSuggestion.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <memory>
#include <vector>

class IJobReport;

// The plan of what to submit: the confirmed QSOs of the logbook (LoTW or card received, "Y")
// that no credit of the credit file matches, by Verify's rules and the links made by hand, and
// that would fill a slot of a DXCC award no credit fills yet. One suggestion a slot: a LoTW
// confirmation before a card, then the earliest QSO; the next ones are its alternatives. The
// logbook is read read-only and the credit file only read; the plan goes to the log, grouped by
// award, and to "<credit file>-to-submit.csv".
class SubmitPlan
{
public:
    explicit SubmitPlan(IJobReport& report, std::unique_ptr<ILogbookEngine> engine = nullptr);
    ~SubmitPlan();

    static QString PathFor(const QString& creditFile);

    // Whether the credits linked by hand count (see LinksFile); on by default.
    void SetUseLinks(bool use) { useLinks = use; }
    // How long opening the logbook waits for a Write of another run; 0: not at all.
    void SetLogbookWaitMs(int milliseconds) { waitMs = milliseconds; }

    // Errors (a credit file or logbook that cannot be read, the plan file that cannot be
    // written) are raised; a credit line that cannot be read is logged and left out.
    void PlanSubmissions(const QString& creditFile, const QString& logbookPath);

    bool Aborted() const { return aborted; }
    const std::vector<PlanSuggestion>& Suggestions() const { return suggestions; }
    // The distinct QSOs chosen.
    int ChosenQsos() const { return chosenQsos; }
    // The last line of the log: the summary, or that there is nothing to submit.
    const QByteArray& Summary() const { return summary; }
    const QString& CsvPath() const { return csvPath; }

    // The plan as CSV (RFC 4180, a header row, UTF-8).
    QByteArray Csv() const;

private:
    struct Run;

    // Marks the QSOs the credits match and the slots the credits fill.
    void ReadCredits(Run& run, const QByteArrayList& lines, const QString& creditFile);
    void Suggest(Run& run);
    void LogPlan();

    IJobReport& report;
    std::unique_ptr<ILogbookEngine> engine;
    bool useLinks = true;
    int waitMs = LogbookWait::DefaultSeconds * LogbookWait::MsPerSecond;
    bool aborted = false;
    std::vector<PlanSuggestion> suggestions;
    int chosenQsos = 0;
    QByteArray summary;
    QString csvPath;
};
