// Rows that grow out of their page, moved by the page writer on copies of the small logbook
// fixtures whose pages were filled first; checked with mdb-export and byte by byte.

#include "logbook/JetPageWriter.h"
#include "tst_rowmoves_support.h"

#include <QTest>

#include <functional>

using namespace PageWriterTest;
using namespace RowMovesTest;

namespace {

const QString Qsl = QStringLiteral("QSL_Rcvd");
const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");
const QString Comp = QStringLiteral("small-v2000.mdb");
const QString NoComp = QStringLiteral("small-v2000-nocomp.mdb");
const QString Overflow = QStringLiteral("small-v2000-overflow.mdb");

struct Maps
{
    std::set<quint32> Owned, Free, Global;
};

Maps MapsOf(const QByteArray& file)
{
    return {RawMapPages(file, OwnedMapOf(file, QsosDefinition)),
            RawMapPages(file, FreeMapOf(file, QsosDefinition)), RawMapPages(file, GlobalMap)};
}

} // namespace

class TestRowMoves : public QObject
{
    Q_OBJECT

private slots:
    void moves_data();
    void moves();
    void overflowRowMovesOnToPageWithRoom();
    void wholeLogbookOnFullPages();
    void refusals_data();
    void refusals();
};

void TestRowMoves::moves_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fills");
    QTest::addColumn<int>("qso");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("growth");     // bytes the row grows by
    QTest::addColumn<bool>("byPointer"); // address an overflow row by its pointer
    QTest::addColumn<quint32>("target"); // the page the row moves to
    QTest::addColumn<bool>("newPage");   // ... which is added to the file

    const QString v = QStringLiteral("V");
    // QSO 4 has a NULL QSL_Rcvd, QSO 14 an empty LotW status; page 29 holds QSOs 1 to 19, page
    // 36 QSOs 20 to 23.
    QTest::newRow("status on a full page, to the page with room")
        << Comp << "29:1" << 4 << Qsl << v << 2 << false << 36u << false;
    QTest::newRow("LotW status on a page with no byte free")
        << Comp << "29:0" << 14 << Lotw << v << 2 << false << 36u << false;
    QTest::newRow("long value, UCS-2")
        << NoComp << "" << 5 << "QTH" << QString(100, QLatin1Char('x')) << 200 << false << 36u
        << false;
    QTest::newRow("no page with room, to a new page")
        << Comp << "29:1,36:100" << 4 << Qsl << v << 2 << false << 37u << true;
    // QSO 6 was moved to row 4 of page 36; its pointer is row 5 of page 29.
    QTest::newRow("overflow row moves on, by its data") << Overflow << "36:3" << 6 << "Name"
                                                        << "Hiram" << 7 << false << 37u << true;
    QTest::newRow("overflow row moves on, by its pointer") << Overflow << "36:3" << 6 << "Name"
                                                           << "Hiram" << 7 << true << 37u << true;
}

void TestRowMoves::moves()
{
    try {
        QFETCH(QString, fixture);
        QFETCH(QString, fills);
        QFETCH(int, qso);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(int, growth);
        QFETCH(bool, byPointer);
        QFETCH(quint32, target);
        QFETCH(bool, newPage);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, fixture);
        Fill(path, fills, qso);
        const LocatedQso data = LocateQso(path, qso); // where a table scan meets the row
        const QByteArray before = FileBytes(path);
        const RawRow oldRow = RawRows(before, data.Page).at(size_t(data.Row));
        const bool wasOverflow = oldRow.Flags == 0x8000;
        const std::pair<quint32, int> home =
            wasOverflow ? PointerTo(path, data.Page, data.Row) : std::pair(data.Page, data.Row);
        const RawRow oldHome = RawRows(before, home.first).at(size_t(home.second));
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        const Maps mapsBefore = MapsOf(before);

        {
            JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw, column});
            const auto [page, row] = byPointer ? home : std::pair(data.Page, data.Row);
            writer.SetText(page, row, column, value, data.Expect);
            writer.Flush();
            QCOMPARE(writer.RowsMoved(), 1);
            QCOMPARE(writer.PagesAdded(), newPage ? 1 : 0);
        }

        const QByteArray after = FileBytes(path);
        QCOMPARE(after.size(), before.size() + (newPage ? PageSize : 0));
        // The row's place holds a pointer to the row's data, which is flagged as moved there.
        const std::vector<RawRow> homeRows = RawRows(after, home.first);
        QCOMPARE(homeRows.at(size_t(home.second)).Flags, 0x4000);
        const std::pair<quint32, int> moved = RawPointer(after, home.first, home.second);
        QCOMPARE(moved.first, target);
        const std::vector<RawRow> targetRows = RawRows(after, target);
        QCOMPARE(targetRows.size(), newPage ? 1 : RawRows(before, target).size() + 1);
        QCOMPARE(moved.second, int(targetRows.size()) - 1);
        const RawRow& stored = targetRows.back();
        QCOMPARE(stored.Flags, 0x8000);
        QCOMPARE(stored.Length(), oldRow.Length() + growth);
        // libmdb's scan meets the row at its new place.
        const LocatedQso now = LocateQso(path, qso);
        QCOMPARE(std::pair(now.Page, now.Row), moved);

        // Free space: the page the row left gains all but the pointer's 4 bytes of it; a
        // pointer that is only redirected keeps its length.
        const int homeLength = homeRows.at(size_t(home.second)).Length();
        QCOMPARE(homeLength, wasOverflow ? oldHome.Length() : 4);
        QCOMPARE(RawFreeSpace(after, home.first),
                 RawFreeSpace(before, home.first) + oldHome.Length() - homeLength);
        const int targetFreeBefore = newPage ? PageSize - 14 : RawFreeSpace(before, target);
        QCOMPARE(RawFreeSpace(after, target), targetFreeBefore - stored.Length() - 2);
        if (wasOverflow) {
            const RawRow oldPlace = RawRows(after, data.Page).at(size_t(data.Row));
            QCOMPARE(oldPlace.Flags, 0xC000); // deleted
            QCOMPARE(after.mid(qsizetype(data.Page) * PageSize + oldPlace.Start, oldPlace.Length()),
                     before.mid(qsizetype(data.Page) * PageSize + oldRow.Start, oldRow.Length()));
        }

        // No other page changed, and the maps name the new page.
        std::set<quint32> pages = {home.first, data.Page, target};
        Maps expectedMaps = mapsBefore;
        if (newPage) {
            for (const quint32 map :
                 {OwnedMapOf(after, QsosDefinition), FreeMapOf(after, QsosDefinition), GlobalMap})
                pages.insert(RawMapBitPage(after, map, target));
            expectedMaps.Owned.insert(target);
            expectedMaps.Free.insert(target);
            expectedMaps.Global.erase(target);
        }
        QCOMPARE(ChangedPages(before, after), QList<quint32>(pages.begin(), pages.end()));
        const Maps mapsAfter = MapsOf(after);
        QVERIFY(mapsAfter.Owned == expectedMaps.Owned);
        QVERIFY(mapsAfter.Free == expectedMaps.Free);
        QVERIFY(mapsAfter.Global == expectedMaps.Global);
        QCOMPARE(DefinitionRowCount(after, QsosDefinition),
                 DefinitionRowCount(before, QsosDefinition));

        const QString difference =
            CompareByNumber(exportBefore, ExportAll(path), {{qso, column, value}});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// QSO 4 leaves its full page for a new one; then QSO 6, an overflow row already, grows out of
// its page too and moves on to that page, which has room. The reader names an overflow row by
// the place of its data: that place is deleted now, but the writer still finds the row by it.
void TestRowMoves::overflowRowMovesOnToPageWithRoom()
{
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, Overflow);
        Fill(path, QStringLiteral("29:1,36:3"), 6);
        const LocatedQso four = LocateQso(path, 4);
        const LocatedQso six = LocateQso(path, 6);
        const std::pair<quint32, int> home = PointerTo(path, six.Page, six.Row);
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        const QString name = QStringLiteral("Name");
        {
            JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw, name});
            writer.SetText(four.Page, four.Row, Qsl, QStringLiteral("V"), four.Expect);
            writer.SetText(six.Page, six.Row, name, QStringLiteral("Hiram"), six.Expect);
            writer.SetText(six.Page, six.Row, Lotw, QStringLiteral("V"), six.Expect);
            writer.SetText(six.Page, six.Row, Qsl, QStringLiteral("V"), six.Expect);
            writer.Flush();
            QCOMPARE(writer.RowsMoved(), 2);
            QCOMPARE(writer.PagesAdded(), 1);
        }
        const QByteArray after = FileBytes(path);
        QCOMPARE(RawPointer(after, four.Page, four.Row), std::pair(37u, 0));
        QCOMPARE(RawPointer(after, home.first, home.second), std::pair(37u, 1));
        QCOMPARE(RawRows(after, six.Page).at(size_t(six.Row)).Flags, 0xC000);
        const std::vector<CellChange> expected = {{4, Qsl, QStringLiteral("V")},
                                                  {6, name, QStringLiteral("Hiram")},
                                                  {6, Lotw, QStringLiteral("V")},
                                                  {6, Qsl, QStringLiteral("V")}};
        const QString difference = CompareByNumber(exportBefore, ExportAll(path), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// Both status columns of every QSO set to "V" on a logbook whose pages have no byte free, as
// "Write" does: a row leaves each page for a new one (the pointer it leaves gives its page room
// for the next), rows moved grow again there; a second run changes nothing.
void TestRowMoves::wholeLogbookOnFullPages()
{
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, Comp);
        Fill(path, QStringLiteral("29:0,36:1"), 0);
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        const QByteArray before = FileBytes(path);
        std::vector<std::pair<int, LocatedQso>> qsos;
        std::vector<CellChange> changes;
        for (int number = 1; number <= 23; ++number) {
            qsos.emplace_back(number, LocateQso(path, number));
            changes.push_back({number, Qsl, QStringLiteral("V")});
            changes.push_back({number, Lotw, QStringLiteral("V")});
        }
        QByteArray afterFirst;
        for (int run = 0; run < 2; ++run) {
            JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw});
            for (const auto& [number, qso] : qsos) {
                writer.SetText(qso.Page, qso.Row, Qsl, QStringLiteral("V"), qso.Expect);
                writer.SetText(qso.Page, qso.Row, Lotw, QStringLiteral("V"), qso.Expect);
            }
            writer.Flush();
            if (run == 0) {
                afterFirst = FileBytes(path);
                QVERIFY(writer.RowsMoved() >= 2);
                QVERIFY(writer.PagesAdded() >= 1);
            } else {
                QCOMPARE(writer.RowsMoved(), 0);
            }
        }
        QCOMPARE(FileBytes(path), afterFirst);
        const Maps maps = MapsOf(afterFirst);
        for (quint32 page = quint32(before.size() / PageSize);
             page < quint32(afterFirst.size() / PageSize); ++page) {
            QVERIFY(maps.Owned.count(page) && maps.Free.count(page) && !maps.Global.count(page));
        }
        QCOMPARE(DefinitionRowCount(afterFirst, QsosDefinition),
                 DefinitionRowCount(before, QsosDefinition));
        const QString difference = CompareByNumber(exportBefore, ExportAll(path), changes);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

using Patch = std::function<void(QByteArray& file)>;
Q_DECLARE_METATYPE(Patch)

void TestRowMoves::refusals_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("message");
    // A type 0 map covers 512 pages from the page it names; moving its range on (or making a
    // map page for it) is what Jet would do, and is refused here.
    const auto moveRange = [](quint32 where, bool clear) {
        return Patch([where, clear](QByteArray& file) {
            const qsizetype at = RawRowAt(file, where >> 8, int(where & 0xFF));
            file[at + 1] = char(38);
            if (clear)
                file.replace(at + 5, 64, QByteArray(64, '\0'));
        });
    };
    QTest::newRow("page map on page 1")
        << moveRange(GlobalMap, false)
        << "the page map on page 1 covers pages 38 to 549 only; page 37 would need a new map page";
    QTest::newRow("free-space map") << Patch([moveRange](QByteArray& file) {
        moveRange(FreeMapOf(file, QsosDefinition), true)(file);
    }) << "the free-space map of table QSOs covers pages 38 to 549 only";
}

void TestRowMoves::refusals()
{
    QFETCH(Patch, patch);
    QFETCH(QString, message);
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, Comp);
        Fill(path, QStringLiteral("29:1,36:100"), 4);
        QByteArray file = FileBytes(path);
        patch(file);
        WriteFileBytes(path, file);
        const LocatedQso qso = LocateQso(path, 4);
        const QString error = Message([&] {
            JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw});
            writer.SetText(qso.Page, qso.Row, Qsl, QStringLiteral("V"), qso.Expect);
        });
        QVERIFY2(error.startsWith(QStringLiteral("Cannot update the logbook")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("no longer fits its page")), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(FileBytes(path), file);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

QTEST_GUILESS_MAIN(TestRowMoves)
#include "tst_rowmoves.moc"
