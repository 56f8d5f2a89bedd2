// The report of the credits that need a look, written by "Verify" and "Write" beside the credit
// file: the nearest QSOs and what differs, the rows that could not be read, the extra log lines.

#include "../logbook/LogbookFixtures.h"
#include "LogbookExport.h"
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "logbook/JetLogbook.h"
#include "logbook/JetPageWriter.h"
#include "logbook/JetTableReader.h"
#include "reconcile/CreditReconciliation.h"
#include "reconcile/HomeCall.h"
#include "reconcile/MismatchReport.h"
#include "reconcile/NearestQsos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Row of a QSO_Number in the fixture, as the reader gives its place.
LogbookQso QsoNumbered(const QString& path, qint64 number)
{
    for (const LogbookQso& qso : ReadLogbookQsos(path))
        if (qso.Number == number)
            return qso;
    qFatal("no QSO %lld", number);
}

} // namespace

class TestMismatchReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RecordingReport> report;
    std::unique_ptr<CreditReconciliation> job;
    QString creditFile, logbook, reportFile;

    void WriteCredits(const QByteArrayList& lines)
    {
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<EOH>\r\n" + lines.join("\r\n") + "\r\n");
    }

    QString Run(bool checkOnly) { return RunReconciliation(*job, creditFile, logbook, checkOnly); }

    // The report's rows without the header; the header is checked on the way.
    QList<QStringList> ReportRows() const
    {
        QFile file(reportFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> rows = LogbookExport::ParseCsv(QString::fromUtf8(file.readAll()));
        if (rows.isEmpty() || rows.first().value(0) != QLatin1String("line"))
            qFatal("report without its header");
        rows.removeFirst();
        return rows;
    }

    static QString Cell(const QStringList& row, const QString& column)
    {
        static const QStringList header = [] {
            QStringList names = {"line", "finding", "call", "date",         "time",
                                 "band", "mode",    "DXCC", "confirmed by", "logbook row"};
            for (int i = 1; i <= 3; ++i)
                for (const char* part :
                     {"QSO number", "call", "begin", "band", "mode", "DXCC", "differences"})
                    names << QStringLiteral("QSO %1 %2").arg(i).arg(QString::fromLatin1(part));
            return names;
        }();
        return row.value(header.indexOf(column));
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        report = std::make_unique<RecordingReport>();
        job = std::make_unique<CreditReconciliation>(*report);
        job->SetCheckMarkedQsos(false); // their rows are tst_markedqsos' own
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
        reportFile = dir->filePath(QStringLiteral("credits-mismatches.csv"));
    }

    void cleanup()
    {
        job.reset();
        report.reset();
    }

    // Each cause of a mismatch gives its words; the nearest QSOs come in their order.
    void differences_data()
    {
        QTest::addColumn<QByteArray>("credit");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<QStringList>("nearest"); // QSO numbers, nearest first
        QTest::addColumn<QString>("words");       // what differs of the nearest one
        // SP9XYZ 80m SSB 2020-02-02 02:02; JA1ABC 20m FT8 2019-11-11 11:11; PY2AAA 10m SSB
        // 2017-10-10 10:10; UA3ABC 20m SSB 2018-05-09 09:00; W1AW 20m SSB 2023-01-15 00:00 is
        // the one row with DXCCID (291).
        QTest::newRow("mode in the same group")
            << Credit("SP9XYZ", "20200202", "020200", "80m", "USB") << "ERR: Not in log"
            << QStringList{"16"} << "mode USB in the credit, SSB in the log";
        QTest::newRow("FT8 against DATA")
            << Credit("JA1ABC", "20191111", "111100", "20m", "DATA") << "ERR: Not in log"
            << QStringList{"17"} << "mode DATA in the credit, FT8 in the log";
        QTest::newRow("mode group")
            << Credit("JA1ABC", "20191111", "111100", "20m", "CW") << "ERR: Not in log"
            << QStringList{"17"}
            << "mode CW in the credit, FT8 in the log (mode group data, not CW)";
        QTest::newRow("minutes") << Credit("SP9XYZ", "20200202", "014900", "80m", "SSB")
                                 << "wrn: Wrong date" << QStringList{"16"} << "begins 13 min later";
        QTest::newRow("hours") << Credit("SP9XYZ", "20200202", "040700", "80m", "SSB")
                               << "wrn: Wrong date" << QStringList{"16"}
                               << "begins 2 h 5 min earlier";
        QTest::newRow("days") << Credit("SP9XYZ", "20200130", "020200", "80m", "SSB")
                              << "wrn: Wrong date" << QStringList{"16"} << "begins 3 days later";
        QTest::newRow("paper card, days")
            << Credit("UA3ABC", "20180512", "", "20m", "SSB", true) << "wrn: Wrong date"
            << QStringList{"18"} << "begins 3 days earlier";
        QTest::newRow("portable prefix in the log, nearest in time first")
            << Credit("W1ABC", "20230101", "000000", "15m", "CW") << "ERR: Not in log"
            << QStringList{"11", "12"} << "call DL/W1ABC in the log";
        QTest::newRow("portable suffix in the credit")
            << Credit("PY2AAA/P", "20171010", "101000", "10m", "SSB") << "ERR: Not in log"
            << QStringList{"19"} << "call PY2AAA in the log";
        QTest::newRow("band") << Credit("PY2AAA", "20171010", "101000", "15m", "SSB")
                              << "ERR: Not in log" << QStringList{"19"} << "band 10m in the log";
        QTest::newRow("entity") << Credit("W1AW", "20230115", "000000", "20m", "LSB", false, "1")
                                << "ERR: Not in log" << QStringList{"1"}
                                << "mode LSB in the credit, SSB in the log; DXCC 291 in the log";
        QTest::newRow("same entity, band and mode group within a day")
            << Credit("K1ZZZ", "20230115", "000500", "20m", "USB") << "ERR: Not in log"
            << QStringList{"1"}
            << "call W1AW in the log; mode USB in the credit, SSB in the log; begins 5 min earlier";
        // Call, band and mode agree for all; W1AW at 00:00 has the entity too, and comes first;
        // then QSO 8, 12 h later as well (a slip of the time zone, or of AM and PM); then time
        // distance decides.
        QTest::newRow("more agreement first, then nearest in time")
            << Credit("W1AW", "20230115", "120000", "20m", "SSB") << "ERR: Wrong date"
            << QStringList{"1", "8", "2"} << "begins 12 h earlier";
        // Differences to the second: "nothing differs" is said of an exact match only.
        QTest::newRow("two in the window, 30 s off")
            << Credit("W1AW", "20230115", "143130", "20m", "SSB") << "ERR: 2 QSO in log"
            << QStringList{"5", "9", "1"} << "begins 30 s earlier";
        QTest::newRow("three in the window, the exact one first")
            << Credit("W1AW", "20230115", "143030", "20m", "SSB") << "ERR: 3 QSO in log"
            << QStringList{"9"} << "nothing differs";
        QTest::newRow("minutes and seconds")
            << Credit("SP9XYZ", "20200202", "020445", "80m", "SSB") << "wrn: Wrong date"
            << QStringList{"16"} << "begins 2 min 45 s earlier";
        // A likely slip ranks above QSOs nearer in time: the same day and time in another
        // year (QSO 3 is W1AW 2023-06-01 12:00, QSO 1 228 days nearer) ...
        QTest::newRow("year typo")
            << Credit("W1AW", "20220601", "120000", "20m", "SSB") << "ERR: Wrong date"
            << QStringList{"3", "1", "2"} << "begins 365 days later";
        // ... or whole hours off, as by a time zone (QSO 1 at 00:00, QSO 8 the next day at
        // 00:00), above QSOs within a few hours (2, 9 and 5 at 14:30 to 14:31).
        QTest::newRow("time zone")
            << Credit("W1AW", "20230115", "100000", "20m", "SSB") << "ERR: Wrong date"
            << QStringList{"1", "8", "2"} << "begins 10 h earlier";
    }

    void differences()
    {
        QFETCH(QByteArray, credit);
        QFETCH(QString, finding);
        QFETCH(QStringList, nearest);
        QFETCH(QString, words);
        WriteCredits({Credit("DL1ABC", "20210704", "060700", "40m", "CW"), credit});
        for (const bool checkOnly : {true, false}) {
            QCOMPARE(Run(checkOnly), QString());
            const QList<QStringList> rows = ReportRows();
            QCOMPARE(rows.size(), 1);
            const QStringList& row = rows.first();
            QCOMPARE(Cell(row, "line"), QStringLiteral("3"));
            QCOMPARE(Cell(row, "finding"), finding);
            QCOMPARE(Cell(row, "call"),
                     QString::fromLatin1(credit.mid(credit.indexOf('>') + 1).split('<').first()));
            QStringList numbers;
            for (int i = 1; i <= 3; ++i)
                if (const QString number = Cell(row, QStringLiteral("QSO %1 QSO number").arg(i));
                    !number.isEmpty())
                    numbers << number;
            QCOMPARE(numbers.mid(0, nearest.size()), nearest);
            QCOMPARE(Cell(row, "QSO 1 differences"), words);
            QCOMPARE(Cell(row, "confirmed by"), credit.contains("<QSL_RCVD")
                                                    ? QStringLiteral("card")
                                                    : QStringLiteral("LoTW"));
        }
    }

    // The cells of one row as written: the credit, the log's QSO, RFC 4180 quoting.
    void rowCells()
    {
        WriteCredits({Credit("JA1ABC", "20191111", "111100", "20m", "CW")});
        QCOMPARE(Run(true), QString());
        QFile file(reportFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArrayList lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // header, row, nothing after the last line end
        QVERIFY(lines.at(0).startsWith(
            "line,finding,call,date,time,band,mode,DXCC,confirmed by,logbook row,"
            "QSO 1 QSO number,QSO 1 call,QSO 1 begin,QSO 1 band,QSO 1 mode,QSO 1 DXCC,QSO 1 "
            "differences,"));
        QCOMPARE(lines.at(1),
                 QByteArray("2,ERR: Not in log,JA1ABC,2019-11-11,11:11:00,20m,CW,291,LoTW,,"
                            "17,JA1ABC,2019-11-11 11:11:00,20m,FT8,,"
                            "\"mode CW in the credit, FT8 in the log (mode group data, not CW)\""
                            ",,,,,,,,,,,,,,"
                            ",,,,,,,,,,,,,,,,,,,,,,,,\r"));
    }

    // The date and time cells of a date-time (days since 1899-12-30).
    void dateAndTimeCells_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        const double second = 1.0 / 86400;
        QTest::newRow("day zero") << 0.0 << "1899-12-30"
                                  << "00:00:00";
        QTest::newRow("hours, minutes and seconds")
            << 43863 + (13 * 3600 + 7 * 60 + 9) * second << "2020-02-02"
            << "13:07:09";
        QTest::newRow("rounded to the second") << 43863 + 59.4 * second << "2020-02-02"
                                               << "00:00:59";
        QTest::newRow("rounded up to the end of the day")
            << 43863 + 86399.6 * second << "2020-02-02"
            << "24:00:00";
        QTest::newRow("before day zero") << -1.25 << "1899-12-28"
                                         << "18:00:00";
        QTest::newRow("year 1, four digits") << -693593.0 << "0001-01-01"
                                             << "00:00:00";
        QTest::newRow("year 9999") << 2958465.5 << "9999-12-31"
                                   << "12:00:00";
        // Years the ISO form has no room for.
        QTest::newRow("year 1 BC") << -693594.0 << ""
                                   << "00:00:00";
        QTest::newRow("year 10000") << 2958466.0 << ""
                                    << "00:00:00";
    }

    void dateAndTimeCells()
    {
        QFETCH(double, days);
        QTEST(MismatchReport::DateText(days), "date");
        QTEST(MismatchReport::TimeText(days), "time");
    }

    // Over thousands of rows the search by home call finds exactly the rows whose home call
    // equals the credit's, whatever the case, the portable parts, blanks and non-ASCII letters.
    void nearestByHomeCall()
    {
        std::vector<LogbookQso> qsos;
        const auto add = [&](const QString& call) {
            LogbookQso& qso = qsos.emplace_back();
            qso.Call = call;
        };
        for (int n = 0; n < 2000; ++n) {
            const QString call = QStringLiteral("K%1AB").arg(n);
            add(call);
            if (n % 3 == 0)
                add(call.toLower());
            if (n % 5 == 0)
                add(QStringLiteral("DL/") + call);
            if (n % 7 == 0)
                add(call + QStringLiteral("/P"));
            if (n % 11 == 0)
                add(QStringLiteral(" ") + call + QStringLiteral("\t"));
            if (n % 13 == 0)
                add(QStringLiteral("SP%1ŁAB").arg(n));
            if (n % 17 == 0)
                qsos.emplace_back(); // no call
        }
        const NearestQsos search(qsos);
        for (int n = 0; n < 2000; n += 1 + n % 4) {
            CreditFacts credit;
            credit.Call =
                n % 2 ? QStringLiteral("k%1ab/qrp").arg(n) : QStringLiteral("K%1AB").arg(n);
            if (n % 13 == 0)
                credit.Call = QStringLiteral("sp%1łab").arg(n);
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < qsos.size(); ++i)
                if (qsos[i].Call &&
                    HomeCall(*qsos[i].Call).compare(HomeCall(credit.Call), Qt::CaseInsensitive) ==
                        0)
                    expected.push_back(i);
            std::vector<std::size_t> found = search.Find(credit, qsos.size());
            std::sort(found.begin(), found.end());
            QVERIFY2(!expected.empty(), qPrintable(credit.Call));
            QVERIFY2(found == expected, qPrintable(credit.Call));
        }
    }

    // The station callsign of a QSO is named when it differs from the account's call, or,
    // without one, from the one most QSOs carry.
    void stationCallsign_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("words");
        QTest::newRow("no account: the logbook's own call")
            << QString() << "station callsign K1ABC/P in the log";
        QTest::newRow("account differs") << "W9XYZ"
                                         << "station callsign K1ABC/P in the log";
        QTest::newRow("account, any case") << "k1abc/p"
                                           << "";
    }

    void stationCallsign()
    {
        QFETCH(QString, account);
        QFETCH(QString, words);
        const LogbookQso qso = QsoNumbered(logbook, 16);
        {
            JetPageWriter writer(logbook, QStringLiteral("QSOs"),
                                 {QStringLiteral("Station_Callsign")});
            writer.SetText(qso.Page, qso.Row, QStringLiteral("Station_Callsign"),
                           QStringLiteral("K1ABC/P"), {});
            writer.Flush();
        }
        WriteCredits({Credit("SP9XYZ", "20200202", "020200", "80m", "USB", false, "")});
        job->SetAccountCall(account);
        QCOMPARE(Run(true), QString());
        const QList<QStringList> rows = ReportRows();
        QCOMPARE(rows.size(), 1);
        QStringList expected = {"mode USB in the credit, SSB in the log"};
        if (!words.isEmpty())
            expected << words;
        QCOMPARE(Cell(rows.first(), "QSO 1 differences"), expected.join("; "));
    }

    // The log gets one line after the summary; the lines before it are those of a run without
    // the report. A run where all match removes an older report and adds no line.
    void logLinesAndOlderReport()
    {
        WriteCredits({Credit("K9ZZZ", "20230115", "143000", "20m", "SSB"),
                      Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
                      Credit("SP9XYZ", "20200202", "014900", "80m", "SSB")});
        job->SetWriteReport(false);
        QCOMPARE(Run(true), QString());
        QVERIFY(!QFile::exists(reportFile));
        const QByteArrayList without = report->Texts;
        job->SetWriteReport(true);
        QCOMPARE(Run(true), QString());
        QCOMPARE(report->Texts.mid(0, without.size()), without);
        QCOMPARE(report->Texts.mid(without.size()),
                 QByteArrayList{"Details of 2 credits that need a look: " +
                                QDir::toNativeSeparators(reportFile).toLatin1()});
        QCOMPARE(ReportRows().size(), 2);

        WriteCredits({Credit("DL1ABC", "20210704", "060700", "40m", "CW")});
        QCOMPARE(Run(false), QString());
        QVERIFY(!QFile::exists(reportFile));
        QCOMPARE(report->Lines().last(),
                 QStringLiteral("1 ADIF lines processed, 1 QSO's updated, 0 errors, 0 warnings."));
    }

    // A folder where the report cannot go: a warning after the summary, the run's own result.
    void reportCannotBeWritten()
    {
        const QString folder = dir->filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        creditFile = folder + QStringLiteral("/credits.adi");
        WriteCredits({Credit("K9ZZZ", "20230115", "143000", "20m", "SSB"),
                      Credit("DL1ABC", "20210704", "060700", "40m", "CW")});
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("a read-only folder takes files for this user");
        const QString result = Run(false);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(result, QString());
        const QStringList lines = report->Lines();
        QCOMPARE(lines.at(lines.size() - 2),
                 QStringLiteral("2 ADIF lines processed, 1 QSO's updated, 1 errors, 0 warnings."));
        QVERIFY2(lines.last().startsWith(
                     QStringLiteral("wrn: The report of the credits that need a look could not be "
                                    "written: Cannot create file")),
                 qPrintable(lines.last()));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/credits-mismatches.csv")));
        QCOMPARE(LogbookExport::Read(logbook).Cell("15", "APP_DXKeeper_LotW_QSL_RCVD"),
                 QStringLiteral("V"));
    }

    // A row libmdb cannot decode: a warning before the summary, the row in the report.
    void unreadableRow()
    {
        QByteArray file = ReadAll(logbook);
        const LogbookQso victim = QsoNumbered(logbook, 16);
        DamageRow(file, victim.Page, victim.Row);
        WriteAll(logbook, file);

        WriteCredits({Credit("SP9XYZ", "20200202", "020200", "80m", "SSB"),
                      Credit("DL1ABC", "20210704", "060700", "40m", "CW")});
        QCOMPARE(Run(true), QString());
        const QStringList lines = report->Lines();
        QCOMPARE(lines.mid(3),
                 QStringList(
                     {"ERR: Not in log:   " +
                          QString::fromLatin1(Credit("SP9XYZ", "20200202", "020200", "80m", "SSB")),
                      "wrn: 1 QSO of the logbook could not be read and was not compared.", "",
                      "2 ADIF lines processed, 1 QSO's verified, 1 errors, 0 warnings.",
                      "Details of 1 credit that needs a look: " +
                          QDir::toNativeSeparators(reportFile)}));
        const QList<QStringList> rows = ReportRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(Cell(rows.at(0), "call"), QStringLiteral("SP9XYZ"));
        QCOMPARE(Cell(rows.at(1), "finding"), QStringLiteral("wrn: Could not be read"));
        QCOMPARE(Cell(rows.at(1), "logbook row"),
                 QStringLiteral("page %1, row %2").arg(victim.Page).arg(victim.Row));
    }
};

QTEST_GUILESS_MAIN(TestMismatchReport)
#include "tst_mismatchreport.moc"
