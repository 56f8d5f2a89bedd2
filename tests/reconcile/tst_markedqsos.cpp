// The other direction of Verify and Write: the QSOs the logbook marks as credited that no
// credit of the file matches, the report's rows for them, a credit file of an incomplete
// download, and the unmarks Write takes back; on copies of the small fixture logbook, every
// write checked with mdb-export.

#include "../logbook/JournalTestSupport.h"
#include "LogbookExport.h"
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "adif/IncompleteDownload.h"
#include "adif/PreviousCreditFile.h"
#include "reconcile/CreditReconciliation.h"
#include "reconcile/MismatchReport.h"
#include "reconcile/NearestCredits.h"
#include "reconcile/UnmarksFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");
const QString Paper = QStringLiteral("QSL_Rcvd");
const QString Station = QStringLiteral("Station_Callsign");
const QDateTime UnmarkTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC);

// The logbook of most cases: QSO 22 (ZL2ABC) holds V in both columns as the fixture has it;
// QSO 17 (JA1ABC) V as LoTW, which its credit backs; QSO 16 (SP9XYZ) V as LoTW, no credit;
// QSO 15 (DL1ABC) V as card, credited by LoTW; QSO 6 (W1AW 20m CW) V as LoTW, while the W1AW
// credit matches QSO 1; QSO 19 (PY2AAA) V of another own call.
const QList<CellEdit> Marks = {{17, Lotw, "V"},    {16, Lotw, "V"},   {15, Paper, "V"},
                                 {6, Lotw, "V"},     {19, Lotw, "V"},   {19, Station, "K2OTHER"}};

QByteArrayList CreditsOfMarks()
{
    return {Credit("JA1ABC", "20191111", "111100", "20m", "FT8"),
            Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
            Credit("W1AW", "20230115", "000000", "20m", "SSB")};
}

const QString FourFound = QStringLiteral(
    "4 QSOs are marked as credited in the logbook, but no credit of the file matches them; 1 QSO "
    "of other own calls not checked.");

} // namespace

class TestMarkedQsos : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RecordingReport> report;
    std::unique_ptr<CreditReconciliation> job;
    QString creditFile, logbook, reportFile, unmarksFile;

    void WriteCredits(const QByteArrayList& lines)
    {
        WriteTestFile(creditFile, "<EOH>\r\n" + lines.join("\r\n") + "\r\n");
    }

    QString Run(bool checkOnly) { return RunReconciliation(*job, creditFile, logbook, checkOnly); }

    // The report's rows of marked QSOs, keyed by the QSO ("QSO 16").
    QMap<QString, QStringList> MarkedRows() const
    {
        QMap<QString, QStringList> rows;
        const QList<QStringList> all = LogbookExport::ParseCsv(QString::fromUtf8(TestFileBytes(reportFile)));
        for (const QStringList& row : all)
            if (row.value(1).startsWith(QStringLiteral("marked V")))
                rows.insert(row.value(9), row);
        return rows;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        report = std::make_unique<RecordingReport>();
        job = std::make_unique<CreditReconciliation>(*report);
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
        reportFile = dir->filePath(QStringLiteral("credits-mismatches.csv"));
        unmarksFile = dir->filePath(QStringLiteral("credits-unmarks.csv"));
    }

    void cleanup()
    {
        job.reset();
        report.reset();
        QFile::remove(IncompleteDownload::PathBeside(PreviousCreditFile::PathFor(creditFile)));
    }

    // Verify finds the marked QSOs no credit backs, says how many after the summary and the
    // report's line, and puts each in the report with its nearest credits; the logbook stays.
    void verifyFindsMarkedQsos()
    {
        SetCells(logbook, Marks);
        WriteCredits(CreditsOfMarks());
        const LogbookExport before = LogbookExport::Read(logbook);
        QVERIFY(before.ok);
        QCOMPARE(Run(true), QString());
        const QStringList lines = report->Lines();
        QCOMPARE(lines.mid(lines.size() - 3),
                 QStringList({"3 ADIF lines processed, 3 QSO's verified, 0 errors, 0 warnings.",
                              "Details of 4 marked QSOs that need a look: " +
                                  QDir::toNativeSeparators(reportFile),
                              FourFound}));
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), QStringList());

        const QMap<QString, QStringList> rows = MarkedRows();
        QCOMPARE(rows.keys(), QStringList({"QSO 15", "QSO 16", "QSO 22", "QSO 6"}));
        // Line, finding, call, date, time, band, mode, DXCC, confirmed by, logbook row.
        QCOMPARE(rows["QSO 16"].mid(0, 10),
                 QStringList({"", "marked V, no credit", "SP9XYZ", "2020-02-02", "02:02:00", "80m",
                              "SSB", "", "LoTW", "QSO 16"}));
        QCOMPARE(rows["QSO 15"].value(1), QStringLiteral("marked V as card, credited by LoTW"));
        QCOMPARE(rows["QSO 15"].value(8), QStringLiteral("card"));
        QCOMPARE(rows["QSO 22"].value(8), QStringLiteral("card and LoTW"));
        QCOMPARE(rows["QSO 1"], QStringList()); // matched by the W1AW credit: not reported
        QCOMPARE(rows["QSO 17"], QStringList()); // marked and backed: not reported
        // QSO 6's nearest credit is the W1AW credit on line 4, which holds QSO 1: another QSO
        // of the call has the credit.
        QCOMPARE(rows["QSO 6"].mid(MismatchReport::FirstCreditCell, MismatchReport::CellsPerCredit),
                 QStringList({"4", "W1AW", "2023-01-15 00:00:00", "20m", "SSB", "291", "LoTW",
                              "QSO 1"}));
        QCOMPARE(rows["QSO 6"].size(),
                 MismatchReport::FirstCreditCell + MismatchReport::NearestShown *
                                                       MismatchReport::CellsPerCredit);
        // SP9XYZ has no credit at all: no nearest credit.
        QCOMPARE(rows["QSO 16"].mid(MismatchReport::FirstCreditCell),
                 QStringList(MismatchReport::NearestShown * MismatchReport::CellsPerCredit));
    }

    // How the count reads; no line when every marked QSO is backed, and none of another own
    // call when the credits match none of its QSOs.
    void countLine_data()
    {
        QTest::addColumn<QList<CellEdit>>("marks");
        QTest::addColumn<QByteArrayList>("credits");
        QTest::addColumn<QString>("line"); // the last line of the log
        const QByteArray ja = Credit("JA1ABC", "20191111", "111100", "20m", "FT8");
        const QByteArray zl = Credit("ZL2ABC", "20230115", "143000", "20m", "SSB");
        const QByteArray zlCard = Credit("ZL2ABC", "20230115", "000000", "20m", "SSB", true);
        const QString summary = QStringLiteral(
            "2 ADIF lines processed, 2 QSO's verified, 0 errors, 0 warnings.");
        QTest::newRow("one")
            << QList<CellEdit>{{17, Lotw, "V"}} << QByteArrayList{ja}
            << "1 QSO is marked as credited in the logbook, but no credit of the file matches it.";
        QTest::newRow("both columns backed")
            << QList<CellEdit>{{17, Lotw, "V"}} << QByteArrayList{ja, zl, zlCard}
            << "3 ADIF lines processed, 3 QSO's verified, 0 errors, 0 warnings.";
        QTest::newRow("marked QSOs only of a call the credits do not match")
            << QList<CellEdit>{{17, Station, "K2OTHER"}, {22, Station, "K2OTHER"}}
            << QByteArrayList{Credit("PY2AAA", "20171010", "101000", "10m", "SSB"),
                              Credit("UA3ABC", "20180509", "090000", "20m", "SSB")}
            << summary;
        QTest::newRow("an empty station call is a call of its own")
            << QList<CellEdit>{{22, Station, ""}, {18, Station, ""}}
            << QByteArrayList{Credit("UA3ABC", "20180509", "090000", "20m", "SSB")}
            << "1 QSO is marked as credited in the logbook, but no credit of the file matches it.";
        QTest::newRow("an empty station call, not matched")
            << QList<CellEdit>{{22, Station, ""}}
            << QByteArrayList{Credit("PY2AAA", "20171010", "101000", "10m", "SSB"),
                              Credit("UA3ABC", "20180509", "090000", "20m", "SSB")}
            << summary;
        QTest::newRow("no credit matches: nothing checked")
            << QList<CellEdit>{} << QByteArrayList{Credit("K9ZZZ", "20230115", "143000", "20m", "SSB")}
            << "1 ADIF lines processed, 0 QSO's verified, 1 errors, 0 warnings.";
    }

    void countLine()
    {
        QFETCH(QList<CellEdit>, marks);
        QFETCH(QByteArrayList, credits);
        QFETCH(QString, line);
        if (!marks.isEmpty())
            SetCells(logbook, marks);
        WriteCredits(credits);
        job->SetWriteReport(false);
        QCOMPARE(Run(true), QString());
        QCOMPARE(report->Lines().last(), line);
    }

    // A credit linked by hand backs the QSO it is linked to.
    void handLinkBacks()
    {
        SetCells(logbook, {{16, Lotw, "V"}});
        const QByteArray credit = Credit("SP9XYZ", "20200202", "020200", "80m", "USB");
        WriteCredits({credit, Credit("ZL2ABC", "20230115", "143000", "20m", "SSB"),
                      Credit("ZL2ABC", "20230115", "000000", "20m", "SSB", true)});
        job->SetWriteReport(false);
        QCOMPARE(Run(true), QString());
        QCOMPARE(report->Lines().last(),
                 "1 QSO is marked as credited in the logbook, but no credit of the file matches it.");
        WriteTestFile(dir->filePath(QStringLiteral("credits-links.csv")),
                   "record line,QSO number,linked (UTC)\r\n" + credit +
                       ",16,2026-12-01T08:30:00Z\r\n");
        QCOMPARE(Run(true), QString());
        QCOMPARE(report->Lines().last(),
                 QStringLiteral("3 ADIF lines processed, 3 QSO's verified, 0 errors, 0 warnings."));
    }

    // The credit file an incomplete download wrote is not checked this way; once it changed,
    // or after a complete download, it is.
    void incompleteDownloadNotChecked_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("changedSince");
        QTest::addColumn<bool>("checked");
        QTest::newRow("incomplete") << false << false << false;
        QTest::newRow("incomplete, file changed since") << false << true << true;
        QTest::newRow("complete") << true << false << true;
    }

    void incompleteDownloadNotChecked()
    {
        QFETCH(bool, complete);
        QFETCH(bool, changedSince);
        QFETCH(bool, checked);
        SetCells(logbook, Marks);
        WriteCredits(CreditsOfMarks());
        const QString previous = PreviousCreditFile::PathFor(creditFile);
        IncompleteDownload::Record(previous, creditFile, false);
        IncompleteDownload::Record(previous, creditFile, complete);
        QCOMPARE(QFile::exists(IncompleteDownload::PathBeside(previous)), !complete);
        if (changedSince)
            WriteCredits(CreditsOfMarks() << Credit("K9ZZZ", "20230115", "143000", "20m", "SSB"));
        QCOMPARE(Run(true), QString());
        QCOMPARE(report->Lines().last(),
                 checked ? FourFound
                         : QStringLiteral("Not checked which marked QSOs lack a credit: the last "
                                          "download could not read every page."));
        QCOMPARE(MarkedRows().size(), checked ? 4 : 0);
    }

    // Write takes the marks of the unmarks file back through its own journal and backup,
    // names each QSO and counts them, leaves the other marked rows as they are, and empties
    // the file; the next Verify finds them no more.
    void writeUnmarks()
    {
        SetCells(logbook, Marks);
        WriteCredits(CreditsOfMarks());
        UnmarksFile unmarks(unmarksFile);
        unmarks.Add(16, UnmarkTime);
        unmarks.Add(22, UnmarkTime);
        unmarks.Save();
        const QByteArray original = TestFileBytes(logbook);
        const LogbookExport before = LogbookExport::Read(logbook);

        QCOMPARE(Run(false), QString());
        const QStringList lines = report->Lines();
        QVERIFY(lines.contains(
            "unm: QSO 16 set back from V to Y (LoTW): SP9XYZ 2020-02-02 02:02:00 80m SSB"));
        QVERIFY(lines.contains(
            "unm: QSO 22 set back from V to Y (card and LoTW): ZL2ABC 2023-01-15 14:30:00 20m SSB"));
        QVERIFY(lines.contains("2 QSOs were marked now; 1 was confirmed already; 2 were unmarked."));
        QCOMPARE(lines.last(), QStringLiteral("2 QSOs are marked as credited in the logbook, but "
                                              "no credit of the file matches them; 1 QSO of other "
                                              "own calls not checked."));
        QCOMPARE(TestFileBytes(logbook + QStringLiteral(".bak")), original);
        QVERIFY(!QFile::exists(logbook + QStringLiteral(".journal")));
        QVERIFY(!QFile::exists(unmarksFile));
        QStringList changes = LogbookExport::Differences(before, LogbookExport::Read(logbook));
        changes.sort();
        QCOMPARE(changes, QStringList({"1/" + Lotw + ": N -> V", "15/" + Lotw + ": N -> V",
                                       "16/" + Lotw + ": V -> Y",
                                       "22/" + Lotw + ": V -> Y", "22/" + Paper + ": V -> Y"}));

        QCOMPARE(Run(true), QString());
        QCOMPARE(MarkedRows().keys(), QStringList({"QSO 15", "QSO 6"}));
    }

    // A Write cut off at any of its changes leaves the logbook either as it was or, after the
    // next Write undid the cut-off one, as it was too; the unmarks stay asked for until a
    // Write has done them.
    void cutOffUnmarkWrite()
    {
        SetCells(logbook, {{16, Lotw, "V"}});
        WriteCredits({Credit("JA1ABC", "20191111", "111100", "20m", "FT8")});
        UnmarksFile unmarks(unmarksFile);
        unmarks.Add(16, UnmarkTime);
        unmarks.Save();
        const QByteArray original = TestFileBytes(logbook);
        const QByteArray unmarksBytes = TestFileBytes(unmarksFile);
        const QString probe = dir->filePath(QStringLiteral("probe.mdb"));
        QVERIFY(QFile::copy(logbook, probe));
        const int changes = JournalTest::CountChanges([&] {
            RecordingReport quiet;
            CreditReconciliation(quiet).ReconcileLogbook(creditFile, probe, false);
        });
        WriteTestFile(unmarksFile, unmarksBytes); // the probe's Write emptied it
        QVERIFY(changes > 2);
        for (int change = 1; change <= changes; ++change) {
            WriteTestFile(logbook, original);
            QFile::remove(logbook + QStringLiteral(".journal"));
            QCOMPARE(JournalTest::RunCut(QStringLiteral("unmark-write"), {creditFile, logbook},
                                         change, change % 2 == 0),
                     JetCutPoint::ExitCode);
            QCOMPARE(TestFileBytes(unmarksFile), unmarksBytes);
            QCOMPARE(Run(false), QString()); // undoes the cut-off Write, then does its own
            const LogbookExport after = LogbookExport::Read(logbook);
            QCOMPARE(after.Cell("16", Lotw), QStringLiteral("Y"));
            QCOMPARE(after.Cell("17", Lotw), QStringLiteral("V"));
            QVERIFY(!QFile::exists(unmarksFile));
            WriteTestFile(unmarksFile, unmarksBytes);
        }
    }

    // An unmark that a credit now backs, one of a QSO no longer in the log, and a damaged
    // unmarks file: a clear line each, that mark stays, the rest is written.
    void unmarksNotDone_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("kept"); // the unmarks file after the Write
        const QByteArray header = "QSO number,unmarked (UTC)\r\n";
        QTest::newRow("backed") << header + "17,2026-12-01T08:30:00Z\r\n"
                                << "wrn: QSO 17 is not unmarked: a credit of the file matches it."
                                << false;
        QTest::newRow("not in the log")
            << header + "999,2026-12-01T08:30:00Z\r\n"
            << "wrn: The log has no QSO 999 to unmark; it stays in the unmarks file." << true;
        QTest::newRow("damaged")
            << header + "seventeen,2026-12-01T08:30:00Z\r\n"
            << "wrn: No QSO is unmarked: The unmarks file %1 is damaged in row 2: \"seventeen\" "
               "is no QSO number"
            << true;
    }

    void unmarksNotDone()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, line);
        QFETCH(bool, kept);
        line.replace(QStringLiteral("%1"), QDir::toNativeSeparators(unmarksFile));
        SetCells(logbook, {{17, Lotw, "V"}});
        WriteCredits({Credit("JA1ABC", "20191111", "111100", "20m", "FT8"),
                      Credit("DL1ABC", "20210704", "060700", "40m", "CW")});
        WriteTestFile(unmarksFile, file);
        const LogbookExport before = LogbookExport::Read(logbook);
        job->SetWriteReport(false);
        QCOMPARE(Run(false), QString());
        QVERIFY2(report->Lines().contains(line), qPrintable(report->Lines().join(u'\n')));
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)),
                 QStringList({"15/" + Lotw + ": N -> V"}));
        QCOMPARE(TestFileBytes(unmarksFile), kept ? file : QByteArray("(no file)"));
    }

    // The nearest credits of a QSO: the same call on the same band and mode group first, then
    // the same call, then the same entity, band and mode group; each by time.
    void nearestCredits()
    {
        const auto credit = [](int line, const char* call, double begin, const char* band,
                               const char* mode, qint64 dxcc) {
            MatchedCredit c;
            c.Facts.Line = line;
            c.Facts.Call = QString::fromLatin1(call);
            c.Facts.Begin = begin;
            c.Facts.Band = QString::fromLatin1(band);
            c.Facts.Mode = QString::fromLatin1(mode);
            c.Facts.Dxcc = dxcc;
            return c;
        };
        const NearestCredits nearest({credit(2, "W1AW", 100, "20M", "SSB", 291),
                                      credit(3, "K1ABC", 100.1, "20M", "USB", 291),
                                      credit(4, "W1AW/P", 100.5, "20M", "USB", 291),
                                      credit(5, "W1AW", 100, "40M", "CW", 291),
                                      credit(6, "K2ABC", 100, "20M", "CW", 291),
                                      credit(7, "JA1ABC", 100, "20M", "SSB", 339),
                                      credit(8, "K3ABC", 10, "20M", "LSB", 291)});
        LogbookQso qso;
        qso.Call = QStringLiteral("w1aw");
        qso.Band = QStringLiteral("20m");
        qso.Mode = QStringLiteral("SSB");
        qso.QsoBegin = 100.4;
        qso.Dxcc = 291;
        QList<int> lines;
        for (const std::size_t at : nearest.Find(qso, 5))
            lines << nearest.Credits()[at].Facts.Line;
        QCOMPARE(lines, QList<int>({4, 2, 5, 3, 8}));
    }
};

// Write of the credit file args[0] on the logbook args[1], as the tests' job runs it.
const JournalTest::CutRegistration UnmarkWrite(QStringLiteral("unmark-write"),
                                               [](const QStringList& args) {
                                                   RecordingReport report;
                                                   CreditReconciliation job(report);
                                                   job.SetWriteReport(false);
                                                   job.ReconcileLogbook(args.value(0),
                                                                        args.value(1), false);
                                               });

DXCC_TEST_MAIN_WITH_CHILD_WORK(TestMarkedQsos)
#include "tst_markedqsos.moc"
