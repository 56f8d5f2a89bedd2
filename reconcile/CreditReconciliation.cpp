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
#include "reconcile/MismatchReport.h"
#include "reconcile/NearestQsos.h"
#include "reconcile/QsoDifferences.h"

#include "adif/SafeFile.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <string>

namespace {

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
    ILogbook* logbook = nullptr;
    std::unique_ptr<NearestQsos> nearest;
    QString ownCall;
    MismatchReport rows;
    std::unique_ptr<HandLinks> links; // none with links left out
    int linked = 0;
};

CreditReconciliation::CreditReconciliation(IJobReport& report,
                                           std::unique_ptr<ILogbookEngine> engine)
    : AdifLines(std::make_unique<QByteArrayList>()), report(report),
      LogbookEngine(engine ? std::move(engine) : std::make_unique<JetLogbookEngine>())
{
}

CreditReconciliation::~CreditReconciliation() = default;

void CreditReconciliation::Finding(const QByteArray& what, const QByteArray& line, const TQsl& qsl,
                                   qsizetype number)
{
    report.Log(what + line);
    if (!writeReport)
        return;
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
    QByteArray finding = what.trimmed();
    if (finding.endsWith(':'))
        finding.chop(1);
    run->rows.AddCredit(FromAnsi(finding), credit, nearest);
}

bool CreditReconciliation::LinkedByHand(const QByteArray& line, const TQsl& qsl, qsizetype number,
                                        int first, bool CheckOnly)
{
    const HandLink* link = run->links->Find(line);
    if (!link)
        return false;
    if (first == 1) { // the exact match wins
        run->links->Drop(line);
        return false;
    }
    const std::optional<std::size_t> qso =
        run->links->LinkedQso(*link, qsl.Callsign, run->logbook->Qsos());
    if (!qso) {
        report.Log("wrn: The QSO linked by hand to this credit is not in the log:   " + line);
        return false;
    }
    Finding("lnk: QSO " + QByteArray::number(link->QsoNumber) + " chosen by hand: ", line, qsl,
            number);
    ++run->linked;
    if (!CheckOnly)
        run->logbook->SetConfirmedAt(
            qsl.PaperQsl ? StatusColumn::QslRcvd : StatusColumn::LotwQslRcvd, *qso);
    return true;
}

void CreditReconciliation::SaveDroppedLinks()
{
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
    report.Log("Details of " +
               Counted(run->rows.CreditRows(), "credit that needs", "credits that need") +
               " a look: " + ToAnsi(QDir::toNativeSeparators(path)));
}

std::unique_ptr<ILogbook> CreditReconciliation::OpenLogbook(const QString& path, bool CheckOnly)
{
    LogbookWait wait;
    wait.TimeoutMs = LogbookWait::DefaultSeconds * logbookWaitMsPerSecond;
    wait.Log = [this](const QString& text) { report.Log(ToAnsi(text)); };
    wait.Stop = [this] { return report.AbortRequested(); };
    try {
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
    for (qsizetype i = 1; i < lineCount; ++i) {
        if (report.AbortRequested()) {
            aborted = true;
            break;
        }
        const QByteArray& line = AdifLines->at(i);
        ++linesProcessed;
        ParseCreditLine(line, qsl);
        std::optional<std::pair<double, double>> window = TimeWindow(qsl);

        const int first =
            logbook->CountQsos(qsl.Callsign, qsl.Band, qsl.Mode, window->first, window->second);
        if (run->links && LinkedByHand(line, qsl, i + 1, first, CheckOnly)) {
            ++creditsMatched;
            continue;
        }
        const CreditMatch match = MatchCredit(
            first, [&] { return logbook->CountQsos(qsl.Callsign, qsl.Band, qsl.Mode); });
        switch (match.Outcome) {
        case CreditMatch::InWindow:
            ++creditsMatched;
            break;
        case CreditMatch::Ambiguous:
            Finding("ERR: " + QByteArray::number(first) + " QSO in log: ", line, qsl, i + 1);
            continue;
        case CreditMatch::NotInLog:
            Finding("ERR: Not in log:   ", line, qsl, i + 1);
            continue;
        case CreditMatch::WrongDateAmbiguous:
            Finding("ERR: Wrong date:   ", line, qsl, i + 1);
            continue;
        case CreditMatch::WrongDate:
            Finding("wrn: Wrong date:   ", line, qsl, i + 1);
            ++creditsMatched;
            ++warnings;
            window.reset(); // the one QSO of that call, band and mode is marked all the same
            break;
        }

        if (!CheckOnly)
            logbook->SetConfirmed(qsl.PaperQsl ? StatusColumn::QslRcvd : StatusColumn::LotwQslRcvd,
                                  qsl.Callsign, qsl.Band, qsl.Mode, window);
    }
}

void CreditReconciliation::LogBackup()
{
    if (const QString backup = run->logbook->BackupPath(); !backup.isEmpty())
        report.Log("Backup: " + ToAnsi(QDir::toNativeSeparators(backup)));
}

void CreditReconciliation::LogMarks()
{
    const MarkTally marks = run->logbook->Marks();
    if (marks.MarkedNow > 0)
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
    aborted = false;
    report.Begin();
    report.Log(CheckOnly ? "Comparing credit data to the DxKeeper database...\r\r"
                         : "Writing credit data to the DxKeeper database...\r\r");
    qint32 linesProcessed = 0;
    qint32 creditsMatched = 0;
    qint32 warnings = 0;

    LoadAdifLines(*AdifLines, creditFile);
    const bool noCreditRecord = HoldsNoCreditRecord(*AdifLines);

    const std::unique_ptr<ILogbook> logbook = OpenLogbook(logbookPath, CheckOnly);
    if (!logbook) {
        aborted = true;
        return;
    }
    // What opening did to the file (a cut-off Write undone) comes first; a backup made later is
    // of the repaired file.
    for (const QString& notice : logbook->Notices())
        report.Log(ToAnsi(notice));
    run = std::make_unique<RunState>();
    run->logbook = logbook.get();
    if (useLinks) {
        run->links = std::make_unique<HandLinks>(creditFile);
        if (!run->links->Warning().isEmpty())
            report.Log(run->links->Warning());
    }

    try {
        MatchCredits(CheckOnly, linesProcessed, creditsMatched, warnings);
    } catch (...) {
        // What was marked before the error stays marked (and is backed up first).
        try {
            logbook->Flush();
        } catch (...) {
            // The error that ended the run is the one to report.
        }
        LogBackup();
        if (!noCreditRecord)
            throw;
        try {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(e.what() + ('\n' + NoCreditRecord(creditFile)));
        }
    }
    logbook->Flush();
    SaveDroppedLinks();
    if (aborted) {
        LogBackup(); // of the marks made before the abort
        return;
    }
    LogUnreadableRows();
    if (run->links && run->links->Any())
        report.Log(Counted(run->linked, "credit was", "credits were") + " linked by hand.");
    if (!CheckOnly) {
        LogBackup();
        LogMarks();
    }

    report.Log(QByteArray("\r") + QByteArray::number(linesProcessed) + " ADIF lines processed, " +
               QByteArray::number(creditsMatched) +
               (CheckOnly ? " QSO's verified, " : " QSO's updated, ") +
               QByteArray::number(linesProcessed - creditsMatched) + " errors, " +
               QByteArray::number(warnings) + " warnings.");
    if (writeReport)
        WriteReport(creditFile);
    run.reset();
    if (noCreditRecord)
        throw std::runtime_error(NoCreditRecord(creditFile));
}
