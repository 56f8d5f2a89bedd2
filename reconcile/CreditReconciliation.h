#pragma once

#include "logbook/ILogbook.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <memory>
#include <optional>

class IJobReport;
struct TQsl;

// The reconciliation: looks every credit of the credit file up in the logbook and reports
// each one that is missing, matches more than one QSO or matches a QSO at another time, then a
// summary. Writing (checkOnly false) marks every matched QSO as confirmed, backing the logbook up
// before it changes the file, and tells how many QSOs it marked now and how many were confirmed
// already; while another Write of this program has the logbook, a run waits for it. An abort
// the report asks for stops it between two credits (or that wait), without the summary.
class CreditReconciliation
{
public:
    // engine: the Jet engine unless another is handed in.
    explicit CreditReconciliation(IJobReport& report,
                                  std::unique_ptr<ILogbookEngine> engine = nullptr);
    ~CreditReconciliation();

    // Errors (a credit file or logbook that cannot be read, a bad credit line) are raised. A
    // credit file without any ADIF record (see HoldsNoCreditRecord) raises an error naming it
    // once the run has ended, after its summary, or as a second line of the error that ended it.
    void ReconcileLogbook(const QString& creditFile, const QString& logbookPath, bool CheckOnly);

    // Whether a run writes the report of the credits that need a look (see MismatchReport);
    // on by default.
    void SetWriteReport(bool write) { writeReport = write; }
    // The LoTW account's call: the report names a QSO's station callsign that differs from it.
    // Without it, the report names a station callsign that differs from the one most QSOs of
    // the logbook carry.
    void SetAccountCall(const QString& call) { accountCall = call; }
    // Whether a run takes the credits linked by hand from the links file (see LinksFile); on
    // by default. Without links every line is as if the file did not exist.
    void SetUseLinks(bool use) { useLinks = use; }
    // Whether a run also looks for the QSOs the logbook marks as credited that no credit
    // matches (see MarkedQsoCheck); on by default. Off, a run is as before that look came in:
    // for the benchmark of its cost, and for the tests of the other findings.
    void SetCheckMarkedQsos(bool check) { checkMarkedQsos = check; }

    // How long a second of the wait for another Write on the logbook lasts (the settings'
    // LogbookWaitMsPerSecond).
    void SetLogbookWaitMsPerSecond(int milliseconds) { logbookWaitMsPerSecond = milliseconds; }

    // True when the last run stopped on an abort request.
    bool Aborted() const { return aborted; }

    std::unique_ptr<QByteArrayList> AdifLines;

private:
    struct RunState;

    // One credit that did not match as it should, with the credit line and its number.
    void Finding(const QByteArray& what, const QByteArray& line, const TQsl& qsl, qsizetype number);
    // A credit linked by hand whose first count is not 1, and whose QSO the logbook still has:
    // logged and (Write) marked. An exact match drops the link; a link to a QSO not in the log
    // is warned about and the credit goes on as without it.
    bool LinkedByHand(const QByteArray& line, const TQsl& qsl, qsizetype number, int first,
                      bool CheckOnly);
    // Steps through the credit lines, counting as it goes; stops at an abort request.
    void MatchCredits(bool CheckOnly, qint32& linesProcessed, qint32& creditsMatched,
                      qint32& warnings);
    // Write: where the backup went, once one was made.
    void LogBackup();
    // Write: how many QSOs were marked now and how many were confirmed already.
    void LogMarks();
    void SaveDroppedLinks();
    // A credit at that line of the file matched the QSO at position (none: it matched none).
    void Backs(qsizetype line, std::optional<std::size_t> position, bool paper);
    // Write: takes back the credit marks of the QSOs in the unmarks file (see UnmarksFile)
    // that no credit matches, and says so for each; what is done leaves the file after Flush.
    void UnmarkQsos();
    void SaveUnmarksDone();
    // The QSOs marked as credited that no credit matches (see MarkedQsoCheck), into the report;
    // then (after the report's line) the count, or why they were not looked for.
    void CheckMarkedQsos();
    void LogMarkedQsos();
    // Logs the rows that could not be read, then (after the summary) writes the report.
    void LogUnreadableRows();
    void WriteReport(const QString& creditFile);
    // The logbook, once no other Write has it; nullptr when an abort ended the wait.
    std::unique_ptr<ILogbook> OpenLogbook(const QString& path, bool CheckOnly);

    IJobReport& report;
    bool writeReport = true;
    bool useLinks = true;
    bool checkMarkedQsos = true;
    QString accountCall;
    std::unique_ptr<RunState> run;
    std::unique_ptr<ILogbookEngine> LogbookEngine;
    int logbookWaitMsPerSecond = LogbookWait::MsPerSecond;
    bool aborted = false;
};
