// The plan of what to submit on a logbook made for it (see PlanFixture.h): the suggestions, the
// QSO chosen for each slot and its alternatives, the log and the summary line, the CSV bytes,
// links by hand, and credit lines that cannot be read.
#include "LogbookExport.h"
#include "PlanFixture.h"
#include "RecordingReport.h"

#include "logbook/JetLogbookEngine.h"
#include "plan/SubmitPlan.h"
#include "reconcile/ManualLink.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// Builds one ADIF credit record. Each field is written as <NAME:length>value, where length is the
// value's byte count; for example, BAND "20M" gives "<BAND:3>20M". Every record gets LOTW_QSL_RCVD
// V and CREDIT_GRANTED DXCC.
QByteArray Credit(const QByteArray& call, const QByteArray& date, const QByteArray& time,
                  const QByteArray& band, const QByteArray& mode, const QByteArray& dxcc)
{
    const auto field = [](const QByteArray& name, const QByteArray& value) {
        return "<" + name + ":" + QByteArray::number(value.size()) + ">" + value;
    };
    return field("CALL", call) + field("QSO_DATE", date) + field("TIME_ON", time) +
           field("BAND", band) + field("MODE", mode) + field("DXCC", dxcc) +
           field("LOTW_QSL_RCVD", "V") + "<CREDIT_GRANTED:4>DXCC<EOR>";
}

// Line 4 matches three QSOs in its window (2, 5 and 9) and so none without its link by hand;
// line 5 is no credit.
const QByteArrayList CreditLines = {
    "<EOH>",
    Credit("W1AW", "20230115", "000000", "20M", "SSB", "291"),
    Credit("JA1ABC", "20191111", "111100", "20M", "FT8", "339"),
    Credit("W1AW", "20230115", "143000", "20M", "SSB", "291"),
    "<CALL:4>W1AW<EOR>",
};

const QStringList ExpectedPlan = {
    QStringLiteral("  DXCC-M"),
    QStringLiteral("    29 Canary Islands: QSO 23 EA8/G3ABC 2023-01-15 14:30:00 2m FM, LoTW"),
    QStringLiteral("    108 Brazil: QSO 19 PY2AAA 2017-10-10 10:10:00 10m SSTV, LoTW"),
    QStringLiteral("    230 Fed. Rep. of Germany: QSO 15 DL1ABC 2021-07-04 06:07:00 40m CW, LoTW "
                   "(2 more: QSO 12, QSO 11)"),
    QStringLiteral("  DXCC-CW"),
    QStringLiteral("    230 Fed. Rep. of Germany, CW: QSO 15 DL1ABC 2021-07-04 06:07:00 40m CW, "
                   "LoTW (2 more: QSO 12, QSO 11)"),
    QStringLiteral("    291 United States of America, CW: QSO 6 W1AW 2023-01-15 14:30:00 20m CW, "
                   "LoTW"),
    QStringLiteral("  DXCC-PH"),
    QStringLiteral(
        "    29 Canary Islands, Phone: QSO 23 EA8/G3ABC 2023-01-15 14:30:00 2m FM, LoTW"),
    QStringLiteral("    108 Brazil, Phone: QSO 19 PY2AAA 2017-10-10 10:10:00 10m SSTV, LoTW"),
    QStringLiteral("  DXCC-40"),
    QStringLiteral("    230 Fed. Rep. of Germany, 40M: QSO 15 DL1ABC 2021-07-04 06:07:00 40m CW, "
                   "LoTW"),
    QStringLiteral("    291 United States of America, 40M: QSO 7 W1AW 2023-01-15 14:30:00 40m SSB, "
                   "card"),
    QStringLiteral("  DXCC-15"),
    QStringLiteral("    230 Fed. Rep. of Germany, 15M: QSO 12 W1ABC/MM 2023-01-01 00:01:00 15m CW, "
                   "LoTW (1 more: QSO 11)"),
    QStringLiteral("  DXCC-10"),
    QStringLiteral("    108 Brazil, 10M: QSO 19 PY2AAA 2017-10-10 10:10:00 10m SSTV, LoTW"),
    QStringLiteral("  DXCC-2"),
    QStringLiteral("    29 Canary Islands, 2M: QSO 23 EA8/G3ABC 2023-01-15 14:30:00 2m FM, LoTW"),
    QStringLiteral("  DXCC-CHAL"),
    QStringLiteral("    108 Brazil, 10M: QSO 19 PY2AAA 2017-10-10 10:10:00 10m SSTV, LoTW"),
    QStringLiteral("    230 Fed. Rep. of Germany, 40M: QSO 15 DL1ABC 2021-07-04 06:07:00 40m CW, "
                   "LoTW"),
    QStringLiteral("    230 Fed. Rep. of Germany, 15M: QSO 12 W1ABC/MM 2023-01-01 00:01:00 15m CW, "
                   "LoTW (1 more: QSO 11)"),
    QStringLiteral("    291 United States of America, 40M: QSO 7 W1AW 2023-01-15 14:30:00 40m SSB, "
                   "card"),
    QStringLiteral("  DXCC-SAT"),
    QStringLiteral("    29 Canary Islands: QSO 23 EA8/G3ABC 2023-01-15 14:30:00 2m FM, LoTW"),
};

// One CSV row per suggestion, each ending in CRLF. Slot band is empty except for band and
// Challenge awards, and mode group is empty except for DXCC-CW and DXCC-PH. Alternatives are QSO
// numbers separated by spaces, for example "12 11" for entity 230.
const QByteArray ExpectedCsv =
    "award,entity,entity name,slot band,mode group,QSO,call,begin,band,mode,confirmed by,"
    "alternatives\r\n"
    "DXCC-M,29,Canary Islands,,,23,EA8/G3ABC,2023-01-15 14:30:00,2m,FM,LoTW,\r\n"
    "DXCC-M,108,Brazil,,,19,PY2AAA,2017-10-10 10:10:00,10m,SSTV,LoTW,\r\n"
    "DXCC-M,230,Fed. Rep. of Germany,,,15,DL1ABC,2021-07-04 06:07:00,40m,CW,LoTW,12 11\r\n"
    "DXCC-CW,230,Fed. Rep. of Germany,,CW,15,DL1ABC,2021-07-04 06:07:00,40m,CW,LoTW,12 11\r\n"
    "DXCC-CW,291,United States of America,,CW,6,W1AW,2023-01-15 14:30:00,20m,CW,LoTW,\r\n"
    "DXCC-PH,29,Canary Islands,,Phone,23,EA8/G3ABC,2023-01-15 14:30:00,2m,FM,LoTW,\r\n"
    "DXCC-PH,108,Brazil,,Phone,19,PY2AAA,2017-10-10 10:10:00,10m,SSTV,LoTW,\r\n"
    "DXCC-40,230,Fed. Rep. of Germany,40M,,15,DL1ABC,2021-07-04 06:07:00,40m,CW,LoTW,\r\n"
    "DXCC-40,291,United States of America,40M,,7,W1AW,2023-01-15 14:30:00,40m,SSB,card,\r\n"
    "DXCC-15,230,Fed. Rep. of Germany,15M,,12,W1ABC/MM,2023-01-01 00:01:00,15m,CW,LoTW,11\r\n"
    "DXCC-10,108,Brazil,10M,,19,PY2AAA,2017-10-10 10:10:00,10m,SSTV,LoTW,\r\n"
    "DXCC-2,29,Canary Islands,2M,,23,EA8/G3ABC,2023-01-15 14:30:00,2m,FM,LoTW,\r\n"
    "DXCC-CHAL,108,Brazil,10M,,19,PY2AAA,2017-10-10 10:10:00,10m,SSTV,LoTW,\r\n"
    "DXCC-CHAL,230,Fed. Rep. of Germany,40M,,15,DL1ABC,2021-07-04 06:07:00,40m,CW,LoTW,\r\n"
    "DXCC-CHAL,230,Fed. Rep. of Germany,15M,,12,W1ABC/MM,2023-01-01 00:01:00,15m,CW,LoTW,11\r\n"
    "DXCC-CHAL,291,United States of America,40M,,7,W1AW,2023-01-15 14:30:00,40m,SSB,card,\r\n"
    "DXCC-SAT,29,Canary Islands,,,23,EA8/G3ABC,2023-01-15 14:30:00,2m,FM,LoTW,\r\n";

void WriteCredits(const QString& path, const QByteArrayList& lines)
{
    WriteAll(path, lines.join("\r\n") + "\r\n");
}

} // namespace

class TestSubmitPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixtureReadsAsMade();
    void plan();
    void linkByHandCounts();
    void nothingToSubmit();
    void entityZeroAndAdifNames();
    void summaryWords_data();
    void summaryWords();
    void unreadableRow();
    void errors();

private:
    // Shared by all cases. Cases that change a logbook work on copies (damaged.mdb, or a fixture
    // made in their own folder), so logbook stays as initTestCase made it.
    QTemporaryDir dir;
    QString logbook;
    QString credits;
};

void TestSubmitPlan::initTestCase()
{
    QVERIFY(dir.isValid());
    logbook = PlanFixture::Make(dir);
    credits = dir.filePath(QStringLiteral("credits.adi"));
    WriteCredits(credits, CreditLines);
    // The engine is opened only to hand LinkCredit the logbook's QSOs.
    const std::unique_ptr<ILogbook> log = JetLogbookEngine().OpenDatabase(logbook, false);
    LinkCredit(credits, CreditLines.at(3), log->Qsos(), 9,
               QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
}

// mdb-export, another reader, sees the rows as the fixture means them.
void TestSubmitPlan::fixtureReadsAsMade()
{
    // Reads the logbook with mdb-export, a reader separate from the one the plan uses.
    const LogbookExport table = LogbookExport::Read(logbook);
    QVERIFY(table.ok);
    // Each DXCCID written into a row's fixed area by SetLong reads back as written.
    for (const auto& [qso, entity] : PlanFixture::Entities())
        QCOMPARE(table.Cell(QString::number(qso), QStringLiteral("DXCCID")),
                 QString::number(entity));
    // Each text cell written by the page writer reads back as written.
    for (const PlanFixture::Change& change : PlanFixture::TextChanges())
        QCOMPARE(table.Cell(QString::number(change.Qso), QString::fromLatin1(change.Column)),
                 QString::fromLatin1(change.Value));
    // QSO 16 got no DXCCID, so its null bit stays clear and the cell exports as empty.
    QCOMPARE(table.Cell(QStringLiteral("16"), QStringLiteral("DXCCID")), QString());
    // QSO 1's entity comes from the copied fixture, not from Entities().
    QCOMPARE(table.Cell(QStringLiteral("1"), QStringLiteral("DXCCID")), QStringLiteral("291"));
    // The demo's copy (the plan screenshot's logbook) is this fixture, byte for byte.
    QCOMPARE(ReadAll(QStringLiteral(DXCC_SOURCE_DIR "/tools/demo/plan-logbook.mdb")),
             ReadAll(logbook));
}

void TestSubmitPlan::plan()
{
    // Both files are read before the plan so the end of the case can show that planning writes
    // neither.
    const QByteArray before = ReadAll(logbook);
    const QByteArray creditBytes = ReadAll(credits);
    RecordingReport report;
    SubmitPlan plan(report);
    plan.PlanSubmissions(credits, logbook);
    QVERIFY(!plan.Aborted());

    QStringList lines = report.Lines();
    // The report opens with its heading and two empty lines.
    QCOMPARE(lines.mid(0, 3),
             (QStringList{QStringLiteral("Looking for confirmed QSOs of the DXKeeper database that "
                                         "would add credits..."),
                          QString(), QString()}));
    QVERIFY2(lines.value(3).startsWith(
                 QStringLiteral("wrn: Line 5 of the credit file cannot be read and was left "
                                "out: ")),
             qPrintable(lines.value(3)));
    // These are QSOs 4 and 16, which are confirmed but have a NULL DXCCID.
    QCOMPARE(lines.value(4), QStringLiteral("wrn: 2 confirmed QSOs have no DXCC entity (DXCCID) "
                                            "and were not planned."));
    QCOMPARE(lines.mid(5, ExpectedPlan.size()), ExpectedPlan);
    // The 17 credits are 3 new entities (29, 108, 230), 5 band slots (40 m twice, 15 m, 10 m, 2
    // m), 4 mode slots (CW twice, Phone twice), 4 Challenge slots and the one DXCC-SAT slot. They
    // come from QSOs 23, 19, 15, 6, 7 and 12.
    const QString summary =
        QStringLiteral("6 QSOs confirmed but not credited would add 17 credits: 3 new entities, "
                       "5 band slots, 4 mode slots, 4 Challenge slots.");
    // After the plan lines come an empty line, the summary, and the CSV's path in native
    // separators.
    QCOMPARE(lines.mid(5 + ExpectedPlan.size()),
             (QStringList{QString(), summary,
                          QStringLiteral("The plan: ") +
                              QDir::toNativeSeparators(dir.filePath("credits-to-submit.csv"))}));
    QCOMPARE(plan.Summary(), summary.toLatin1());

    // The CSV lies beside the credit file, named after it: credits.adi gives
    // credits-to-submit.csv.
    QCOMPARE(plan.CsvPath(), dir.filePath(QStringLiteral("credits-to-submit.csv")));
    QCOMPARE(ReadAll(plan.CsvPath()), ExpectedCsv);
    // Neither the logbook nor the credit file changed.
    QCOMPARE(ReadAll(logbook), before);
    QCOMPARE(ReadAll(credits), creditBytes);
}

// Without the links, QSO 9 (linked by hand to line 4) is a confirmed QSO no credit matches, of
// an entity (1) no credit has.
void TestSubmitPlan::linkByHandCounts()
{
    RecordingReport report;
    SubmitPlan plan(report);
    plan.SetUseLinks(false);
    plan.PlanSubmissions(credits, logbook);
    QStringList filled;
    // Award, entity, band and mode group are joined directly, so "DXCC-M 1 " has both the band and
    // the mode group empty.
    for (const PlanSuggestion& s : plan.Suggestions())
        if (s.Chosen.Number == 9)
            filled << s.Slot.Award() + u' ' + QString::number(s.Slot.Entity) + u' ' + s.Slot.Band +
                          s.Slot.ModeGroup;
    QCOMPARE(filled,
             (QStringList{QStringLiteral("DXCC-M 1 "), QStringLiteral("DXCC-PH 1 Phone"),
                          QStringLiteral("DXCC-20 1 20M"), QStringLiteral("DXCC-CHAL 1 20M")}));
    // 17 suggestions plus the four slots of QSO 9 make 21.
    QCOMPARE(plan.Suggestions().size(), size_t(21));
}

// The warning and the summary in the words of their counts, for the credits the sample server
// gives (what the demo downloads; the demo's logbook is this fixture) and those of the plan
// window's screenshot.
void TestSubmitPlan::summaryWords_data()
{
    QTest::addColumn<QString>("creditFile");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("summary");
    // Both files leave one QSO without an entity, which checks the singular wording ("1 … QSO has
    // … was").
    const QString one =
        QStringLiteral("wrn: 1 confirmed QSO has no DXCC entity (DXCCID) and was not planned.");
    QTest::newRow("the demo's download")
        << "sample-credits.adi" << one
        << "2 QSOs confirmed but not credited would add 6 credits: 1 new entity, 2 band slots, "
           "1 mode slot, 1 Challenge slot.";
    QTest::newRow("the plan window's screenshot")
        << "credits-K1ABC.adi" << one
        << "7 QSOs confirmed but not credited would add 21 credits: 4 new entities, 6 band "
           "slots, 5 mode slots, 5 Challenge slots.";
}

void TestSubmitPlan::summaryWords()
{
    QFETCH(QString, creditFile);
    QFETCH(QString, warning);
    QFETCH(QString, summary);
    // The file is copied into a folder of the case's own because the plan writes its CSV beside
    // the credit file.
    QTemporaryDir here;
    const QString file = here.filePath(creditFile);
    QVERIFY(QFile::copy(QStringLiteral(DXCC_TEST_DATA "/download/") + creditFile, file));
    RecordingReport report;
    SubmitPlan plan(report);
    plan.PlanSubmissions(file, logbook);
    QVERIFY(report.Lines().contains(warning));
    QCOMPARE(plan.Summary(), summary.toLatin1());
}

// Credits that fill every slot the confirmed QSOs would: nothing to submit, and a plan file of
// the header alone.
void TestSubmitPlan::nothingToSubmit()
{
    QTemporaryDir here;
    const QString file = here.filePath(QStringLiteral("all.adi"));
    // Keeps the header and the three readable credits, then adds credits that fill the band and
    // mode slots of entities 230, 291, 108 and 29.
    QByteArrayList lines = CreditLines.mid(0, 4);
    lines << Credit("X1X", "20200101", "000000", "40M", "CW", "230")
          << Credit("X1X", "20200101", "000000", "15M", "CW", "230")
          << Credit("X1X", "20200101", "000000", "40M", "CW", "291")
          << Credit("X1X", "20200101", "000000", "10M", "SSTV", "108")
          << Credit("X1X", "20200101", "000000", "2M", "FM", "29");
    WriteCredits(file, lines);
    RecordingReport report;
    SubmitPlan plan(report);
    // Without links, QSO 9 stays uncredited and keeps entity 1's four slots open.
    plan.SetUseLinks(false);
    plan.PlanSubmissions(file, logbook);
    // QSO 23's satellite slot stays open: the credit of entity 29 matches no satellite QSO.
    QCOMPARE(plan.Suggestions().size(), size_t(5)); // entity 1 (QSO 9) and DXCC-SAT 29
    // The second insert at index 4 goes before the first, so the W1AW credit of entity 1 comes
    // first. The EA8/G3ABC credit carries QSO 23's own call and time, which closes its satellite
    // slot.
    lines.insert(4, Credit("EA8/G3ABC", "20230115", "143000", "2M", "FM", "29"));
    lines.insert(4, Credit("W1AW", "20230115", "143030", "20M", "SSB", "1"));
    WriteCredits(file, lines);
    // The same plan object is run again. Its suggestions are replaced, not added to: 5 become 0.
    plan.PlanSubmissions(file, logbook);
    QCOMPARE(plan.Suggestions().size(), size_t(0));
    // The second-to-last report line.
    QCOMPARE(report.Lines().mid(report.Lines().size() - 2, 1),
             QStringList{QStringLiteral("Nothing to submit: every confirmed QSO is credited or "
                                        "fills no new slot.")});
    // With nothing to suggest, the CSV is still written, holding the header alone.
    QCOMPARE(ReadAll(plan.CsvPath()),
             QByteArray("award,entity,entity name,slot band,mode group,QSO,call,begin,band,mode,"
                        "confirmed by,alternatives\r\n"));
}

// ADIF's entity 0 (no entity) is no entity to plan for: QSO 4, confirmed, given 0, is counted in
// the warning as it was without an entity. QSO 16 given entity 339, whose Country is empty, is
// named from ADIF's list.
void TestSubmitPlan::entityZeroAndAdifNames()
{
    QTemporaryDir here;
    // Made in a separate folder because SetLong changes the file in place.
    const QString changed = PlanFixture::Make(here);
    // Entity 0 is treated like a NULL entity. With QSO 16 now given 339, QSO 4 is the only QSO
    // left in the warning.
    PlanFixture::SetLong(changed, QStringLiteral("DXCCID"), 4, 0);
    PlanFixture::SetLong(changed, QStringLiteral("DXCCID"), 16, 339);
    RecordingReport report;
    SubmitPlan plan(report);
    plan.PlanSubmissions(credits, changed);
    QVERIFY2(report.Lines().contains(QStringLiteral(
                 "wrn: 1 confirmed QSO has no DXCC entity (DXCCID) and was not planned.")),
             qPrintable(report.Lines().join(u'\n')));
    QStringList japan;
    for (const PlanSuggestion& s : plan.Suggestions()) {
        // No suggestion may carry entity 0.
        QVERIFY(s.Slot.Entity != 0);
        if (s.Slot.Entity == 339)
            japan << s.Slot.Award() + u' ' + s.EntityName;
    }
    // Mixed and 20 m are credited (line 3); QSO 16 is 80 m SSB by card.
    QCOMPARE(japan, (QStringList{QStringLiteral("DXCC-PH JAPAN"), QStringLiteral("DXCC-80 JAPAN"),
                                 QStringLiteral("DXCC-CHAL JAPAN")}));
    // The name JAPAN comes from ADIF's list because QSO 16's Country cell is empty.
    QVERIFY(report.Lines().contains(QStringLiteral(
        "    339 JAPAN, 80M: QSO 16 SP9XYZ 2020-02-02 02:02:00 80m SSB, card")));
}

// A row libmdb cannot decode (QSO 23, the satellite QSO): counted in a warning, as Verify does,
// and its slots are not suggested.
void TestSubmitPlan::unreadableRow()
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    // The damage is done on a copy in memory and written to damaged.mdb, so the shared logbook
    // keeps its bytes.
    QByteArray file = ReadAll(logbook);
    const auto [page, row] = PlanFixture::Places(logbook).value(23);
    DamageRow(file, page, row);
    WriteAll(damaged, file);
    RecordingReport report;
    SubmitPlan plan(report);
    plan.PlanSubmissions(credits, damaged);
    QVERIFY(report.Lines().contains(
        QStringLiteral("wrn: 1 QSO of the logbook could not be read and was not compared.")));
    // The damaged QSO is never chosen, even for slots that another QSO could fill.
    for (const PlanSuggestion& s : plan.Suggestions())
        QVERIFY(s.Chosen.Number != 23);
    QCOMPARE(plan.Suggestions().size(), size_t(13)); // 17 less M, PH, 2 m and SAT of entity 29
}

void TestSubmitPlan::errors()
{
    RecordingReport report;
    SubmitPlan plan(report);
    // A missing credit file and a missing logbook each throw instead of producing an empty plan.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             plan.PlanSubmissions(dir.filePath("missing.adi"), logbook));
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             plan.PlanSubmissions(credits, dir.filePath("missing.mdb")));
    // The failed run with missing.adi leaves no CSV named after it.
    QVERIFY(!QFile::exists(dir.filePath("missing-to-submit.csv")));
}

QTEST_GUILESS_MAIN(TestSubmitPlan)
#include "tst_submitplan.moc"
