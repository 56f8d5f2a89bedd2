// Credits linked by hand: the links file beside the credit file, and what "Verify" and "Write"
// do with its links, on copies of the small fixture logbook; every write checked with
// mdb-export.

#include "LogbookExport.h"
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "reconcile/CreditReconciliation.h"
#include "reconcile/LinksFile.h"
#include "reconcile/ManualLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Cells are named "QSO/column" in these tests, as in "16/" + Lotw, so these column names must
// match the ones LogbookExport::Differences reports for a changed cell.
const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");
const QString Paper = QStringLiteral("QSL_Rcvd");
// Every links file must start with exactly this row, CRLF included; byte comparisons rely on it,
// and damagedLinksFile shows that any other first row is reported as "row 1: not the header".
const QByteArray LinksHeader = "record line,QSO number,linked (UTC)\r\n";
// A single fixed UTC instant, so that each row written from it ends in the same time text that
// LinkRow appends.
const QDateTime LinkTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC);

// Returns a marker text instead of empty bytes when the file cannot be opened, so a missing file
// and an empty one compare differently and a failed QCOMPARE shows which case it was.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// Stops the whole run if the file cannot be opened or is written short, since every later
// comparison would rest on bytes that are not there.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// One row of a links file as it should be written: the record in double quotes (it holds no
// comma or quote in these tests, so it is not quoted).
QByteArray LinkRow(const QByteArray& record, int qso)
{
    // The time text is the UTC form of LinkTime with a trailing Z. A record R with QSO 16 gives R,
    // then ",16,", then that time and CRLF. No quoting is applied here.
    return record + "," + QByteArray::number(qso) + ",2026-12-01T08:30:00Z\r\n";
}

} // namespace

// init gives each case a fresh temporary folder with its own copy of the small logbook, so one
// case's writes never reach the next.
class TestHandLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Holds every line the run reports; Findings narrows them to the finding lines that the cases
    // compare in full.
    std::unique_ptr<RecordingReport> report;
    // Built on *report; cleanup resets it before the report it was built on.
    std::unique_ptr<CreditReconciliation> job;
    // linksFile is the path the job reads beside creditFile: PathFor turns "credits.adi" into
    // "credits-links.csv".
    QString creditFile, logbook, linksFile;

    void WriteCredits(const QByteArrayList& lines)
    {
        WriteBytes(creditFile, "<EOH>\r\n" + lines.join("\r\n") + "\r\n");
    }

    // checkOnly true runs Verify and false runs Write; an empty returned string means success, and
    // every caller compares against QString().
    QString Run(bool checkOnly) { return RunReconciliation(*job, creditFile, logbook, checkOnly); }

    QStringList Findings() const { return FindingLines(report->Lines()); }

private slots:
    // A line number that is no credit: the error names where the credits are, in the words of
    // their number.
    void noCreditAtLine_data()
    {
        // Columns: how many credits follow the header, the line asked for, and the exact exception
        // text expected.
        QTest::addColumn<int>("credits");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("the header alone")
            << 0 << 2 << "Line 2 of the credit file is no credit: the file holds no credit.";
        QTest::newRow("one credit") << 1 << 3
                                    << "Line 3 of the credit file is no credit: the one credit "
                                       "is on line 2.";
        QTest::newRow("two credits, the header")
            << 2 << 1 << "Line 1 of the credit file is no credit: the credits are on lines 2 to 3.";
    }

    void noCreditAtLine()
    {
        QFETCH(int, credits);
        QFETCH(int, line);
        QFETCH(QString, error);
        const QByteArray credit = Credit("DL1ABC", "20210704", "060700", "40m", "CW", false);
        QByteArrayList lines;
        for (int i = 0; i < credits; ++i)
            lines << credit;
        WriteBytes(creditFile,
                   "<EOH>\r\n" + (lines.isEmpty() ? QByteArray() : lines.join("\r\n") + "\r\n"));
        // seen stays empty if CreditRecordAt returns without throwing, and the comparison then
        // fails against the expected text.
        QString seen;
        try {
            CreditRecordAt(creditFile, line);
        } catch (const std::exception& e) {
            seen = QString::fromUtf8(e.what());
        }
        QCOMPARE(seen, error);
    }

    void init()
    {
        // Replacing the unique_ptr deletes the previous case's folder together with its files.
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        report = std::make_unique<RecordingReport>();
        job = std::make_unique<CreditReconciliation>(*report);
        job->SetCheckMarkedQsos(false); // tst_markedqsos has the marked QSOs no credit backs
        job->SetWriteReport(false); // the report's lnk rows are checked in linkedCreditInReport
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
        // Not created here; cases that need links write this file themselves, and a Read of a
        // missing file gives no links.
        linksFile = dir->filePath(QStringLiteral("credits-links.csv"));
    }

    void cleanup()
    {
        // The job goes first, then the report it was built on.
        job.reset();
        report.reset();
    }

    // The file's name, its bytes as written, and read back.
    void linksFileRoundTrip()
    {
        // Only the last suffix is replaced and earlier dots stay: "my.credits.adi" becomes
        // "my.credits-links.csv".
        QCOMPARE(LinksFile::PathFor(dir->filePath(QStringLiteral("my.credits.adi"))),
                 dir->filePath(QStringLiteral("my.credits-links.csv")));
        QVERIFY(LinksFile::Read(linksFile).IsEmpty()); // no file: no links
        // A record with a comma and a double quote in it, and a character of the code page
        // beyond ASCII (0xE9, é), which the file holds as UTF-8.
        const QByteArray odd = "<CALL:6>F/K1\"X<NAME:3>A,\xe9<EOR>";
        LinksFile links(linksFile);
        // Links are keyed by the whole record line, so the second Set of this record two lines
        // below replaces QSO 16 with 17, and only two rows are saved.
        links.Set(Credit("SP9XYZ", "20200202", "020200", "80m", "USB"), 16, LinkTime);
        // This is the same instant in local time; it is written as UTC text and reads back equal
        // to LinkTime.
        links.Set(odd, 7, LinkTime.toLocalTime());
        links.Set(Credit("SP9XYZ", "20200202", "020200", "80m", "USB"), 17, LinkTime); // replaces
        links.Save();
        // The odd record's row comes first although it was set second, so Save does not keep
        // insertion order. Its cell is quoted with the inner quote doubled, and the code-page byte
        // becomes two UTF-8 bytes.
        QCOMPARE(ReadBytes(linksFile),
                 LinksHeader +
                     "\"<CALL:6>F/K1\"\"X<NAME:3>A,\xc3\xa9<EOR>\",7,2026-12-01T08:30:00Z\r\n" +
                     LinkRow(Credit("SP9XYZ", "20200202", "020200", "80m", "USB"), 17));
        const LinksFile back = LinksFile::Read(linksFile);
        QCOMPARE(back.Links().size(), 2);
        QVERIFY(back.Find(odd));
        QCOMPARE(back.Find(odd)->QsoNumber, 7);
        QCOMPARE(back.Find(odd)->Linked, LinkTime);
        // A record that differs only in mode finds nothing, because the key is the full record
        // line and not its call, date or band.
        QVERIFY(!back.Find(Credit("SP9XYZ", "20200202", "020200", "80m", "SSB")));
        // less is a separate copy, since back is const; removing from it leaves back as read. The
        // second Remove returns false because nothing is left to remove.
        LinksFile less = back;
        QVERIFY(less.Remove(odd));
        QVERIFY(!less.Remove(odd));
        // Saving over the same path rewrites the whole file with the one remaining row.
        less.Save();
        QCOMPARE(ReadBytes(linksFile),
                 LinksHeader + LinkRow(Credit("SP9XYZ", "20200202", "020200", "80m", "USB"), 17));
    }

    void damagedLinksFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        // A valid link row; each case below spoils one thing about it.
        const QByteArray row = LinkRow(Credit("SP9XYZ", "20200202", "020200", "80m", "USB"), 16);
        QTest::newRow("another header") << "record,QSO\r\n" + row << "row 1: not the header";
        QTest::newRow("not UTF-8") << LinksHeader + "\xff" + row << "row 1: not UTF-8";
        QTest::newRow("open quote") << LinksHeader + "\"" + row << "row 1: a double quote";
        // Row 3 ends without CRLF and holds only a record and a QSO number: two cells.
        QTest::newRow("cut-off row") << LinksHeader + row + "<CALL:4>W1AW,1"
                                     << "row 3: 2 cells";
        // Only ",16," is replaced, so the record cell stays intact and the QSO cell alone is bad.
        QTest::newRow("no QSO number") << LinksHeader + QByteArray(row).replace(",16,", ",x16,")
                                       << "row 2: \"x16\" is no QSO number";
        QTest::newRow("QSO number 0") << LinksHeader + QByteArray(row).replace(",16,", ",0,")
                                      << "row 2: \"0\" is no QSO number";
        QTest::newRow("no time") << LinksHeader + QByteArray(row).replace("2026-12-01T", "")
                                 << "row 2: \"08:30:00Z\" is no date and time";
        // The header counts as row 1, so the first link row is row 2.
        QTest::newRow("empty record") << LinksHeader + ",16,2026-12-01T08:30:00Z\r\n"
                                      << "row 2: no record line";
        // A duplicate record is reported where it appears the second time, row 3.
        QTest::newRow("record twice")
            << LinksHeader + row + row << "row 3: the record line of an earlier row";
        // A blank line is not skipped: it counts as a row with a single empty cell.
        QTest::newRow("blank row") << LinksHeader + "\r\n" + row << "row 2: 1 cells";
    }

    // A damaged links file: a warning after the backup line, no credit linked, the file left
    // as it was.
    void damagedLinksFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        try {
            // Reading a path that does not exist must not throw; the ".none" suffix names a file
            // the folder never has.
            LinksFile::Read(linksFile + QStringLiteral(".none")); // missing: fine
        } catch (const std::exception&) {
            QFAIL("a missing links file is no error");
        }
        WriteBytes(linksFile, content);
        QString error;
        try {
            LinksFile::Read(linksFile);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Only the start is compared: the file path in native separators, then the row and the
        // problem. Any text after that is left free.
        const QString expected = QStringLiteral("The links file %1 is damaged in ")
                                     .arg(QDir::toNativeSeparators(linksFile)) +
                                 problem;
        QVERIFY2(error.startsWith(expected), qPrintable(error));

        // This credit has no exact match in the log, so without a link it ends as "Not in log".
        const QByteArray credit = Credit("SP9XYZ", "20200202", "020200", "80m", "USB");
        WriteCredits({credit});
        const LogbookExport before = LogbookExport::Read(logbook);
        QCOMPARE(Run(false), QString());
        // The warning quotes the read error, the credit falls back to its plain finding, and the
        // summary still counts 0 warnings although a wrn line was written.
        QCOMPARE(Findings(),
                 QStringList({"wrn: No credit is linked by hand: " + error,
                              "ERR: Not in log:   " + QString::fromLatin1(credit), "",
                              "1 ADIF lines processed, 0 QSO's updated, 1 errors, 0 warnings."}));
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), QStringList());
        // The Write neither rewrites nor removes the damaged file.
        QCOMPARE(ReadBytes(linksFile), content);
    }

    // A link in place of each finding; an exact match wins; links that no longer hold.
    void linkedCredits_data()
    {
        // Columns: the credit, the QSO its link names, the expected finding prefixes, the cells
        // Write must set to V, and whether the link survives.
        QTest::addColumn<QByteArray>("credit");
        QTest::addColumn<int>("linkedQso");
        QTest::addColumn<QStringList>("lines");  // the log lines for the credit, without it
        QTest::addColumn<QStringList>("marked"); // QSO/column cells Write sets to V
        QTest::addColumn<bool>("linkStays");
        // SP9XYZ 80m SSB 2020-02-02 02:02 is QSO 16; UA3ABC 20m SSB 2018-05-09 QSO 18 (card R);
        // W1AW 20m SSB 14:30 and 14:30:30 on 2023-01-15 are QSOs 2 and 9; DL1ABC 40m CW QSO 15.
        QTest::newRow("not in log, another mode")
            << Credit("SP9XYZ", "20200202", "020200", "80m", "USB") << 16
            << QStringList{"lnk: QSO 16 chosen by hand: "} << QStringList{"16/" + Lotw} << true;
        QTest::newRow("portable suffix in the credit")
            << Credit("SP9XYZ/P", "20200202", "020200", "80m", "SSB") << 16
            << QStringList{"lnk: QSO 16 chosen by hand: "} << QStringList{"16/" + Lotw} << true;
        QTest::newRow("card credit with a wrong date")
            << Credit("UA3ABC", "20180512", "", "20m", "SSB", true) << 18
            << QStringList{"lnk: QSO 16 chosen by hand: "}.replaceInStrings("16", "18")
            << QStringList{"18/" + Paper} << true;
        // Two QSOs of the call lie within the window, and the link picks QSO 9, so only that one
        // is marked.
        QTest::newRow("two in the window: only the linked one")
            << Credit("W1AW", "20230115", "143030", "20m", "SSB") << 9
            << QStringList{"lnk: QSO 9 chosen by hand: "} << QStringList{"9/" + Lotw} << true;
        // The credit matches QSO 15 exactly, so it produces no finding, marks 15 rather than the
        // linked 16, and its row is dropped from the file.
        QTest::newRow("exact match wins, link dropped")
            << Credit("DL1ABC", "20210704", "060700", "40m", "CW") << 16 << QStringList{}
            << QStringList{"15/" + Lotw} << false;
        // Here the link names no QSO of the log; a warning comes first, then the usual error, and
        // the row stays in the file.
        QTest::newRow("QSO number gone")
            << Credit("SP9XYZ", "20200202", "020200", "80m", "USB") << 999
            << QStringList{"wrn: The QSO linked by hand to this credit is not in the log:   ",
                           "ERR: Not in log:   "}
            << QStringList{} << true;
        QTest::newRow("QSO of another call")
            << Credit("SP9XYZ", "20200202", "020200", "80m", "USB") << 17
            << QStringList{"wrn: The QSO linked by hand to this credit is not in the log:   ",
                           "ERR: Not in log:   "}
            << QStringList{} << true;
        // The link fails, so the credit falls back to its wrong-date warning and still marks QSO
        // 16, while the row stays.
        QTest::newRow("stale link, then a warning as before, still marked")
            << Credit("SP9XYZ", "20200202", "050000", "80m", "SSB") << 17
            << QStringList{"wrn: The QSO linked by hand to this credit is not in the log:   ",
                           "wrn: Wrong date:   "}
            << QStringList{"16/" + Lotw} << true;
    }

    void linkedCredits()
    {
        QFETCH(QByteArray, credit);
        QFETCH(int, linkedQso);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, marked);
        QFETCH(bool, linkStays);
        // A second credit, matched exactly and without a link, is marked as always.
        const QByteArray other = Credit("JA1ABC", "20191111", "111100", "20m", "FT8");
        WriteCredits({credit, other});
        const QByteArray links = LinksHeader + LinkRow(credit, linkedQso);
        WriteBytes(linksFile, links);
        const LogbookExport before = LogbookExport::Read(logbook);

        // A credit counts as matched when it is linked, when it has no findings, or when its last
        // finding is a warning; only a final ERR leaves it unmatched.
        const bool linked = lines.value(0).startsWith(QStringLiteral("lnk:"));
        const bool matched =
            linked || lines.isEmpty() || lines.last().startsWith(QStringLiteral("wrn"));
        QStringList expected;
        for (const QString& line : lines)
            expected << line + QString::fromLatin1(credit);
        // For example, "QSO number gone" has a wrn line and an ERR line: not linked and not
        // matched, so 1 verified and 1 error. "stale link" is matched with lines, so 2 verified
        // and 1 warning, and its link warning is not counted.
        expected << (linked ? QStringLiteral("1 credit was linked by hand.")
                            : QStringLiteral("0 credits were linked by hand."))
                 << ""
                 << QStringLiteral(
                        "2 ADIF lines processed, %1 QSO's verified, %2 errors, %3 warnings.")
                        .arg(matched ? 2 : 1)
                        .arg(matched ? 0 : 1)
                        .arg(!linked && matched && !lines.isEmpty() ? 1 : 0);
        QCOMPARE(Run(true), QString());
        QCOMPARE(Findings(), expected);
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), QStringList());
        const QByteArray kept = linkStays ? links : LinksHeader;
        QCOMPARE(ReadBytes(linksFile), kept);

        // The links file is restored first, because the Verify may have removed the row.
        WriteBytes(linksFile, links);
        QCOMPARE(Run(false), QString());
        // Write logs the same lines as Verify; only the summary says "updated".
        expected.last().replace(QStringLiteral("verified"), QStringLiteral("updated"));
        QCOMPARE(Findings(), expected);
        QStringList changes;
        // Only cells not already V are expected to change. For example, QSO 18 holds R in the card
        // column, giving "18/QSL_Rcvd: R -> V".
        for (const QString& cell : marked + QStringList{"17/" + Lotw}) {
            const QString qso = cell.section(u'/', 0, 0), column = cell.section(u'/', 1);
            if (before.Cell(qso, column) != QLatin1String("V"))
                changes
                    << QStringLiteral("%1/%2: %3 -> V").arg(qso, column, before.Cell(qso, column));
        }
        QStringList changed = LogbookExport::Differences(before, LogbookExport::Read(logbook));
        // Both lists are sorted so that the order of the changes does not matter.
        changed.sort();
        changes.sort();
        QCOMPARE(changed, changes);
        QCOMPARE(ReadBytes(linksFile), kept);
    }

    // The record line is the key: a new download that writes the same credit at another line
    // keeps its link; a credit whose record changed has none.
    void linkKeptAcrossNewDownload()
    {
        const QByteArray credit = Credit("SP9XYZ", "20200202", "020200", "80m", "USB");
        WriteCredits({credit});
        LinksFile links(linksFile);
        links.Set(credit, 16, LinkTime);
        links.Save();
        WriteCredits({Credit("K9ZZZ", "20230115", "143000", "20m", "SSB"), credit,
                      Credit("SP9XYZ", "20200202", "020200", "80m", "LSB")});
        QCOMPARE(Run(true), QString());
        const QString record = QString::fromLatin1(credit);
        // Only the first three lines, the findings, are compared, in credit-file order.
        QCOMPARE(Findings().mid(0, 3),
                 QStringList(
                     {"ERR: Not in log:   " +
                          QString::fromLatin1(Credit("K9ZZZ", "20230115", "143000", "20m", "SSB")),
                      "lnk: QSO 16 chosen by hand: " + record,
                      "ERR: Not in log:   " + QString::fromLatin1(Credit(
                                                  "SP9XYZ", "20200202", "020200", "80m", "LSB"))}));
        // The linked count is the third line from the end, before the blank line and the summary.
        QCOMPARE(report->Lines().at(report->Lines().size() - 3),
                 QStringLiteral("1 credit was linked by hand."));
    }

    // Links left out, and a links file without links: every byte of the log, the report and
    // the logbook as without a links file.
    void withoutLinksAsBefore_data()
    {
        QTest::addColumn<QByteArray>("links");
        QTest::addColumn<bool>("useLinks");
        const QByteArray row = LinkRow(Credit("SP9XYZ", "20200202", "020200", "80m", "USB"), 16);
        QTest::newRow("links left out") << LinksHeader + row << false;
        QTest::newRow("damaged file, links left out") << "junk\r\n" + row << false;
        QTest::newRow("header only") << LinksHeader << true;
    }

    void withoutLinksAsBefore()
    {
        QFETCH(QByteArray, links);
        QFETCH(bool, useLinks);
        // The report is written here, unlike in init, so that the mismatch CSV can be compared
        // byte for byte.
        job->SetWriteReport(true);
        WriteCredits({Credit("SP9XYZ", "20200202", "020200", "80m", "USB"),
                      Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
                      Credit("W1AW", "20230115", "143030", "20m", "SSB")});
        const QString reportFile = dir->filePath(QStringLiteral("credits-mismatches.csv"));
        const LogbookExport before = LogbookExport::Read(logbook);
        // The raw bytes of the logbook, restored before the second Write so that both Writes start
        // from the same file.
        const QByteArray original = ReadBytes(logbook);
        QCOMPARE(Run(false), QString());
        const QByteArrayList texts = report->Texts;
        const QByteArray csv = ReadBytes(reportFile);
        const QStringList changes =
            LogbookExport::Differences(before, LogbookExport::Read(logbook));
        // With no links file, the first Write changes exactly one cell.
        QCOMPARE(changes.size(), 1);

        // Write again on the logbook as it was marks the same QSOs and logs the same lines.
        WriteBytes(logbook, original);
        WriteBytes(linksFile, links);
        // When links are left out, even a damaged file must not produce the "No credit is linked
        // by hand" warning. A header-only file is used but holds no links.
        job->SetUseLinks(useLinks);
        QCOMPARE(Run(false), QString());
        QCOMPARE(report->Texts, texts);
        QCOMPARE(ReadBytes(reportFile), csv);
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), changes);
        // The links file is left exactly as written, the damaged one included.
        QCOMPARE(ReadBytes(linksFile), links);
    }

    // A credit linked by hand stays in the report, so that its link can be seen and removed.
    void linkedCreditInReport()
    {
        job->SetWriteReport(true);
        const QByteArray credit = Credit("SP9XYZ", "20200202", "020200", "80m", "USB");
        WriteCredits({credit});
        WriteBytes(linksFile, LinksHeader + LinkRow(credit, 16));
        QCOMPARE(Run(true), QString());
        const QString reportFile = dir->filePath(QStringLiteral("credits-mismatches.csv"));
        // The linked credit is the one credit counted as needing a look.
        QCOMPARE(report->Lines().last(), QStringLiteral("Details of 1 credit that needs a look: ") +
                                             QDir::toNativeSeparators(reportFile));
        const QList<QStringList> rows =
            LogbookExport::ParseCsv(QString::fromUtf8(ReadBytes(reportFile)));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).mid(0, 3), QStringList({"2", "lnk: QSO 16 chosen by hand", "SP9XYZ"}));
        QCOMPARE(rows.at(1).value(10), QStringLiteral("16")); // the nearest QSO
    }

    // The links file is replaced as a whole: where the new file cannot be made, the one before
    // stays as it was and nothing is left beside it.
    void linksFileReplacedWhole()
    {
        // The file is created first and the folder is then made unwritable, so Save cannot place a
        // new file beside the old one.
        const QString folder = dir->filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/credits-links.csv");
        const QByteArray content = LinksHeader + LinkRow("<CALL:4>W1AW<EOR>", 1);
        WriteBytes(path, content);
        LinksFile links = LinksFile::Read(path);
        links.Set("<CALL:4>W1AW<EOR>", 2, LinkTime);
        // Owner read and execute only, so the existing file stays readable.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(folder + QStringLiteral("/probe"));
        // If a file can still be created in the folder, this case cannot test anything: write
        // access is restored so the folder can be deleted, and the case is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("a read-only folder takes files for this user");
        }
        QString error;
        try {
            links.Save();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Permissions are restored before any check, because a failed QCOMPARE returns from the
        // slot and would leave the folder impossible to delete.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(error, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(path));
        QCOMPARE(ReadBytes(path), content);
        // Only the old file remains, with nothing left beside it from the failed Save.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"credits-links.csv"});
    }
};

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestHandLinks)
#include "tst_handlinks.moc"
