// The progress matrix's table models without a display, on the progress fixture: the cells and
// row titles, the totals rows, the sort by number or name with the totals kept last, the
// filters and the search, and the entries of a cell.
#include "ProgressFixture.h"
#include "RecordingReport.h"

#include "progress/DxccProgress.h"
#include "progress/ProgressEntryModel.h"
#include "progress/ProgressFilterModel.h"
#include "progress/ProgressTableModel.h"

#include <QTest>

// The matrix is drawn once in initTestCase and shared by every test, while each test builds its
// own table, filter or entry model over it, so no test sees another's sort or filter state.
class TestProgressModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cells();
    void sortAndFilter_data();
    void sortAndFilter();
    void entries();

private:
    // A member rather than a local, so the fixture credit and logbook files it holds last as long
    // as the test object.
    QTemporaryDir dir;
    ProgressMatrix matrix;
};

void TestProgressModel::initTestCase()
{
    QVERIFY(dir.isValid());
    RecordingReport report;
    DxccProgress progress(report);
    // The matrix comes from a credit file and a logbook written into dir; it is copied out so the
    // later tests need neither the files nor the report.
    progress.DrawMatrix(ProgressFixture::MakeCredits(dir), ProgressFixture::MakeLogbook(dir));
    matrix = progress.Matrix();
    // The later tests index rows 0 to 10 in entity-number order and expect the totals from row 11
    // on, so this count guards all of them.
    QCOMPARE(matrix.Rows().size(), std::size_t(11));
}

void TestProgressModel::cells()
{
    ProgressTableModel model;
    model.SetMatrix(matrix);
    // The totals rows are appended after the entity rows, never mixed in, so the count is the
    // entity rows plus TotalsRows.
    QCOMPARE(model.rowCount(), 11 + ProgressTableModel::TotalsRows);
    QCOMPARE(model.columnCount(), int(ProgressColumns::Count));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Mixed"));
    QCOMPARE(model.headerData(ProgressColumns::FirstBand, Qt::Horizontal).toString(),
             QStringLiteral("160"));
    // The accessible role gives a spoken form of the band header, adding " m band" to the short
    // "160" shown in the column.
    QCOMPARE(model.headerData(ProgressColumns::FirstBand, Qt::Horizontal, Qt::AccessibleTextRole)
                 .toString(),
             QStringLiteral("160 m band"));
    // Row 3 is entity 81, deleted: card credit in Mixed, worked on 17 m.
    QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("81 GERMANY (deleted)"));
    const QModelIndex mixed = model.index(3, ProgressColumns::Mixed);
    // The display text is a one-letter code, while StateRole carries the CellState value for views
    // that colour cells by state.
    QCOMPARE(mixed.data().toString(), QStringLiteral("Q"));
    QCOMPARE(mixed.data(ProgressTableModel::StateRole).toInt(), int(CellState::CardCredit));
    QCOMPARE(mixed.data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("GERMANY, Mixed: credited by a QSL card"));
    const QModelIndex sat = model.index(3, ProgressColumns::Satellite);
    // A cell that was not worked shows nothing, yet its accessible text still names the entity,
    // the column and the state.
    QCOMPARE(sat.data().toString(), QString());
    QCOMPARE(sat.data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("GERMANY, Satellite: not worked"));
    QCOMPARE(model.index(3, ProgressColumns::FirstBand + 5).data().toString(),
             QStringLiteral("W")); // 17 m
    // The totals rows follow the entities.
    QVERIFY(!model.IsTotalsRow(10));
    // Row 10 is the last entity and row 11 the first totals row, which is the boundary IsTotalsRow
    // reports.
    QVERIFY(model.IsTotalsRow(11));
    QCOMPARE(model.headerData(11, Qt::Vertical).toString(), QStringLiteral("Current, credited"));
    QCOMPARE(model.index(11, ProgressColumns::Mixed).data().toString(), QStringLiteral("4"));
    QCOMPARE(model.headerData(16, Qt::Vertical).toString(), QStringLiteral("Deleted, worked"));
    QCOMPARE(model.index(16, ProgressColumns::FirstBand + 5).data().toString(),
             QStringLiteral("1"));
    // Accessible text on a totals cell joins the row title, the column title and the count.
    QCOMPARE(model.index(12, ProgressColumns::Mixed).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Current, credited + confirmed, Mixed: 7"));
}

void TestProgressModel::sortAndFilter_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("gapsOnly");
    QTest::addColumn<bool>("notInMixed");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("entities"); // in the order shown, the totals left out

    // The eleven fixture entities in number order, which is also their order in the table model.
    const QList<qint64> all = {1, 29, 54, 81, 108, 170, 230, 246, 291, 339, 497};
    QTest::newRow("all, by number") << false << false << false << false << QString() << all;
    QList<qint64> reversed(all.rbegin(), all.rend());
    QTest::newRow("descending") << false << true << false << false << QString() << reversed;
    QTest::newRow("by name") << true << false << false << false << QString()
                             << QList<qint64>{108, 1, 29, 497, 54, 230, 81, 339, 170, 246, 291};
    // With gaps only, entities 29, 246 and 339 are dropped, so these three have no gap in any
    // column.
    QTest::newRow("gaps only") << false << false << true << false << QString()
                               << QList<qint64>{1, 54, 81, 108, 170, 230, 291, 497};
    // Entity 81 is dropped here because its Mixed cell holds a card credit.
    QTest::newRow("not credited in Mixed")
        << false << false << false << true << QString()
        << QList<qint64>{1, 54, 108, 170, 230, 497};
    QTest::newRow("search in the name, any case")
        << false << false << false << false << QStringLiteral("germ") << QList<qint64>{81, 230};
    // A number search matches a prefix or part of the number: "29" finds both 29 and 291.
    QTest::newRow("search by number") << false << false << false << false << QStringLiteral("29")
                                      << QList<qint64>{29, 291};
    QTest::newRow("search and filter")
        << true << false << true << false << QStringLiteral("ra")
        << QList<qint64>{108, 230};
    // When nothing matches, the totals rows are still shown, as the loop below checks.
    QTest::newRow("nothing found") << false << false << false << false << QStringLiteral("zzz")
                                   << QList<qint64>{};
}

void TestProgressModel::sortAndFilter()
{
    QFETCH(bool, byName);
    QFETCH(bool, descending);
    QFETCH(bool, gapsOnly);
    QFETCH(bool, notInMixed);
    QFETCH(QString, search);
    QFETCH(QList<qint64>, entities);
    ProgressTableModel model;
    model.SetMatrix(matrix);
    // The filter model is a proxy over the table model; sort key, order, filters and search are
    // all set on it.
    ProgressFilterModel filter(model);
    filter.SetSortKey(byName ? ProgressFilterModel::SortKey::Name
                             : ProgressFilterModel::SortKey::Number);
    filter.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    filter.SetGapsOnly(gapsOnly);
    filter.SetNotCreditedInMixed(notInMixed);
    filter.SetSearch(search);
    QList<qint64> shown;
    QStringList totals;
    for (int row = 0; row < filter.rowCount(); ++row) {
        const qint64 entity = filter.index(row, 0).data(ProgressTableModel::EntityRole).toLongLong();
        // Totals rows answer EntityRole with 0, which tells them apart from entities; any entity
        // that comes after a totals row fails the test.
        if (entity != 0) {
            QVERIFY2(totals.isEmpty(), "an entity below the totals");
            shown << entity;
        } else {
            totals << filter.headerData(row, Qt::Vertical).toString();
        }
    }
    QCOMPARE(shown, entities);
    // EntityRows counts only the entity rows that pass the filters, never the totals.
    QCOMPARE(filter.EntityRows(), int(entities.size()));
    // The totals stay, in their order, and count the whole matrix.
    QCOMPARE(totals.size(), ProgressTableModel::TotalsRows);
    QCOMPARE(totals.first(), QStringLiteral("Current, credited"));
    QCOMPARE(totals.last(), QStringLiteral("Deleted, worked"));
    // The third totals row still reads 10 in Mixed under every filter, including "nothing found",
    // because totals count the whole matrix rather than the rows shown.
    QCOMPARE(filter.index(filter.rowCount() - ProgressTableModel::TotalsRows + 2, 0).data(),
             QVariant(QStringLiteral("10")));
}

void TestProgressModel::entries()
{
    ProgressEntryModel model;
    // Row 8 in number order, since all[8] is 291.
    const std::size_t usa = 8; // 291
    QCOMPARE(matrix.Rows()[usa].Entity, qint64(291));
    model.SetEntries(matrix.EntriesOf(usa, ProgressColumns::Mixed));
    // The Mixed cell of 291 lists five entries: credit lines and the logbook QSOs behind them.
    QCOMPARE(model.rowCount(), 5);
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        // Each entry row is flattened to its cells joined by '|' so a whole row can be compared as
        // one string.
        rows << cells.join(u'|');
    }
    // The credit's band keeps the case of its source ("20M") while the matching QSO shows the
    // logbook's "20m".
    QCOMPARE(rows.mid(0, 2),
             (QStringList{"Credit, line 2 (QSO 1)|L credited by LoTW|W1AW|2023-01-15 00:00:00|20M|"
                          "SSB",
                          "QSO 1|L credited by LoTW|W1AW|2023-01-15 00:00:00|20m|SSB"}));
    QCOMPARE(rows.at(4), QStringLiteral("QSO 7|C confirmed, not credited yet|W1AW|2023-01-15 "
                                        "14:30:00|40m|SSB"));
    // A credit no QSO matches, and a satellite QSO.
    model.SetEntries(matrix.EntriesOf(7, ProgressColumns::Phone)); // 246
    QCOMPARE(model.index(0, ProgressEntryModel::Source).data().toString(),
             QStringLiteral("Credit, line 6 (no QSO of the logbook)"));
    model.SetEntries(matrix.EntriesOf(1, ProgressColumns::Satellite)); // 29
    QCOMPARE(model.index(1, ProgressEntryModel::Mode).data().toString(),
             QStringLiteral("FM (satellite)"));
    // An empty entry list resets the model to no rows.
    model.SetEntries({});
    QCOMPARE(model.rowCount(), 0);
}

// Runs the tests under a QCoreApplication, with no GUI application or display.
QTEST_GUILESS_MAIN(TestProgressModel)
#include "tst_progressmodel.moc"
