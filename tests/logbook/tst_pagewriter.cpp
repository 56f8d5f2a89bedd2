// Updates made by the page writer on copies of the logbook fixtures, checked with mdb-export.

#include "logbook/JetPageWriter.h"
#include "logbook/JetTableReader.h"
#include "tst_pagewriter_support.h"

#include <QTest>

using namespace PageWriterTest;

namespace {

// The two status columns; every writer in this file is opened with both of them, plus the column
// under test in updates().
const QString Qsl = QStringLiteral("QSL_Rcvd");
const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");

// Reads the two bytes at offset 2 of the page, low byte first, as the page's free-space count; for
// example bytes 0x10 0x02 give 0x0210 = 528.
int FreeSpace(const QByteArray& file, quint32 page)
{
    const qsizetype at = qsizetype(page) * 4096 + 2;
    return quint8(file[at]) | (quint8(file[at + 1]) << 8);
}

// The export's first row is the header, so the column's index is looked up there and the QSO is
// found by its number in the first cell. A column not in the header gives index -1, and
// QList::value then returns an empty string. An absent QSO returns the marker text that
// wholeLogbookTwice() tests for.
QString ExportedCell(const QMap<QString, TableExport>& tables, int qso, const QString& column)
{
    const TableExport& rows = tables.value(QStringLiteral("QSOs"));
    const qsizetype columnAt = rows.value(0).indexOf(column);
    for (const QStringList& row : rows)
        if (row.value(0) == QString::number(qso))
            return row.value(columnAt);
    return QStringLiteral("(no such QSO)");
}

// Decodes the page from the given bytes, not from the disk. The table definition is still read
// from the file at path. The cell is picked by the column's position, found by subtracting the
// start of Columns from the pointer Find returns.
QByteArray StoredBytes(const QString& path, const QByteArray& file, quint32 page, int row,
                       const QString& column)
{
    const JetRowCodec codec(JetTableReader(path, QStringLiteral("QSOs")).Table());
    const QByteArray bytes = file.mid(qsizetype(page) * JetPageSize, JetPageSize);
    const JetDataPage layout = codec.DecodePage(bytes, page);
    const std::vector<JetCell> cells = codec.DecodeRow(bytes, layout, row);
    return cells[size_t(codec.Table().Find(column) - codec.Table().Columns.data())].Bytes;
}

} // namespace

class TestPageWriter : public QObject
{
    Q_OBJECT

private slots:
    void updates_data();
    void updates();
    void compressedCharacterKeepsLength();
    void wholeLogbookTwice_data();
    void wholeLogbookTwice();
};

// Each row is one SetText call. growth is the change in the row's length, which the page's free
// space must mirror.
void TestPageWriter::updates_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("qso");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("exportedBefore"); // mdb-export shows "" as NULL too
    QTest::addColumn<bool>("throughPointer");    // address an overflow row by its pointer
    QTest::addColumn<QByteArray>("storedHex");   // the new value's bytes in the row
    QTest::addColumn<int>("growth");             // bytes the row grows by

    const QString comp = QStringLiteral("small-v2000.mdb");
    const QString nocomp = QStringLiteral("small-v2000-nocomp.mdb");
    const QString deleted = QStringLiteral("small-v2000-deleted.mdb");
    const QString overflow = QStringLiteral("small-v2000-overflow.mdb");
    const QString null = QStringLiteral("<NULL>");
    const QString v = QStringLiteral("V");
    // The status-column cases run on both fixtures. The expected bytes are 5600 in both, so "V" is
    // stored as plain UCS-2 there even in the compressed file.
    for (const QString& file : {comp, nocomp}) {
        // The fixture name is prefixed because QTest needs a distinct name for every row.
        const QByteArray tag = file.toLatin1() + ": ";
        QTest::newRow(tag + "N to V")
            << file << 5 << Qsl << v << "N" << false << QByteArray("5600") << 0;
        QTest::newRow(tag + "R to V")
            << file << 2 << Qsl << v << "R" << false << QByteArray("5600") << 0;
        QTest::newRow(tag + "V to V")
            << file << 22 << Qsl << v << "V" << false << QByteArray("5600") << 0;
        // Old empty or NULL cells hold no bytes, so one UCS-2 character adds 2; cells that already
        // held one character keep their length, growth 0.
        QTest::newRow(tag + "empty to V")
            << file << 3 << Qsl << v << null << false << QByteArray("5600") << 2;
        QTest::newRow(tag + "NULL to V")
            << file << 4 << Qsl << v << null << false << QByteArray("5600") << 2;
        QTest::newRow(tag + "LotW NULL to V")
            << file << 12 << Lotw << v << null << false << QByteArray("5600") << 2;
        QTest::newRow(tag + "LotW empty to V")
            << file << 14 << Lotw << v << null << false << QByteArray("5600") << 2;
        QTest::newRow(tag + "LotW Y to V")
            << file << 4 << Lotw << v << "Y" << false << QByteArray("5600") << 0;
    }
    // Several characters to one: the row shrinks, the old value's form is kept.
    QTest::newRow("compressed QTH shrinks")
        << comp << 1 << "QTH" << v << "Newington, CT" << false << QByteArray("fffe56") << -12;
    // "Newington, CT" is 13 characters: FF FE plus 13 bytes makes 15 compressed, and FF FE 56 is
    // 3, giving -12. In UCS-2 the 26 bytes become 2, giving -24.
    QTest::newRow("UCS-2 QTH shrinks")
        << nocomp << 1 << "QTH" << v << "Newington, CT" << false << QByteArray("5600") << -24;
    // A longer new value in a NULL cell: compressed only where the column compresses.
    QTest::newRow("compressed Name grows")
        << comp << 2 << "Name"
        << "Hiram" << null << false << QByteArray("fffe486972616d") << 7;
    // "Hiram" is 5 characters: FF FE plus 5 bytes is 7 compressed, 10 bytes in UCS-2. The cell was
    // NULL, so all of it is growth.
    QTest::newRow("UCS-2 Name grows")
        << nocomp << 2 << "Name"
        << "Hiram" << null << false << QByteArray("48006900720061006d00") << 10;
    // QSO 5 is deleted: it lies below QSO 4 and above QSO 6 on the same page.
    QTest::newRow("above a deleted row")
        << deleted << 4 << Qsl << v << null << false << QByteArray("5600") << 2;
    QTest::newRow("below a deleted row")
        << deleted << 6 << Qsl << v << "N" << false << QByteArray("5600") << 0;
    // QSO 3 grows by 7 on the page that also holds the deleted QSO 5, so the bytes of the rows
    // around it must shift without harm.
    QTest::newRow("row above grows past it")
        << deleted << 3 << "Name"
        << "Hiram" << null << false << QByteArray("fffe486972616d") << 7;
    // QSO 6 was moved to another page; its old place holds a pointer.
    QTest::newRow("overflow row") << overflow << 6 << Qsl << v << "N" << false << QByteArray("5600")
                                  << 0;
    // With throughPointer, SetText is given the page and row that PointerTo reads from the located
    // row, instead of the located ones.
    QTest::newRow("overflow row by pointer")
        << overflow << 6 << Lotw << v << "N" << true << QByteArray("5600") << 0;
    QTest::newRow("overflow row grows")
        << overflow << 6 << "Name"
        << "Hiram" << null << true << QByteArray("fffe486972616d") << 7;
    QTest::newRow("row above a pointer grows")
        << overflow << 4 << Qsl << v << null << false << QByteArray("5600") << 2;
}

void TestPageWriter::updates()
{
    try {
        QFETCH(QString, fixture);
        QFETCH(int, qso);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, exportedBefore);
        QFETCH(bool, throughPointer);
        QFETCH(QByteArray, storedHex);
        QFETCH(int, growth);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, fixture);
        const LocatedQso located = LocateQso(path, qso);
        quint32 page = located.Page;
        int row = located.Row;
        // std::tie overwrites both page and row with the pair PointerTo returns.
        if (throughPointer)
            std::tie(page, row) = PointerTo(path, located.Page, located.Row);
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        QCOMPARE(ExportedCell(exportBefore, qso, column), exportedBefore);
        const QByteArray before = FileBytes(path);

        {
            // The block ends the writer's life before the file is read back.
            JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw, column});
            writer.SetText(page, row, column, value, located.Expect);
            writer.Flush();
        }

        const QByteArray after = FileBytes(path);
        // When the old export already shows the new value ("V to V"), no page may change.
        // Otherwise only the located page may change.
        const QList<quint32> expectedPages =
            exportedBefore == value ? QList<quint32>() : QList<quint32>{located.Page};
        QCOMPARE(ChangedPages(before, after), expectedPages);
        // A negative growth raises the free space; for "compressed QTH shrinks" it goes up by 12.
        QCOMPARE(FreeSpace(after, located.Page), FreeSpace(before, located.Page) - growth);
        QCOMPARE(StoredBytes(path, after, located.Page, located.Row, column).toHex(), storedHex);
        // The one expected change is allowed; any other differing cell in any table makes
        // difference non-empty.
        const QString difference =
            CompareExports(exportBefore, ExportAll(path), {{qso, column, value}});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// A one-character value in the compressed form (FF FE and one byte) is replaced in that form.
void TestPageWriter::compressedCharacterKeepsLength()
{
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, QStringLiteral("small-v2000.mdb"));
        const LocatedQso qso = LocateQso(path, 1);
        const QString qth = QStringLiteral("QTH");
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        JetPageWriter writer(path, QStringLiteral("QSOs"), {qth});
        writer.SetText(qso.Page, qso.Row, qth, QStringLiteral("V"), qso.Expect);
        writer.Flush();
        const QByteArray between = FileBytes(path);
        // After the first Flush, "V" is kept in the compressed form FF FE 56, the form the old
        // value had.
        QCOMPARE(StoredBytes(path, between, qso.Page, qso.Row, qth).toHex(), QByteArray("fffe56"));
        // The same writer is used again after Flush, with the Expect value found before the first
        // update.
        writer.SetText(qso.Page, qso.Row, qth, QStringLiteral("N"), qso.Expect);
        writer.Flush();
        const QByteArray after = FileBytes(path);
        QCOMPARE(StoredBytes(path, after, qso.Page, qso.Row, qth).toHex(), QByteArray("fffe4e"));
        // One compressed byte replaces one, so the row's length and the page's free space stay as
        // they were.
        QCOMPARE(FreeSpace(after, qso.Page), FreeSpace(between, qso.Page));
        // Only the last value, "N", is expected to differ from the original export.
        const QString difference = CompareExports(exportBefore, ExportAll(path), {{1, qth, "N"}});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestPageWriter::wholeLogbookTwice_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("compressed") << "small-v2000.mdb";
    QTest::newRow("UCS-2") << "small-v2000-nocomp.mdb";
    QTest::newRow("deleted row") << "small-v2000-deleted.mdb";
    QTest::newRow("overflow row") << "small-v2000-overflow.mdb";
}

// Both status columns of every QSO set to "V", one update after the other with one writer, as
// "Write" does; a second run changes nothing.
void TestPageWriter::wholeLogbookTwice()
{
    try {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, fixture);
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        std::vector<std::pair<int, LocatedQso>> qsos;
        std::vector<CellChange> changes;
        // QSO numbers 1 to 23 are probed; those the export lacks, such as the deleted QSO 5, are
        // skipped. The locations are found once, before any writing, and reused in both runs. A
        // page and row must therefore still name the same QSO after earlier updates on that page.
        for (int number = 1; number <= 23; ++number) {
            if (ExportedCell(exportBefore, number, Qsl) == QLatin1String("(no such QSO)"))
                continue;
            qsos.emplace_back(number, LocateQso(path, number));
            changes.push_back({number, Qsl, QStringLiteral("V")});
            changes.push_back({number, Lotw, QStringLiteral("V")});
        }
        QByteArray afterFirst;
        // Run 0 sets every value; run 1 opens a new writer on the file it left and must change no
        // byte of it.
        for (int run = 0; run < 2; ++run) {
            JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw});
            for (const auto& [number, qso] : qsos) {
                writer.SetText(qso.Page, qso.Row, Qsl, QStringLiteral("V"), qso.Expect);
                writer.SetText(qso.Page, qso.Row, Lotw, QStringLiteral("V"), qso.Expect);
            }
            // One Flush per run, after all SetText calls, as Write does.
            writer.Flush();
            if (run == 0)
                afterFirst = FileBytes(path);
        }
        QCOMPARE(FileBytes(path), afterFirst);
        const QString difference = CompareExports(exportBefore, ExportAll(path), changes);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestPageWriter)
#include "tst_pagewriter.moc"
