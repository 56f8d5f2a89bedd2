#include "reconcile/CreditReconciliation.h"

#include "adif/AdifFile.h"
#include "adif/CodePage.h"
#include "adif/CreditLineReader.h"
#include "adif/TQsl.h"
#include "jobreport/IJobReport.h"
#include "logbook/ILogbook.h"
#include "logbook/JetLogbookEngine.h"

#include <QDir>

#include <cmath>

namespace {

constexpr double MsPerDay = 86400000.0;

// Takes a date-time to the nearest millisecond, then drops the milliseconds.
double WholeSeconds(double dateTime)
{
    const qint64 ms = std::llround(dateTime * MsPerDay);
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return static_cast<double>(seconds * 1000) / MsPerDay;
}

std::pair<double, double> TimeWindow(const TQsl& qsl)
{
    if (qsl.PaperQsl)
        return {WholeSeconds(qsl.QsoDateTime), WholeSeconds(qsl.QsoDateTime + 1.0)};
    return {WholeSeconds(qsl.QsoDateTime - 1.0 / 1440), WholeSeconds(qsl.QsoDateTime + 1.0 / 1440)};
}

} // namespace

CreditReconciliation::CreditReconciliation(IJobReport& report,
                                           std::unique_ptr<ILogbookEngine> engine)
    : AdifLines(std::make_unique<QByteArrayList>()), report(report),
      LogbookEngine(engine ? std::move(engine) : std::make_unique<JetLogbookEngine>())
{
}

CreditReconciliation::~CreditReconciliation() = default;

void CreditReconciliation::Finding(const QByteArray& what, const QByteArray& line)
{
    report.Log(what + line);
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

    const std::unique_ptr<ILogbook> logbook = LogbookEngine->OpenDatabase(logbookPath, !CheckOnly);
    // What opening did to the file (a cut-off Write undone) comes before the backup, which is
    // of the repaired file.
    for (const QString& notice : logbook->Notices())
        report.Log(ToAnsi(notice));
    if (!CheckOnly)
        report.Log("Backup: " + ToAnsi(QDir::toNativeSeparators(logbook->BackupPath())));

    TQsl qsl;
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
        if (first == 1) {
            ++creditsMatched;
        } else if (first >= 2) {
            Finding("ERR: " + QByteArray::number(first) + " QSO in log: ", line);
            continue;
        } else {
            const int second = logbook->CountQsos(qsl.Callsign, qsl.Band, qsl.Mode);
            if (second == 0) {
                Finding("ERR: Not in log:   ", line);
                continue;
            }
            if (second >= 2) {
                Finding("ERR: Wrong date:   ", line);
                continue;
            }
            Finding("wrn: Wrong date:   ", line);
            ++creditsMatched;
            ++warnings;
            window.reset(); // the one QSO of that call, band and mode is marked all the same
        }

        if (!CheckOnly)
            logbook->SetConfirmed(qsl.PaperQsl ? StatusColumn::QslRcvd : StatusColumn::LotwQslRcvd,
                                  qsl.Callsign, qsl.Band, qsl.Mode, window);
    }
    logbook->Flush();
    if (aborted)
        return;

    report.Log(QByteArray("\r") + QByteArray::number(linesProcessed) + " ADIF lines processed, " +
               QByteArray::number(creditsMatched) +
               (CheckOnly ? " QSO's verified, " : " QSO's updated, ") +
               QByteArray::number(linesProcessed - creditsMatched) + " errors, " +
               QByteArray::number(warnings) + " warnings.");
}
