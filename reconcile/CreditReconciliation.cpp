/*
 * Runs one reconciliation of a credit file against a logbook: loads the credit lines, opens the
 * logbook (waiting for another Write), matches each credit line and, when writing, marks the
 * matched QSO as confirmed. A RunState made once the logbook is open and reset at the end holds
 * what the helpers share: the logbook, the report rows, the hand links, the marked-QSO check and
 * each credit line with the QSO it matched. After matching, the order is unmarks (Write only),
 * Flush, saving the dropped links and done unmarks, then unreadable rows, the marked-QSO check,
 * backup and mark tallies, the summary, the report file and the marked-QSO count. An abort skips
 * everything after the saves; an exception flushes and logs the backup before it goes on.
 */
#include "reconcile/CreditReconciliation.h"

#include "adif/AdifFile.h"
#include "adif/CodePage.h"
#include "adif/CreditLineReader.h"
#include "adif/TQsl.h"
#include "jobreport/CountedText.h"
#include "jobreport/IJobReport.h"
#include "logbook/ILogbook.h"
#include "logbook/JetLogbookEngine.h"
#include "logbook/LogbookLock.h"
#include "reconcile/CreditMatch.h"
#include "reconcile/CreditWindow.h"
#include "reconcile/HandLinks.h"
#include "reconcile/MarkedQsoCheck.h"
#include "reconcile/MismatchReport.h"
#include "reconcile/NearestCredits.h"
#include "reconcile/NearestQsos.h"
#include "reconcile/QsoDifferences.h"
#include "reconcile/UnmarksFile.h"

#include "adif/IncompleteDownload.h"
#include "adif/PreviousCreditFile.h"
#include "adif/SafeFile.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <string>

namespace {

// How many nearest QSOs each finding lists in the report.
constexpr std::size_t NearestShown = 3;

// Said after all else when the credit file holds no ADIF record: likely another file was given.
std::string NoCreditRecord(const QString& creditFile)
{
    return QStringLiteral("No credit record in %1: is it the credit file that Download writes?")
        .arg(QDir::toNativeSeparators(creditFile))
        .toStdString();
}

} // namespace

// What one run keeps for its report: the logbook, the search built on the first finding, and
// the rows.
struct CreditReconciliation::RunState
{
    // Borrowed from the unique_ptr that ReconcileLogbook holds; valid only while the run lasts.
    ILogbook* logbook = nullptr;
    // Built by the first Finding, so a run without findings never builds the search.
    std::unique_ptr<NearestQsos> nearest;
    QString ownCall;
    MismatchReport rows;
    QString creditFile;
    std::unique_ptr<HandLinks> links; // none with links left out
    // Credits matched through a hand link, for the line after the matching.
    int linked = 0;
    // The QSOs the credits match; whether the marked ones no credit backs are looked for (not
    // in the credit file of an incomplete download).
    std::unique_ptr<MarkedQsoCheck> marked;
    // False when the option is off or the previous download of this credit file did not read every
    // page.
    bool checkMarked = true;
    // Every credit line with the QSO it matched, for the nearest credits of a marked QSO.
    struct Matched
    {
        // The 1-based line number (i + 1 in MatchCredits), so its text is AdifLines->at(Line - 1).
        qsizetype Line;
        // None when the credit matched no QSO.
        std::optional<std::size_t> Position;
    };
    std::vector<Matched> credits;
    // QSO numbers whose unmarks entry was dealt with; SaveUnmarksDone removes them from the file.
    QList<qint64> unmarksDone; // leave the unmarks file once written
};

// AdifLines starts empty; a null engine is replaced by a JetLogbookEngine.
CreditReconciliation::CreditReconciliation(IJobReport& report,
                                           std::unique_ptr<ILogbookEngine> engine)
    : AdifLines(std::make_unique<QByteArrayList>()), report(report),
      LogbookEngine(engine ? std::move(engine) : std::make_unique<JetLogbookEngine>())
{
}

CreditReconciliation::~CreditReconciliation() = default;

// Always logs the finding; only with writeReport does it add a report row with the nearest QSOs
// and how each differs.
void CreditReconciliation::Finding(const QByteArray& what, const QByteArray& line, const TQsl& qsl,
                                   qsizetype number)
{
    report.Log(what + line);
    if (!writeReport)
        return;
    // The own call is fixed once per run: the trimmed account call, else the station callsign most
    // QSOs carry, when the logbook has that column.
    if (!run->nearest) {
        run->nearest = std::make_unique<NearestQsos>(run->logbook->Qsos());
        run->ownCall = accountCall.trimmed();
        if (run->ownCall.isEmpty() && run->logbook->HasStationCallsign())
            run->ownCall = run->nearest->CommonStationCallsign();
    }
    const CreditFacts credit = FactsOf(qsl, number);
    std::vector<std::pair<const LogbookQso*, QStringList>> nearest;
    for (const std::size_t position : run->nearest->Find(credit, NearestShown)) {
        const LogbookQso& qso = run->logbook->Qsos()[position];
        nearest.emplace_back(&qso, QsoDifferences(credit, qso, run->ownCall));
    }
    // Keeps the finding's tag for the report: "ERR: Not in log:   " becomes "ERR: Not in log".
    QByteArray finding = what.trimmed();
    if (finding.endsWith(':'))
        finding.chop(1);
    run->rows.AddCredit(FromAnsi(finding), credit, nearest);
}

// The link is looked up by the credit line's whole text; returning false hands the credit to the
// normal match.
bool CreditReconciliation::LinkedByHand(const QByteArray& line, const TQsl& qsl, qsizetype number,
                                        int first, bool CheckOnly)
{
    const HandLink* link = run->links->Find(line);
    if (!link)
        return false;
    // A link made for a credit that now matches exactly one QSO in its window is dropped, so
    // SaveDroppedLinks takes it out of the links file.
    if (first == 1) { // the exact match wins
        run->links->Drop(line);
        return false;
    }
    // Resolves the link's QSO number against the logbook, checked with the credit's callsign.
    const std::optional<std::size_t> qso =
        run->links->LinkedQso(*link, qsl.Callsign, run->logbook->Qsos());
    if (!qso) {
        report.Log("wrn: The QSO linked by hand to this credit is not in the log:   " + line);
        return false;
    }
    Finding("lnk: QSO " + QByteArray::number(link->QsoNumber) + " chosen by hand: ", line, qsl,
            number);
    ++run->linked;
    // Recorded as a match first, so the marked-QSO check sees this QSO as backed even in a
    // check-only run.
    Backs(number, *qso, qsl.PaperQsl);
    if (!CheckOnly)
        run->logbook->SetConfirmedAt(
            qsl.PaperQsl ? StatusColumn::QslRcvd : StatusColumn::LotwQslRcvd, *qso);
    return true;
}

// Every credit line is recorded, matched or not, for the nearest credits of a marked QSO; only a
// matched one tells the marked check which QSO and column it backs.
void CreditReconciliation::Backs(qsizetype line, std::optional<std::size_t> position,
                                 bool paper)
{
    run->credits.push_back({line, position});
    if (position)
        run->marked->Back(*position, paper);
}

void CreditReconciliation::UnmarkQsos()
{
    // Read failure logs a warning and unmarks nothing; entries stay in the file.
    UnmarksFile file(UnmarksFile::PathFor(run->creditFile));
    try {
        file = UnmarksFile::Read(UnmarksFile::PathFor(run->creditFile));
    } catch (const std::exception& e) {
        report.Log("wrn: No QSO is unmarked: " + ToAnsi(QString::fromUtf8(e.what())));
        return;
    }
    const std::vector<LogbookQso>& qsos = run->logbook->Qsos();
    for (const Unmark& unmark : file.Unmarks()) {
        const QByteArray number = QByteArray::number(unmark.QsoNumber);
        const std::optional<std::size_t> position = QsoPosition(qsos, unmark.QsoNumber);
        if (!position) {
            report.Log("wrn: The log has no QSO " + number + " to unmark; it stays in the "
                       "unmarks file.");
            continue;
        }
        const LogbookQso& qso = qsos[*position];
        // Which of the QSO's marks no credit of this file backs.
        const MarkedQsoCheck::Marked marked = run->marked->Look(*position);
        // Counted as done even when nothing is taken back, so the entry leaves the file; only a
        // QSO number not in the log keeps its entry.
        run->unmarksDone << unmark.QsoNumber;
        // Nothing unbacked: if marks remain, a credit backs them, so the QSO is warned about and
        // left marked.
        if (!marked.Card && !marked.Lotw) {
            if (!MarkedQsoCheck::MarkedColumns(qso).isEmpty())
                report.Log("wrn: QSO " + number +
                           " is not unmarked: a credit of the file matches it.");
            continue; // otherwise marked no more: nothing to take back
        }
        const QByteArray columns = marked.Card && marked.Lotw ? "card and LoTW"
                                   : marked.Card              ? "card"
                                                              : "LoTW";
        if (marked.Card)
            run->logbook->UnmarkAt(StatusColumn::QslRcvd, *position);
        if (marked.Lotw)
            run->logbook->UnmarkAt(StatusColumn::LotwQslRcvd, *position);
        report.Log("unm: QSO " + number + " set back from V to Y (" + columns +
                   "): " + ToAnsi(MarkedQsoCheck::Words(qso)));
    }
}

void CreditReconciliation::SaveUnmarksDone()
{
    if (run->unmarksDone.isEmpty())
        return;
    try {
        // Read again, so that an unmark asked for meanwhile stays.
        UnmarksFile now = UnmarksFile::Read(UnmarksFile::PathFor(run->creditFile));
        bool changed = false;
        // Remove comes before the ||, so it runs for every number even after one has already
        // changed the file.
        for (const qint64 number : run->unmarksDone)
            changed = now.Remove(number) || changed;
        // Saves only when at least one entry was removed; a failure to read or save is just warned
        // about.
        if (changed)
            now.Save();
    } catch (const std::exception& e) {
        report.Log("wrn: The unmarks file could not be written: " +
                   ToAnsi(QString::fromUtf8(e.what())));
    }
}

void CreditReconciliation::CheckMarkedQsos()
{
    MarkedQsoCheck& check = *run->marked;
    // Runs even without writeReport, since LogMarkedQsos counts its findings afterwards.
    check.Run();
    if (!writeReport || check.Findings().empty())
        return;
    std::vector<MatchedCredit> credits;
    credits.reserve(run->credits.size());
    const std::vector<LogbookQso>& qsos = run->logbook->Qsos();
    TQsl qsl;
    for (const RunState::Matched& credit : run->credits) {
        // The stored line number is 1-based; the one TQsl is parsed again for each recorded
        // credit.
        ParseCreditLine(AdifLines->at(credit.Line - 1), qsl);
        MatchedCredit matched;
        matched.Facts = FactsOf(qsl, credit.Line);
        matched.Matched = credit.Position.has_value();
        if (credit.Position)
            matched.QsoNumber = qsos[*credit.Position].Number;
        credits.push_back(std::move(matched));
    }
    const NearestCredits nearest(std::move(credits));
    // For each marked QSO with no backing credit, up to MismatchReport::NearestShown nearest
    // credits go into its report row.
    for (const MarkedQsoCheck::Marked& marked : check.Findings()) {
        std::vector<const MatchedCredit*> shown;
        for (const std::size_t at :
             nearest.Find(qsos[marked.Position], MismatchReport::NearestShown))
            shown.push_back(&nearest.Credits()[at]);
        run->rows.AddMarked(MarkedQsoCheck::Text(marked.What), qsos[marked.Position], shown);
    }
}

void CreditReconciliation::LogMarkedQsos()
{
    if (!checkMarkedQsos)
        return;
    // An incomplete previous download means the credit file may lack credits, so a missing credit
    // proves nothing.
    if (!run->checkMarked) {
        report.Log("Not checked which marked QSOs lack a credit: the last download could not "
                   "read every page.");
        return;
    }
    const qsizetype found = qsizetype(run->marked->Findings().size());
    if (found == 0)
        return;
    // Wording follows found: one QSO takes the singular and "it", more take the plural and "them".
    QByteArray line = Counted(found, "QSO is", "QSOs are") +
                      " marked as credited in the logbook, but no credit of the file matches " +
                      (found == 1 ? "it" : "them");
    // QSOs under other own calls are not looked at; their count is added when there are any.
    if (const int others = run->marked->OtherCalls(); others > 0)
        line += "; " + Counted(others, "QSO", "QSOs") + " of other own calls not checked";
    report.Log(line + '.');
}

void CreditReconciliation::SaveDroppedLinks()
{
    // Nothing to save when links were left out; a write failure is only warned about.
    if (!run->links)
        return;
    try {
        run->links->SaveDropped();
    } catch (const std::exception& e) {
        report.Log("wrn: The links file could not be written: " +
                   ToAnsi(QString::fromUtf8(e.what())));
    }
}

void CreditReconciliation::LogUnreadableRows()
{
    const std::vector<JetRowAddress> unreadable = run->logbook->UnreadableRows();
    if (unreadable.empty())
        return;
    // One warning with the count, then a report row for each unreadable row.
    report.Log("wrn: " + Counted(qsizetype(unreadable.size()),
                                 "QSO of the logbook could not be read and was not compared.",
                                 "QSOs of the logbook could not be read and were not compared."));
    for (const JetRowAddress& row : unreadable)
        run->rows.AddUnreadable(row);
}

void CreditReconciliation::WriteReport(const QString& creditFile)
{
    const QString path = MismatchReport::PathFor(creditFile);
    try {
        // With no rows an old report is removed so it does not outlast the problems it listed; a
        // missing file is fine.
        if (run->rows.IsEmpty()) {
            if (QFile::exists(path) && !QFile::remove(path))
                throw std::runtime_error(
                    QStringLiteral("Cannot remove file %1").arg(path).toStdString());
            return;
        }
        ReplaceFileContents(path, run->rows.Csv());
    } catch (const std::exception& e) {
        report.Log("wrn: The report of the credits that need a look could not be written: " +
                   ToAnsi(QString::fromUtf8(e.what())));
        return;
    }
    // Credits are named when there are any or when no marked QSO is; for example 0 credits and 2
    // marked QSOs name only the marked QSOs, and a total of 1 takes "that needs".
    const int credits = run->rows.CreditRows(), marked = run->rows.MarkedRows();
    QByteArray what;
    if (credits > 0 || marked == 0)
        what = Counted(credits, "credit", "credits");
    if (marked > 0)
        what += (what.isEmpty() ? "" : " and ") + Counted(marked, "marked QSO", "marked QSOs");
    report.Log("Details of " + what + (credits + marked == 1 ? " that needs" : " that need") +
               " a look: " + ToAnsi(QDir::toNativeSeparators(path)));
}

std::unique_ptr<ILogbook> CreditReconciliation::OpenLogbook(const QString& path, bool CheckOnly)
{
    LogbookWait wait;
    // The wait's length is DefaultSeconds times the set milliseconds per second.
    wait.TimeoutMs = LogbookWait::DefaultSeconds * logbookWaitMsPerSecond;
    wait.Log = [this](const QString& text) { report.Log(ToAnsi(text)); };
    wait.Stop = [this] { return report.AbortRequested(); };
    try {
        // Opened for writing only when not CheckOnly; the wait logs through the report and ends on
        // an abort request, which turns Stopped into nullptr.
        return LogbookEngine->OpenDatabase(path, !CheckOnly, wait);
    } catch (const LogbookLock::Stopped&) {
        return nullptr;
    }
}

void CreditReconciliation::MatchCredits(bool CheckOnly, qint32& linesProcessed,
                                        qint32& creditsMatched, qint32& warnings)
{
    TQsl qsl;
    ILogbook* logbook = run->logbook;
    const qsizetype lineCount = AdifLines->size();
    // Index 0 is skipped, so the credits start at the file's second line; i + 1 is the line number
    // handed on.
    for (qsizetype i = 1; i < lineCount; ++i) {
        // Checked before each credit, so an abort stops between two credits with earlier marks
        // kept.
        if (report.AbortRequested()) {
            aborted = true;
            break;
        }
        const QByteArray& line = AdifLines->at(i);
        ++linesProcessed;
        ParseCreditLine(line, qsl);
        const std::pair<double, double> window = TimeWindow(qsl);

        // The QSOs counted, kept: the one a match finds is the one the credit backs and marks.
        std::vector<std::size_t> found =
            logbook->FindQsos(qsl.Callsign, qsl.Band, qsl.Mode, window);
        const int first = int(found.size());
        // Hand links are tried before the outcome, with the window count; a hand-linked credit
        // counts as matched.
        if (run->links && LinkedByHand(line, qsl, i + 1, first, CheckOnly)) {
            ++creditsMatched;
            continue;
        }
        // The lambda replaces found with the count without the window, so after WrongDate
        // found.front() is the one QSO outside the window.
        const CreditMatch match = MatchCredit(first, [&] {
            found = logbook->FindQsos(qsl.Callsign, qsl.Band, qsl.Mode, std::nullopt);
            return int(found.size());
        });
        switch (match.Outcome) {
        case CreditMatch::InWindow:
            ++creditsMatched;
            break;
        // Unmatched outcomes are recorded without a QSO and skip marking; they end up among the
        // summary's errors as lines not matched.
        case CreditMatch::Ambiguous:
            Finding("ERR: " + QByteArray::number(first) + " QSO in log: ", line, qsl, i + 1);
            Backs(i + 1, std::nullopt, qsl.PaperQsl);
            continue;
        case CreditMatch::NotInLog:
            Finding("ERR: Not in log:   ", line, qsl, i + 1);
            Backs(i + 1, std::nullopt, qsl.PaperQsl);
            continue;
        case CreditMatch::WrongDateAmbiguous:
            Finding("ERR: Wrong date:   ", line, qsl, i + 1);
            Backs(i + 1, std::nullopt, qsl.PaperQsl);
            continue;
        // Counted both as a match and as a warning.
        case CreditMatch::WrongDate:
            Finding("wrn: Wrong date:   ", line, qsl, i + 1);
            ++creditsMatched;
            ++warnings;
            break; // the one QSO of that call, band and mode is marked all the same
        }
        // Both InWindow and WrongDate leave exactly one element in found.
        Backs(i + 1, found.front(), qsl.PaperQsl); // a match found exactly one

        // Only Write marks: a paper credit the card column, a LoTW credit the LoTW column.
        if (!CheckOnly)
            logbook->SetConfirmedAt(
                qsl.PaperQsl ? StatusColumn::QslRcvd : StatusColumn::LotwQslRcvd, found.front());
    }
}

void CreditReconciliation::LogBackup()
{
    // An empty path means no backup was made.
    if (const QString backup = run->logbook->BackupPath(); !backup.isEmpty())
        report.Log("Backup: " + ToAnsi(QDir::toNativeSeparators(backup)));
}

void CreditReconciliation::LogMarks()
{
    const MarkTally marks = run->logbook->Marks();
    // The wording is chosen by which tallies are nonzero; when nothing was marked or unmarked, the
    // logbook is said to be unchanged.
    if (marks.Unmarked > 0)
        report.Log(Counted(marks.MarkedNow, "QSO was", "QSOs were") + " marked now; " +
                   Counted(marks.ConfirmedAlready, "was", "were") + " confirmed already; " +
                   Counted(marks.Unmarked, "was", "were") + " unmarked.");
    else if (marks.MarkedNow > 0)
        report.Log(Counted(marks.MarkedNow, "QSO was", "QSOs were") + " marked now; " +
                   Counted(marks.ConfirmedAlready, "was", "were") + " confirmed already.");
    else if (marks.ConfirmedAlready == 1)
        report.Log("The matched QSO was confirmed already; the logbook was left as it was.");
    else if (marks.ConfirmedAlready > 1)
        report.Log("All " + QByteArray::number(marks.ConfirmedAlready) +
                   " matched QSOs were confirmed already; the logbook was left as it was.");
    else
        report.Log("No credit matched a QSO; the logbook was left as it was.");
}

void CreditReconciliation::ReconcileLogbook(const QString& creditFile, const QString& logbookPath,
                                            bool CheckOnly)
{
    // Reset per run, so Aborted reports only the last run.
    aborted = false;
    report.Begin();
    report.Log(CheckOnly ? "Comparing credit data to the DxKeeper database...\r\r"
                         : "Writing credit data to the DxKeeper database...\r\r");
    qint32 linesProcessed = 0;
    qint32 creditsMatched = 0;
    qint32 warnings = 0;

    LoadAdifLines(*AdifLines, creditFile);
    // Found before the logbook opens, but raised only once the run has ended, after its summary or
    // as a second line of another error.
    const bool noCreditRecord = HoldsNoCreditRecord(*AdifLines);

    const std::unique_ptr<ILogbook> logbook = OpenLogbook(logbookPath, CheckOnly);
    // Null only when an abort ended the wait: no summary, no RunState.
    if (!logbook) {
        aborted = true;
        return;
    }
    // What opening did to the file (a cut-off Write undone) comes first; a backup made later is
    // of the repaired file.
    for (const QString& notice : logbook->Notices())
        report.Log(ToAnsi(notice));
    // The RunState exists only after the logbook opened; the helpers all reach it through run.
    run = std::make_unique<RunState>();
    run->logbook = logbook.get();
    run->creditFile = creditFile;
    run->marked = std::make_unique<MarkedQsoCheck>(logbook->Qsos());
    run->checkMarked = checkMarkedQsos && !IncompleteDownload::Wrote(
                                              PreviousCreditFile::PathFor(creditFile), creditFile);
    if (useLinks) {
        run->links = std::make_unique<HandLinks>(creditFile);
        if (!run->links->Warning().isEmpty())
            report.Log(run->links->Warning());
    }

    try {
        MatchCredits(CheckOnly, linesProcessed, creditsMatched, warnings);
        // Unmarks are taken only in a Write that matched every credit.
        if (!CheckOnly && !aborted)
            UnmarkQsos();
    } catch (...) {
        // What was marked before the error stays marked (and is backed up first).
        try {
            logbook->Flush();
        } catch (...) {
            // The error that ended the run is the one to report.
        }
        LogBackup();
        // With credit records, the error goes on unchanged.
        if (!noCreditRecord)
            throw;
        // Rethrown here to reach its text; an exception not derived from std::exception passes on
        // unchanged, without the second line.
        try {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(e.what() + ('\n' + NoCreditRecord(creditFile)));
        }
    }
    // Flush comes before the links and unmarks files are saved, so those files change only after
    // the logbook holds the marks.
    logbook->Flush();
    SaveDroppedLinks();
    SaveUnmarksDone();
    // The backup is still logged, but the report, checks and summary are skipped.
    if (aborted) {
        LogBackup(); // of the marks made before the abort
        return;
    }
    LogUnreadableRows();
    if (run->checkMarked)
        CheckMarkedQsos();
    if (run->links && run->links->Any())
        report.Log(Counted(run->linked, "credit was", "credits were") + " linked by hand.");
    if (!CheckOnly) {
        LogBackup();
        LogMarks();
    }

    // Errors are the lines processed minus the credits matched, so hand-linked and wrong-date
    // matches do not count as errors.
    report.Log(QByteArray("\r") + QByteArray::number(linesProcessed) + " ADIF lines processed, " +
               QByteArray::number(creditsMatched) +
               (CheckOnly ? " QSO's verified, " : " QSO's updated, ") +
               QByteArray::number(linesProcessed - creditsMatched) + " errors, " +
               QByteArray::number(warnings) + " warnings.");
    if (writeReport)
        WriteReport(creditFile);
    LogMarkedQsos();
    // The RunState ends here; the no-record error comes after the full summary.
    run.reset();
    if (noCreditRecord)
        throw std::runtime_error(NoCreditRecord(creditFile));
}
