// The DXCC progress matrix on files made for it (see ProgressFixture.h): each cell state and the
// best one winning, deleted entities counted apart, Satellite, the Challenge total, an entity
// only the credit file has, rows without an entity, a cell's credits and QSOs, the CSV bytes,
// the page read back by an HTML parser, and files that cannot be read.
#include "LogbookExport.h"
#include "ProgressFixture.h"
#include "RecordingReport.h"

#include "lotw/HtmlDocument.h"
#include "progress/DxccProgress.h"
#include "progress/ProgressCsv.h"

#include <QTest>

namespace {

// The CSV expected from the fixture's files: rows end in CRLF, and the header has entity, name and
// deleted followed by 16 slot columns (Mixed, CW, Phone, Digital, 160M to 2M, SAT). The cell
// letters match cells_data: L is a LoTW credit, Q a card credit, C confirmed, W worked, and an
// empty field means nothing. The 11 rows are 10 current entities plus 81, the only one marked yes.
const QByteArray ExpectedCsv =
    "entity,name,deleted,Mixed,CW,Phone,Digital,160M,80M,40M,30M,20M,17M,15M,12M,10M,6M,2M,SAT\r\n"
    "1,CANADA,,C,,C,,,,,,C,,,,,,,\r\n"
    "29,CANARY IS.,,L,,L,,,,,,,,,,,,L,L\r\n"
    "54,EUROPEAN RUSSIA,,W,,W,,,,,,W,,,,,,,\r\n"
    "81,GERMANY,yes,Q,Q,,W,,Q,,,,W,,,,,,\r\n"
    "108,BRAZIL,,C,,C,,,,,,,,,,C,,,\r\n"
    "170,NEW ZEALAND,,W,,W,,,,,,W,,,,,,,\r\n"
    "230,FEDERAL REPUBLIC OF GERMANY,,C,C,,,,,C,,,,C,,,,,\r\n"
    "246,SOVEREIGN MILITARY ORDER OF MALTA,,L,,L,,,,,,L,,,,,,,\r\n"
    "291,UNITED STATES OF AMERICA,,L,C,L,,,,C,,L,,,,,,,\r\n"
    "339,JAPAN,,L,,,L,,,,,L,,,,,,,\r\n"
    "497,CROATIA,,W,,,W,,,,,W,,,,,,,\r\n";

// Linear scan over the rows; returns nullptr when the entity has no row, which cells and warnings
// rely on.
const ProgressRow* RowOf(const ProgressMatrix& matrix, qint64 entity)
{
    for (const ProgressRow& row : matrix.Rows())
        if (row.Entity == entity)
            return &row;
    return nullptr;
}

// The row's index in Rows(), found by pointer difference, because EntriesOf takes a row position
// rather than an entity number.
std::size_t PlaceOf(const ProgressMatrix& matrix, qint64 entity)
{
    return std::size_t(RowOf(matrix, entity) - matrix.Rows().data());
}

// Maps a CSV column name to its index, which is also the index into a row's Cells and the totals'
// count arrays.
int ColumnNamed(const QString& name)
{
    for (int column = 0; column < ProgressColumns::Count; ++column)
        if (ProgressColumns::CsvName(column) == name)
            return column;
    // qFatal ends the process, so a misspelt column name in the test data stops the run instead of
    // reading some other cell.
    qFatal("no column %s", qPrintable(name));
}

} // namespace

// initTestCase draws the matrix once, and most slots read that shared result; files and errors
// build their own DxccProgress.
class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void csvBytes();
    void warnings();
    void totals();
    void cellEntries_data();
    void cellEntries();
    void files();
    void errors();

private:
    // dir lives as long as the test object, so the logbook and credit file stay in place for every
    // slot; matrix and lines hold the one drawing made in initTestCase.
    QTemporaryDir dir;
    QString logbook;
    QString credits;
    ProgressMatrix matrix;
    QStringList lines;
};

void TestProgress::initTestCase()
{
    QVERIFY(dir.isValid());
    logbook = ProgressFixture::MakeLogbook(dir);
    credits = ProgressFixture::MakeCredits(dir);
    // QSO 21 is stored with DXCCID 0, not NULL, so the no-entity count also sees the explicit
    // zero.
    QCOMPARE(LogbookExport::Read(logbook).Cell(QStringLiteral("21"), QStringLiteral("DXCCID")),
             QStringLiteral("0"));
    RecordingReport report;
    DxccProgress progress(report);
    progress.DrawMatrix(credits, logbook);
    // Aborted is false, so the matrix was drawn to the end; the warnings only went to the report,
    // whose lines are kept for the warnings slot.
    QVERIFY(!progress.Aborted());
    matrix = progress.Matrix();
    lines = report.Lines();
}

void TestProgress::cells_data()
{
    QTest::addColumn<qint64>("entity");
    QTest::addColumn<QString>("column");
    QTest::addColumn<CellState>("state");
    // Each row names its column as text; cells turns it into an index through ColumnNamed.
    const auto add = [](const char* name, qint64 entity, const char* column, CellState state) {
        QTest::newRow(name) << entity << QString::fromLatin1(column) << state;
    };
    add("LoTW credit of a QSO", 291, "20M", CellState::LotwCredit);
    add("LoTW credit wins over the confirmed QSO 3", 291, "Phone", CellState::LotwCredit);
    add("confirmed by LoTW, not credited", 291, "CW", CellState::Confirmed);
    add("confirmed by card, not credited", 291, "40M", CellState::Confirmed);
    add("no QSO of that slot", 291, "Digital", CellState::Empty);
    add("a data mode in Digital", 339, "Digital", CellState::LotwCredit);
    add("an image mode in Phone", 108, "Phone", CellState::Confirmed);
    add("card credit", 81, "80M", CellState::CardCredit);
    add("card credit wins over worked", 81, "Mixed", CellState::CardCredit);
    add("worked beside a card credit", 81, "17M", CellState::Worked);
    add("worked only", 497, "20M", CellState::Worked);
    add("requested, not received: worked", 54, "Phone", CellState::Worked);
    add("satellite QSO credited", 29, "SAT", CellState::LotwCredit);
    add("satellite QSO on its band", 29, "2M", CellState::LotwCredit);
    add("no satellite slot without Propagation", 291, "SAT", CellState::Empty);
    add("only in the credit file", 246, "20M", CellState::LotwCredit);
    add("two confirmed QSOs of one slot", 230, "15M", CellState::Confirmed);
}

void TestProgress::cells()
{
    QFETCH(qint64, entity);
    QFETCH(QString, column);
    QFETCH(CellState, state);
    const ProgressRow* row = RowOf(matrix, entity);
    QVERIFY(row);
    // Cells is indexed by column position; both sides are compared as int.
    QCOMPARE(int(row->Cells[std::size_t(ColumnNamed(column))]), int(state));
}

// One row per entity, ascending; names and deleted flags from ADIF's list.
void TestProgress::csvBytes()
{
    QCOMPARE(ProgressCsv(matrix), ExpectedCsv);
}

// QSOs without an entity (NULL or 0) and the credit of entity 0 are counted, not drawn.
void TestProgress::warnings()
{
    // On failure QVERIFY2 prints all report lines, so a changed wording or count shows in the
    // output.
    QVERIFY2(lines.contains(QStringLiteral(
                 "wrn: 8 QSOs of the logbook have no DXCC entity (DXCCID) and are not in the "
                 "matrix.")),
             qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(
        QStringLiteral("wrn: 1 credit has no DXCC entity and is not in the matrix.")));
    // Only the start of the message is fixed, so the reason given after "cannot be read" may
    // change.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("wrn: Line 8 of the credit file cannot be read"));
    }));
    QVERIFY(!RowOf(matrix, 0));
}

void TestProgress::totals()
{
    // 10 current entities are the 11 CSV rows minus the deleted 81.
    const ProgressTotals totals = matrix.Totals();
    QCOMPARE(totals.CurrentEntities, 10);
    QCOMPARE(totals.DeletedEntities, 1);
    const auto at = [](const auto& counts, const char* column) {
        return counts[std::size_t(ColumnNamed(QString::fromLatin1(column)))];
    };
    // Credited counts L or Q cells, CreditedOrConfirmed adds C, and Worked counts any non-empty
    // cell: for 20M that gives 246, 291 and 339, then 1, then 54, 170 and 497, so 3, 4 and 7.
    QCOMPARE(at(totals.Current.Credited, "Mixed"), 4); // 29, 246, 291, 339
    QCOMPARE(at(totals.Current.CreditedOrConfirmed, "Mixed"), 7); // and 1, 108, 230
    QCOMPARE(at(totals.Current.Worked, "Mixed"), 10);
    QCOMPARE(at(totals.Current.Credited, "20M"), 3);
    QCOMPARE(at(totals.Current.CreditedOrConfirmed, "20M"), 4);
    QCOMPARE(at(totals.Current.Worked, "20M"), 7);
    QCOMPARE(at(totals.Current.Credited, "SAT"), 1);
    // The deleted entity's card credit is not among the current ones.
    QCOMPARE(at(totals.Deleted.Credited, "Mixed"), 1);
    QCOMPARE(at(totals.Deleted.Credited, "80M"), 1);
    QCOMPARE(at(totals.Current.Credited, "80M"), 0);
    // 81's 17M cell is W, so it counts as worked but not as credited or confirmed.
    QCOMPARE(at(totals.Deleted.Worked, "17M"), 1);
    QCOMPARE(at(totals.Deleted.CreditedOrConfirmed, "17M"), 0);
    // Challenge: 20 m of 246, 291 and 339 (not 29's 2 m, not the deleted 81's 80 m); the
    // confirmed QSOs would add 1's 20 m, 108's 10 m, 230's 40 and 15 m and 291's 40 m.
    QCOMPARE(totals.Challenge, 3);
    QCOMPARE(totals.ChallengeToAdd, 5);
}

void TestProgress::cellEntries_data()
{
    QTest::addColumn<qint64>("entity");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("entries");
    // A credit as "line N (QSO n)", a QSO as "QSO n": the credits first, then the QSOs, best
    // first.
    QTest::newRow("credit, its QSO, then the confirmed")
        << qint64(291) << QStringLiteral("Mixed")
        << QStringList{"line 2 L (QSO 1)", "QSO 1 L", "QSO 3 C", "QSO 6 C", "QSO 7 C"};
    QTest::newRow("a band slot") << qint64(291) << QStringLiteral("40M")
                                 << QStringList{"QSO 7 C"};
    QTest::newRow("card credit over a worked QSO")
        << qint64(81) << QStringLiteral("Mixed") << QStringList{"line 5 Q (QSO 0)", "QSO 10 W"};
    QTest::newRow("only in the credit file")
        << qint64(246) << QStringLiteral("Phone") << QStringList{"line 6 L (QSO 0)"};
    QTest::newRow("satellite") << qint64(29) << QStringLiteral("SAT")
                               << QStringList{"line 4 L (QSO 23)", "QSO 23 L"};
    // A cell with no credit and no QSO yields an empty list.
    QTest::newRow("empty cell") << qint64(497) << QStringLiteral("CW") << QStringList{};
}

void TestProgress::cellEntries()
{
    QFETCH(qint64, entity);
    QFETCH(QString, column);
    QFETCH(QStringList, entries);
    QStringList found;
    for (const ProgressEntry* entry : matrix.EntriesOf(PlaceOf(matrix, entity), ColumnNamed(column)))
        found << (entry->From == ProgressEntry::Credit
                      ? QStringLiteral("line %1 %2 (QSO %3)")
                            .arg(entry->Line)
                            .arg(CellStates::Letter(entry->State))
                            .arg(entry->Number)
                      : QStringLiteral("QSO %1 %2").arg(entry->Number).arg(
                            CellStates::Letter(entry->State)));
    QCOMPARE(found, entries);
}

// The command line's files: the totals in the log, the CSV, and the page as an HTML parser
// reads it: a row per entity with its letters, and the totals rows.
void TestProgress::files()
{
    // Bytes read before drawing, so 602 and 603 can prove that DrawMatrix and WriteFiles leave
    // both input files unchanged.
    const QByteArray logbookBytes = ReadAll(logbook);
    const QByteArray creditBytes = ReadAll(credits);
    RecordingReport report;
    DxccProgress progress(report);
    progress.DrawMatrix(credits, logbook);
    progress.WriteFiles();
    // Both outputs go beside the credit file, named from its base name: credits.adi gives
    // credits-progress.csv and credits-progress.html.
    QCOMPARE(progress.CsvPath(), dir.filePath(QStringLiteral("credits-progress.csv")));
    QCOMPARE(progress.HtmlPath(), dir.filePath(QStringLiteral("credits-progress.html")));
    QCOMPARE(ReadAll(progress.CsvPath()), ExpectedCsv);
    QCOMPARE(ReadAll(logbook), logbookBytes);
    QCOMPARE(ReadAll(credits), creditBytes);

    const QStringList log = report.Lines();
    // The totals block is found by its heading; the lines after it are checked at fixed offsets:
    // +1 the column header, +2 current credited, +8 the Challenge sentence.
    const qsizetype first = log.indexOf(QStringLiteral("DXCC progress: 10 current and 1 deleted "
                                                       "entities"));
    QVERIFY2(first >= 0, qPrintable(log.join(u'\n')));
    QCOMPARE(log.value(first + 1),
             QStringLiteral("                              Mixed CW Phone Digital 160M 80M 40M "
                            "30M 20M 17M 15M 12M 10M 6M 2M SAT"));
    // Counts sit right-aligned under each header; for example Phone 3 comes from the L cells of
    // 29, 246 and 291.
    QCOMPARE(log.value(first + 2),
             QStringLiteral("Current, credited                 4  0     3       1    0   0   0 "
                            "  0   3   0   0   0   0  0  1   1"));
    QCOMPARE(log.value(first + 8),
             QStringLiteral("Challenge (160 to 6 m, current entities): 3 credited; the confirmed "
                            "QSOs not credited would add 5."));
    // The last two lines give both files with native separators.
    QCOMPARE(log.mid(log.size() - 2),
             (QStringList{QStringLiteral("The matrix: ") +
                              QDir::toNativeSeparators(progress.HtmlPath()),
                          QStringLiteral("As CSV: ") +
                              QDir::toNativeSeparators(progress.CsvPath())}));

    const QByteArray html = ReadAll(progress.HtmlPath());
    // Self-contained: nothing for a browser to load or run.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import"})
        QVERIFY2(!html.contains(outside), outside);
    const auto page = HtmlDocument::Parse(html, "text/html", QUrl());
    const HtmlElementList bodies = page->getElementsByTagName(QStringLiteral("tbody"));
    // Two table bodies: the entity rows first, then the totals.
    QCOMPARE(bodies.length(), 2);
    const HtmlElementList rows = bodies.item(0).getElementsByTagName(QStringLiteral("tr"));
    // trimmed drops the final CRLF and mid(1) skips the header; each row still ends in \r, which
    // trimmed removes at 635.
    const QList<QByteArray> csvRows = ExpectedCsv.trimmed().split('\n').mid(1);
    QCOMPARE(rows.length(), int(csvRows.size()));
    for (int i = 0; i < rows.length(); ++i) {
        const QStringList expected = QString::fromUtf8(csvRows.at(i).trimmed()).split(u',');
        const HtmlElementList cells = rows.item(i).getElementsByTagName(QStringLiteral("td"));
        // The entity and the name come first, then one cell per column.
        QCOMPARE(cells.length(), 2 + ProgressColumns::Count);
        QCOMPARE(cells.item(0).innerText(), expected.at(0));
        // The page marks a deleted entity by appending " (deleted)" to its name instead of using a
        // separate column.
        QCOMPARE(cells.item(1).innerText(),
                 expected.at(1) + (expected.at(2) == u"yes" ? QStringLiteral(" (deleted)")
                                                             : QString()));
        // Cell text is trimmed, so an empty cell matches an empty CSV field.
        for (int column = 0; column < ProgressColumns::Count; ++column)
            QCOMPARE(cells.item(2 + column).innerText().trimmed(), expected.at(3 + column));
    }
    const HtmlElementList totals = bodies.item(1).getElementsByTagName(QStringLiteral("tr"));
    // Six totals rows; rows 0, 1 and 5 are checked here: current credited, current credited plus
    // confirmed, and deleted worked.
    QCOMPARE(totals.length(), 6);
    // Joins the row's heading and cell texts with spaces, so a whole row compares as one string.
    const auto totalsRow = [&](int i) {
        QStringList texts = {totals.item(i).getElementsByTagName(QStringLiteral("th"))
                                 .item(0)
                                 .innerText()};
        const HtmlElementList cells = totals.item(i).getElementsByTagName(QStringLiteral("td"));
        for (int c = 0; c < cells.length(); ++c)
            texts << cells.item(c).innerText();
        return texts.join(u' ');
    };
    QCOMPARE(totalsRow(0),
             QStringLiteral("Current, credited 4 0 3 1 0 0 0 0 3 0 0 0 0 0 1 1"));
    QCOMPARE(totalsRow(1),
             QStringLiteral("Current, credited + confirmed 7 2 5 1 0 0 2 0 4 0 1 0 1 0 1 1"));
    QCOMPARE(totalsRow(5), QStringLiteral("Deleted, worked 1 1 0 1 0 1 0 0 0 1 0 0 0 0 0 0"));
    // Checked in the raw HTML, where both Challenge numbers are wrapped in strong tags.
    QVERIFY(html.contains("Challenge (160 to 6 m, current entities): <strong>3</strong> "
                          "credited; the confirmed QSOs not credited would add "
                          "<strong>5</strong>."));
}

// The errors Verify gives, and nothing written.
void TestProgress::errors()
{
    // A fresh folder, so any file written by a failing call would show up in the listing at 681.
    QTemporaryDir here;
    const QString missingCredits = here.filePath(QStringLiteral("missing.adi"));
    RecordingReport report;
    DxccProgress progress(report);
    // A credit file that does not exist throws.
    QVERIFY_THROWS_EXCEPTION(std::exception, progress.DrawMatrix(missingCredits, logbook));
    const QString otherCredits = here.filePath(QStringLiteral("other.adi"));
    // A readable credit file inside here, so the next two calls fail only on the logbook.
    QVERIFY(QFile::copy(credits, otherCredits));
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             progress.DrawMatrix(otherCredits, here.filePath("missing.mdb")));
    const QString notALogbook = here.filePath(QStringLiteral("text.mdb"));
    WriteAll(notALogbook, "not a logbook\r\n");
    // A file with the logbook's extension but text contents throws as well.
    QVERIFY_THROWS_EXCEPTION(std::exception, progress.DrawMatrix(otherCredits, notALogbook));
    // Only the two files the test made remain: none of the three failing calls wrote a CSV or an
    // HTML page.
    QCOMPARE(QDir(here.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("other.adi"), QStringLiteral("text.mdb")}));
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
