/*
 * Runs CreditReconciliation against a fresh copy of the small fixture logbook in each test. Each
 * test checks three things: the error text RunReconciliation returns, the lines the
 * RecordingReport collected, and the cells LogbookExport reads before and after. init builds the
 * directory, logbook copy, report and job in that order, because the job is built on the report;
 * cleanup destroys the job before the report. Most tests write credits.adi, run Verify (checkOnly
 * true) and then Write, and compare exported cells. The ReconcileWrite registration lets
 * JournalTest::RunCut start the same Write by the name reconcile-write, so a run can be cut off
 * after a chosen number of file changes.
 */
#include "../logbook/JournalTestSupport.h"
#include "LogbookExport.h"
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "reconcile/CreditReconciliation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Column that LoTW credits mark; the findings rows name it as the cell that must turn to V.
const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");
// Column that paper credits mark; in these rows they are the credits written with the last Credit
// argument true.
const QString Paper = QStringLiteral("QSL_Rcvd");

} // namespace

// "Verify" and "Write" of the reconciliation job, on copies of the small fixture logbook; every
// write is checked with mdb-export.
class TestReconcile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Collects every line the job reports; cleanup resets the job first and then this.
    std::unique_ptr<RecordingReport> report;
    // One job per test; several tests run it twice (Verify then Write, or Write twice) and check
    // what each run reports.
    std::unique_ptr<CreditReconciliation> job;
    // credits.adi inside the temporary directory; WriteCredits rewrites it before a run.
    QString creditFile;
    // Path of this test's copy of the fixture; emptyFiles points it at a missing file.
    QString logbook;

    // Joins the lines with CRLF and appends tail only when there is at least one line, so an empty
    // list gives an empty file; blankLastLine passes a double CRLF so that a blank line follows
    // the last record.
    void WriteCredits(const QByteArrayList& lines, const QByteArray& tail = "\r\n")
    {
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join("\r\n") + (lines.isEmpty() ? QByteArray() : tail));
    }

    // Returns the error text of the run, empty when it ends without error; checkOnly true is
    // Verify, false is Write.
    QString Run(bool checkOnly) { return RunReconciliation(*job, creditFile, logbook, checkOnly); }

    // The tests expect this to hold the ERR and wrn lines plus the closing blank line and summary,
    // but not the heading or the Backup line.
    QStringList Findings() const { return FindingLines(report->Lines()); }

private slots:
    // Runs before every test function and every data row, so each starts from an untouched copy of
    // the fixture.
    void init()
    {
        // Replacing the previous QTemporaryDir deletes it, and with it the earlier logbook copy
        // and backups.
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        report = std::make_unique<RecordingReport>();
        // The job is built on the report made just before it.
        job = std::make_unique<CreditReconciliation>(*report);
        job->SetCheckMarkedQsos(false); // tst_markedqsos has the marked QSOs no credit backs
        job->SetWriteReport(false); // tst_mismatchreport has the report and its log line
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
    }

    // The job goes before the report it was built on.
    void cleanup()
    {
        job.reset();
        report.reset();
    }

    // Three credit files with no record the job processes: a header only, no bytes at all, and a
    // record with no <EOH> line before it.
    void emptyFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("noRecord"); // an error after the summary asks for the right file
        QTest::newRow("header only") << QByteArray("<EOH>\r\n") << false;
        QTest::newRow("empty file") << QByteArray() << true;
        // Without an <EOH> line the one record is not counted, yet the run returns no error,
        // unlike the empty file.
        QTest::newRow("line 0 never read")
            << Credit("K9ZZZ", "20230101", "", "20m", "SSB", false) + "\r\n"
            << false;
    }

    void emptyFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, noRecord);
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Only the fully empty file gives the error about the wrong file, with the path in native
        // separators; the other two rows return an empty string.
        QCOMPARE(Run(true), noRecord
                                ? "No credit record in " + QDir::toNativeSeparators(creditFile) +
                                      ": is it the credit file that Download writes?"
                                : QString());
        // The report is the same for all three rows: the heading, three blank lines and all-zero
        // counts.
        QCOMPARE(report->Lines(),
                 QStringList({"Comparing credit data to the DxKeeper database...", "", "", "",
                              "0 ADIF lines processed, 0 QSO's verified, 0 errors, 0 warnings."}));
        // The logbook is opened even without credit lines: a wrong path is an error.
        logbook = dir->filePath(QStringLiteral("missing.mdb"));
        QVERIFY(!Run(true).isEmpty());
        // When the logbook cannot be opened the report ends before any summary line.
        QVERIFY(!report->Lines().last().contains(QStringLiteral("ADIF lines processed")));
    }

    // Each row holds one credit, the finding expected without the record, the LogbookExport key of
    // the QSO that Write should mark, and that cell's column. DL1ABC is logged at 06:07:00, so
    // credits at 06:08:00 and 06:06:00 match; the window is 60 seconds each side, inclusive.
    void findings_data()
    {
        QTest::addColumn<QByteArray>("credit");
        QTest::addColumn<QString>("finding"); // the log line, without the record; "" for a match
        QTest::addColumn<QString>("marked");  // the QSO marked by "Write", or ""
        QTest::addColumn<QString>("column");
        // DL1ABC 40m CW is in the log once, at 2021-07-04 06:07:00.
        QTest::newRow("LoTW window start edge")
            << Credit("DL1ABC", "20210704", "060800", "40m", "CW", false) << ""
            << "15" << Lotw;
        QTest::newRow("LoTW window end edge")
            << Credit("DL1ABC", "20210704", "060600", "40m", "CW", false) << ""
            << "15" << Lotw;
        // At 06:08:01 the credit is one second outside the window: a wrong-date warning, yet the
        // QSO still counts as verified and is marked.
        QTest::newRow("one second outside: warning, still marked")
            << Credit("DL1ABC", "20210704", "060801", "40m", "CW", false) << "wrn: Wrong date:   "
            << "15" << Lotw;
        // The only W1AW 20m CW QSO is on 2023-01-15 (see the row for a paper credit in its day),
        // so this credit months away still marks it, with a warning.
        QTest::newRow("paper credit outside its day: warning")
            << Credit("W1AW", "20230616", "", "20m", "CW", true) << "wrn: Wrong date:   "
            << "6" << Paper;
        // W1AW 20m SSB: 01-15 00:00, 14:30, 14:30:30, 14:31 (as 20M), 01-16 00:00 (as w1aw/ssb).
        QTest::newRow("paper window, both midnights included")
            << Credit("W1AW", "20230115", "", "20m", "SSB", true) << "ERR: 5 QSO in log: "
            << "" << Paper;
        // A paper window runs from midnight of its day to the next midnight, both included. For
        // 2023-01-16 only the 01-16 00:00 QSO falls in it; for 2023-01-14 only the 01-15 00:00 QSO
        // does; 2023-01-15 takes all five and is an error.
        QTest::newRow("paper window starts at midnight")
            << Credit("W1AW", "20230116", "", "20m", "SSB", true) << ""
            << "8" << Paper;
        QTest::newRow("paper window ends at the next midnight")
            << Credit("W1AW", "20230114", "", "20m", "SSB", true) << ""
            << "1" << Paper;
        QTest::newRow("paper credit in its day")
            << Credit("W1AW", "20230115", "", "20m", "CW", true) << ""
            << "6" << Paper;
        // 14:31:30 plus or minus 60 seconds spans 14:30:30 to 14:32:30, which holds the 14:30:30
        // and 14:31 QSOs: two candidates, an error, nothing marked.
        QTest::newRow("two in the window")
            << Credit("W1AW", "20230115", "143130", "20m", "SSB", false) << "ERR: 2 QSO in log: "
            << "" << Lotw;
        // With several QSOs of that call, band and mode and none in the window, the result is an
        // error rather than the warning a lone QSO gets.
        QTest::newRow("several, none in the window")
            << Credit("W1AW", "20200101", "000000", "20m", "SSB", false) << "ERR: Wrong date:   "
            << "" << Lotw;
        QTest::newRow("not in log")
            << Credit("K9ZZZ", "20230115", "143000", "20m", "SSB", false) << "ERR: Not in log:   "
            << "" << Lotw;
        // Call, band and mode match regardless of case.
        QTest::newRow("case variants")
            << Credit("w1aw", "20230115", "143000", "20M", "cw", false) << ""
            << "6" << Lotw;
        // Calls with an apostrophe, slashes or both are looked up as written and still match.
        QTest::newRow("apostrophe")
            << Credit("G4'XYZ", "20221231", "235959", "17m", "FT8", false) << ""
            << "10" << Lotw;
        QTest::newRow("slashes") << Credit("VP2E/K1XX/P", "20230305", "184500", "10m", "SSB", true)
                                 << ""
                                 << "13" << Paper;
        QTest::newRow("apostrophe and slash")
            << Credit("K1'TEST/QRP", "20230115", "143000", "20m", "SSB", false) << ""
            << "14" << Lotw;
        // Paper window on the leap day 2024-02-29.
        QTest::newRow("midnight paper window")
            << Credit("W1AW", "20240229", "", "20m", "SSB", true) << ""
            << "4" << Paper;
    }

    // Runs Verify and then Write on the same one-record file. Verify must leave every exported
    // cell as it was. Write must report the same lines, with "verified" turned to "updated", and
    // change only the marked cell.
    void findings()
    {
        QFETCH(QByteArray, credit);
        QFETCH(QString, finding);
        QFETCH(QString, marked);
        QFETCH(QString, column);
        WriteCredits({"<EOH>", credit});
        const LogbookExport before = LogbookExport::Read(logbook);
        QVERIFY(before.ok);

        QCOMPARE(Run(true), QString());
        const QString record = QString::fromLatin1(credit);
        // A wrn row counts as one verified QSO with a warning, an ERR row as an error with none
        // verified; the one-second-outside row expects "1 QSO's verified, 0 errors, 1 warnings".
        const bool matched = finding.isEmpty() || finding.startsWith(QStringLiteral("wrn"));
        QStringList expected;
        // A clean match adds no line before the blank line and summary.
        if (!finding.isEmpty())
            expected << finding + record;
        expected << ""
                 << QStringLiteral(
                        "1 ADIF lines processed, %1 QSO's verified, %2 errors, %3 warnings.")
                        .arg(matched ? 1 : 0)
                        .arg(matched ? 0 : 1)
                        .arg(finding.startsWith(QStringLiteral("wrn")) ? 1 : 0);
        QCOMPARE(Findings(), expected);
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), QStringList());

        QCOMPARE(Run(false), QString());
        // Write reports the same findings; only the summary word differs.
        expected.last().replace(QStringLiteral("verified"), QStringLiteral("updated"));
        QCOMPARE(Findings(), expected);
        const LogbookExport after = LogbookExport::Read(logbook);
        QStringList changes;
        // A cell that was V already stays as it was, so no difference is listed for it.
        if (!marked.isEmpty() && before.Cell(marked, column) != QLatin1String("V"))
            changes << QStringLiteral("%1/%2: %3 -> V")
                           .arg(marked, column, before.Cell(marked, column));
        QCOMPARE(LogbookExport::Differences(before, after), changes);
    }

    // Ten credits: per the summary 8 match and 2 are errors (K9ZZZ is not in the log; W1AW in 2019
    // has no QSO in its window), and 1 match carries a warning.
    void tenCredits()
    {
        WriteCredits({"<EOH>", Credit("DL1ABC", "20210704", "060700", "40m", "CW", false),
                      Credit("SP9XYZ", "20200202", "020200", "80m", "SSB", false),
                      Credit("JA1ABC", "20191111", "111100", "20m", "FT8", false),
                      Credit("UA3ABC", "20180509", "", "20m", "SSB", true),
                      Credit("PY2AAA", "20171010", "101000", "10m", "SSB", false),
                      Credit("9A1A", "20160101", "000000", "20m", "RTTY", false),
                      Credit("ZL2ABC", "20230115", "143000", "20m", "SSB", false),
                      Credit("EA8/G3ABC", "20230115", "143500", "12m", "SSB", false),
                      Credit("K9ZZZ", "20230115", "143000", "20m", "SSB", false),
                      Credit("W1AW", "20190101", "000000", "20m", "SSB", false)});
        const LogbookExport before = LogbookExport::Read(logbook);
        QCOMPARE(Run(true), QString());
        QCOMPARE(
            report->Lines().last(),
            QStringLiteral("10 ADIF lines processed, 8 QSO's verified, 2 errors, 1 warnings."));
        // Verify leaves every cell unchanged.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), QStringList());
        // "Write" twice marks the same QSOs and reports the same figures; the second finds them
        // confirmed and changes nothing.
        const QStringList tallies = {
            QStringLiteral("7 QSOs were marked now; 1 was confirmed already."),
            QStringLiteral(
                "All 8 matched QSOs were confirmed already; the logbook was left as it was.")};
        // The first Write marks 7 of the 8 matches and makes a backup; the second finds all 8
        // confirmed and changes nothing.
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(Run(false), QString());
            const QStringList lines = report->Lines();
            QCOMPARE(lines.mid(lines.size() - 3),
                     QStringList({tallies[run], "",
                                  "10 ADIF lines processed, 8 QSO's updated, 2 errors, 1 "
                                  "warnings."}));
            // Compared with the state before both Writes, so the count stays 7 after the second
            // run.
            QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)).size(), 7);
            // Only the first run reports a backup; the second has nothing to change.
            QCOMPARE(lines.contains(QStringLiteral("Backup: ") +
                                    QDir::toNativeSeparators(logbook + ".bak")),
                     run == 0);
        }
    }

    // The fifth credit is dated 2018-02-31, a day that does not exist, and Write stops there with
    // the date-encoding error and no summary. The three matches before it are already marked, and
    // K9ZZZ is reported as not in the log.
    void errorAtFifthLine()
    {
        WriteCredits({"<EOH>", Credit("DL1ABC", "20210704", "060700", "40m", "CW", false),
                      Credit("K9ZZZ", "20230115", "143000", "20m", "SSB", false),
                      Credit("SP9XYZ", "20200202", "020200", "80m", "SSB", false),
                      Credit("JA1ABC", "20191111", "111100", "20m", "FT8", false),
                      Credit("UA3ABC", "20180231", "", "20m", "SSB", true),
                      Credit("PY2AAA", "20171010", "101000", "10m", "SSB", false)});
        const LogbookExport before = LogbookExport::Read(logbook);
        QCOMPARE(Run(false), QStringLiteral("Invalid argument to date encode"));
        QCOMPARE(Findings(), QStringList{"ERR: Not in log:   " +
                                         QString::fromLatin1(Credit("K9ZZZ", "20230115", "143000",
                                                                    "20m", "SSB", false))});
        // Cells that were N and Y alike become V.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)),
                 QStringList({"15/APP_DXKeeper_LotW_QSL_RCVD: N -> V",
                              "16/APP_DXKeeper_LotW_QSL_RCVD: N -> V",
                              "17/APP_DXKeeper_LotW_QSL_RCVD: Y -> V"}));
        // The marks made before the error were backed up first, and the log says where.
        QCOMPARE(report->Lines().last(),
                 QStringLiteral("Backup: ") + QDir::toNativeSeparators(logbook + ".bak"));
        // The backup equals the logbook as it was before this Write.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook + ".bak")),
                 QStringList());
    }

    // A blank line after the last record makes Verify fail with a range check error after the
    // record has been looked up.
    void blankLastLine()
    {
        WriteCredits({"<EOH>", Credit("K9ZZZ", "20230115", "143000", "20m", "SSB", false)},
                     "\r\n\r\n");
        QCOMPARE(Run(true), QStringLiteral("Range check error"));
        QCOMPARE(Findings().size(), 1); // the record was looked up; no summary
        QVERIFY(Findings().first().startsWith(QStringLiteral("ERR: Not in log:   ")));
    }

    // An abort asked for between two credits: the credits before it are written, the rest
    // not, and no summary follows.
    void abortBetweenCredits()
    {
        WriteCredits({"<EOH>", Credit("SP9XYZ", "20200202", "020200", "80m", "SSB", false),
                      Credit("PY2AAA", "20171010", "101000", "10m", "SSB", false)});
        const LogbookExport before = LogbookExport::Read(logbook);
        int asked = 0;
        // Answers false the first time it is asked and true from then on, so the run goes past the
        // first check and stops at the next.
        report->AbortAfter = [&] { return ++asked > 1; };
        // An abort is not an error: Run returns an empty string, and Aborted tells the two cases
        // apart.
        QCOMPARE(Run(false), QString());
        QVERIFY(job->Aborted());
        QCOMPARE(Findings(), QStringList());
        QCOMPARE(report->Lines().last(),
                 QStringLiteral("Backup: ") + QDir::toNativeSeparators(logbook + ".bak"));
        const QStringList changed =
            LogbookExport::Differences(before, LogbookExport::Read(logbook));
        // Only the first credit's QSO was marked.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook + ".bak")),
                 QStringList());

        // With the callback cleared, the next Write runs to the end, marks both QSOs and no longer
        // reports an abort.
        report->AbortAfter = {};
        QCOMPARE(Run(false), QString());
        QVERIFY(!job->Aborted());
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)).size(), 2);
    }

    void missingCreditFileKeepsList()
    {
        // When the credit file cannot be opened the run fails and AdifLines is left as it was, so
        // this entry is still the only one.
        job->AdifLines->append("kept");
        QVERIFY(Run(true).startsWith(QStringLiteral("Cannot open file")));
        QCOMPARE(*job->AdifLines, QByteArrayList{"kept"});
    }

    // A Write cut off after its journal was on disk: Verify refuses the file, the next Write
    // puts it back, says so before its backup line, and then does its own work.
    void cutOffWriteIsUndone()
    {
        WriteCredits({"<EOH>", Credit("DL1ABC", "20210704", "060700", "40m", "CW", false)});
        QFile original(logbook);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The logbook's bytes before any Write; the backup made after the repair must equal them.
        const QByteArray before = original.readAll();
        original.close();

        const QString probe = dir->filePath(QStringLiteral("probe.mdb"));
        QVERIFY(QFile::copy(logbook, probe));
        // Counts the file changes a full Write makes, on a separate copy so the logbook itself
        // stays untouched.
        const int changes = JournalTest::CountChanges(
            [&] { CreditReconciliation(*report).ReconcileLogbook(creditFile, probe, false); });
        // More than one change is needed so that a cut before the last one still leaves work on
        // disk.
        QVERIFY(changes > 1);
        // The last change of the run removes the journal: cut right before it.
        QCOMPARE(JournalTest::RunCut(QStringLiteral("reconcile-write"), {creditFile, logbook},
                                     changes, false),
                 JetCutPoint::ExitCode);
        // The cut leaves the journal next to the logbook.
        QVERIFY(QFile::exists(logbook + QStringLiteral(".journal")));

        // Verify does not repair; it refuses with an error that asks for a Write.
        QVERIFY(Run(true).startsWith(
            QStringLiteral("The last Write on this logbook was cut off; run Write once")));
        // Write first restores the logbook from the journal and says so as the fourth line, then
        // backs up and marks the QSO.
        QCOMPARE(Run(false), QString());
        const QStringList lines = report->Lines();
        QCOMPARE(lines.mid(0, 4),
                 QStringList({"Writing credit data to the DxKeeper database...", "", "",
                              "The last Write was cut off; the logbook was put back as it was "
                              "before it."}));
        QVERIFY(lines.contains(QStringLiteral("Backup: ") +
                               QDir::toNativeSeparators(logbook + ".bak")));
        QFile backup(logbook + QStringLiteral(".bak"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), before); // the backup is of the repaired file
        // The journal is gone after a complete Write.
        QVERIFY(!QFile::exists(logbook + QStringLiteral(".journal")));
        QCOMPARE(lines.last(),
                 QStringLiteral("1 ADIF lines processed, 1 QSO's updated, 0 errors, 0 warnings."));
    }
};

// Write of the credit file args[0] on the logbook args[1], as the tests' job runs it.
const JournalTest::CutRegistration
    ReconcileWrite(QStringLiteral("reconcile-write"), [](const QStringList& args) {
        // Its own report and job, built each time JournalTest starts the work named
        // reconcile-write.
        RecordingReport report;
        CreditReconciliation job(report);
        job.SetWriteReport(false);
        job.ReconcileLogbook(args.value(0), args.value(1), false);
    });

DXCC_TEST_MAIN_WITH_CHILD_WORK(TestReconcile)
#include "tst_reconcile.moc"
