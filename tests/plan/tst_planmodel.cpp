// The plan's table models without a display: the cells of a suggestion, sorting by column, the
// filter by award; and a plan that does not wait for a Write of another run.
#include "PlanFixture.h"
#include "RecordingReport.h"

#include "logbook/FileLock.h"
#include "plan/PlanFilterModel.h"
#include "plan/PlanTableModel.h"
#include "plan/SubmitPlan.h"

#include <QTest>

namespace {

QStringList Column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.index(row, column).data(role).toString();
    return cells;
}

} // namespace

class TestPlanModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cells();
    void sorting_data();
    void sorting();
    void filterByAward();
    void busyLogbookNotWaitedFor();

private:
    QTemporaryDir dir;
    QString logbook, credits;
    PlanTableModel model;
};

void TestPlanModel::initTestCase()
{
    QVERIFY(dir.isValid());
    logbook = PlanFixture::Make(dir);
    credits = dir.filePath(QStringLiteral("credits.adi"));
    WriteAll(credits,
             "<EOH>\r\n<CALL:4>W1AW<QSO_DATE:8>20230115<TIME_ON:6>000000<BAND:3>20M<MODE:3>SSB"
             "<DXCC:3>291<LOTW_QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>\r\n");
    RecordingReport report;
    SubmitPlan plan(report);
    plan.PlanSubmissions(credits, logbook);
    model.SetSuggestions(plan.Suggestions());
    QVERIFY(model.rowCount() > 0);
}

// Only credit line 2 (QSO 1): QSO 9 and QSO 17 are no longer credited. The row of DXCC-M 230:
// QSO 15 with two more.
void TestPlanModel::cells()
{
    QCOMPARE(model.columnCount(), int(PlanTableModel::ColumnCount));
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Award", "Entity", "Band", "Mode group", "QSO", "Call", "Begin",
                                   "LoTW or card", "Alternatives"}));
    const int row = int(Column(model, PlanTableModel::Entity).indexOf("230 Fed. Rep. of Germany"));
    QVERIFY(row >= 0);
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells << model.index(row, c).data().toString();
    QCOMPARE(cells, (QStringList{"DXCC-M", "230 Fed. Rep. of Germany", "", "", "15", "DL1ABC",
                                 "2021-07-04 06:07:00", "LoTW", "2"}));
    QCOMPARE(model.index(row, PlanTableModel::Alternatives).data(Qt::AccessibleTextRole),
             QVariant(QStringLiteral("2 other QSOs")));
    QCOMPARE(model.Suggestion(row).Alternatives.size(), size_t(2));
    QCOMPARE(model.index(row, 0).data(Qt::DecorationRole), QVariant());
    QCOMPARE(model.index(model.rowCount(), 0).data(), QVariant());
}

void TestPlanModel::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("first"); // the first cells of that column, ascending
    // Award by its place in the award list, not by its text.
    QTest::newRow("award") << int(PlanTableModel::Award)
                           << QStringList{"DXCC-M", "DXCC-M", "DXCC-M",
                                          "DXCC-M", "DXCC-M", "DXCC-CW"};
    // Numbers as numbers: 29 before 108.
    QTest::newRow("entity") << int(PlanTableModel::Entity)
                            << QStringList{"1 Canada", "1 Canada", "1 Canada", "1 Canada",
                                           "29 Canary Islands"};
    // Bands by wave length: 40 m before 15 m before 2 m.
    QTest::newRow("band") << int(PlanTableModel::Band)
                          << QStringList{"40M", "40M", "40M", "40M", "20M"};
    QTest::newRow("QSO") << int(PlanTableModel::Qso) << QStringList{"6", "7", "7", "9", "9"};
}

void TestPlanModel::sorting()
{
    QFETCH(int, column);
    QFETCH(QStringList, first);
    PlanFilterModel sorted(model);
    sorted.sort(column, Qt::AscendingOrder);
    QCOMPARE(Column(sorted, column).mid(0, first.size()), first);
    sorted.sort(column, Qt::DescendingOrder);
    QStringList descending = Column(sorted, column);
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(descending.mid(0, first.size()), first);
}

void TestPlanModel::filterByAward()
{
    PlanFilterModel filter(model);
    QCOMPARE(filter.Awards(),
             (QStringList{"DXCC-M", "DXCC-CW", "DXCC-PH", "DXCC-RTTY", "DXCC-40", "DXCC-20",
                          "DXCC-15", "DXCC-10", "DXCC-2", "DXCC-CHAL", "DXCC-SAT"}));
    filter.SetAward(QStringLiteral("DXCC-CHAL"));
    QCOMPARE(Column(filter, PlanTableModel::Band),
             (QStringList{"20M", "10M", "40M", "15M", "40M", "20M"}));
    filter.SetAward(QString());
    QCOMPARE(filter.rowCount(), model.rowCount());
}

// A Write of another run holds the logbook: a plan that may not wait fails at once, naming it.
void TestPlanModel::busyLogbookNotWaitedFor()
{
    FileLock writer(logbook);
    QVERIFY(writer.TryLock(FileLock::Mode::Exclusive));
    RecordingReport report;
    SubmitPlan plan(report);
    plan.SetLogbookWaitMs(0);
    QString error;
    try {
        plan.PlanSubmissions(credits, logbook);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(QStringLiteral("is being written by another run")), qPrintable(error));
    QVERIFY(plan.Suggestions().empty());
}

QTEST_GUILESS_MAIN(TestPlanModel)
#include "tst_planmodel.moc"
