// What the page writer refuses, and that a refusal leaves the file byte for byte as it was.

#include "logbook/JetPageWriter.h"
#include "tst_pagewriter_support.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace PageWriterTest;

namespace {

// The two status columns most writers here open; rowRefusals opens QTH as well.
const QString Qsl = QStringLiteral("QSL_Rcvd");
const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");

using Damage = std::function<void(const QString& path)>;

// Rewrites the whole file with the byte at offset `at` set to the low eight bits of `value`; `at`
// must lie inside the file, and read or write failures throw through the support helpers.
void PatchByte(const QString& path, qsizetype at, int value)
{
    QByteArray bytes = FileBytes(path);
    bytes[at] = char(value);
    WriteFileBytes(path, bytes);
}

// Creates an empty file, or empties an existing one, and closes it when `file` goes out of scope;
// the tests use it as a lock file beside the logbook.
void TouchFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create the lock file");
}

} // namespace

// Registers the std::function alias with the meta-type system, so QTest data columns and QFETCH
// can carry it.
Q_DECLARE_METATYPE(Damage)

class TestPageWriterRefusals : public QObject
{
    Q_OBJECT

private slots:
    void fileRefusals_data();
    void fileRefusals();
    void rowRefusals_data();
    void rowRefusals();
    void refusalLeavesWriterUsable();
};

// Each row names a fixture, a damage applied to the copy before the writer opens it, the columns
// to open, and a fragment the refusal message must contain.
void TestPageWriterRefusals::fileRefusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Damage>("prepare");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("message");

    const QString comp = QStringLiteral("small-v2000.mdb");
    // A no-op damage for rows that test a fixture as shipped.
    const Damage none = [](const QString&) {};
    const QStringList status{Qsl, Lotw};
    // In this fixture QSL_Rcvd itself is indexed, and the message must name that column and table.
    QTest::newRow("indexed status column")
        << "small-v2000-idxqsl.mdb" << none << status << "The column QSL_Rcvd of table QSOs in";
    // Call is indexed in the ordinary fixture, so opening it for writing is refused.
    QTest::newRow("indexed other column")
        << comp << none << QStringList{QStringLiteral("Call")} << "is part of an index";
    // The format code at 0x14: 0 Jet 3 (Access 97), 2 Access 2007.
    QTest::newRow("Jet 3") << comp << Damage([](const QString& p) { PatchByte(p, 0x14, 0); })
                           << status << "is an Access 97 (Jet 3) database";
    QTest::newRow("Access 2007") << comp << Damage([](const QString& p) { PatchByte(p, 0x14, 2); })
                                 << status << "in the format of Access 2007 or later";
    // The key field is scrambled by a fixed stream: flipping a stored bit flips the key's bit.
    QTest::newRow("database key") << comp << Damage([](const QString& p) {
        // XOR with 0x01 flips the lowest bit of the byte at 0x3E, whatever it held, so the key no
        // longer reads as the fixture's.
        PatchByte(p, 0x3E, quint8(FileBytes(p)[0x3E]) ^ 0x01);
    }) << status << "is encrypted";
    // 8,192 bytes of 'x' replace the whole file: two pages' worth with no database header.
    QTest::newRow("not a database")
        << comp << Damage([](const QString& p) { WriteFileBytes(p, QByteArray(8192, 'x')); })
        << status << "is not an Access database";
    // fileRefusals copies the fixture as Logbook.mdb, so chopped(4) drops ".mdb" and the lock file
    // becomes Logbook.ldb beside it.
    QTest::newRow("lock file") << comp << Damage([](const QString& p) {
        TouchFile(p.chopped(4) + QStringLiteral(".ldb"));
    }) << status << "is open in another program";
    // The same lock file named Logbook.LDB: the refusal must not depend on the case of the
    // extension.
    QTest::newRow("lock file in capitals") << comp << Damage([](const QString& p) {
        TouchFile(p.chopped(4) + QStringLiteral(".LDB"));
    }) << status << "is open in another program";
    // A column the table lacks, and one that exists but is not text, are both refused when the
    // writer is constructed.
    QTest::newRow("no such column")
        << comp << none << QStringList{QStringLiteral("QSL_Status")} << "has no column QSL_Status";
    QTest::newRow("not a text column")
        << comp << none << QStringList{QStringLiteral("QSO_Begin")} << "is not a text column";
}

// The damage is applied before the snapshot, so the final comparison checks only what the refused
// writer did. A constructor that does not throw yields "(no refusal)", which fails the contains
// check and is printed.
void TestPageWriterRefusals::fileRefusals()
{
    QFETCH(QString, fixture);
    QFETCH(Damage, prepare);
    QFETCH(QStringList, columns);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = CopyFixture(dir, fixture, QStringLiteral("Logbook.mdb"));
    prepare(path);
    const QByteArray before = FileBytes(path);
    const QString error =
        Message([&] { JetPageWriter writer(path, QStringLiteral("QSOs"), columns); });
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(FileBytes(path), before);
}

// Each row locates a QSO, may damage the file, and calls SetText at the located page and row plus
// the shifts, optionally with one expected cell replaced so it disagrees with the stored row.
void TestPageWriterRefusals::rowRefusals_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Damage>("prepare");
    QTest::addColumn<int>("qso");
    QTest::addColumn<int>("pageShift"); // added to the located page, to address a wrong one
    QTest::addColumn<int>("rowShift");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectColumn"); // replaces this expected cell ...
    QTest::addColumn<QVariant>("expectValue"); // ... by this value
    QTest::addColumn<QString>("message");

    const QString comp = QStringLiteral("small-v2000.mdb");
    const QString deleted = QStringLiteral("small-v2000-deleted.mdb");
    const Damage none = [](const QString&) {};
    const QString v = QStringLiteral("V");
    // Trailing defaults: an empty expectColumn matches no expected cell, so Expect stays as
    // located; zero shifts address the QSO itself; an empty prepare becomes `none`.
    const auto add = [&](const char* tag, const QString& fixture, int qso, const QString& column,
                         const QString& value, const QString& message,
                         const QString& expectColumn = {}, const QVariant& expectValue = {},
                         int pageShift = 0, int rowShift = 0, const Damage& prepare = {}) {
        QTest::newRow(tag) << fixture << (prepare ? prepare : none) << qso << pageShift << rowShift
                           << column << value << expectColumn << expectValue << message;
    };
    // Expected cells the row does not hold: another call, the same call in lower case, NULL where
    // text is stored, and text where NULL is stored.
    add("other call", comp, 5, Qsl, v, "its Call is \"W1AW\", expected \"W1AX\"", "Call",
        QStringLiteral("W1AX"));
    add("call differs in case", comp, 5, Qsl, v, "no longer holds", "Call", QStringLiteral("w1aw"));
    add("band NULL expected", comp, 5, Qsl, v, "its Band is \"20M\", expected NULL", "Band",
        QVariant());
    add("mode expected, NULL stored", comp, 21, Qsl, v, "its Mode is NULL, expected \"SSB\"",
        "Mode", QStringLiteral("SSB"));
    // 1.0 / 86400 is one second in days, the unit of QSO_Begin; the expectation becomes about
    // 44941.604872685 while the row holds 44941.6048611111.
    add("begin one second off", comp, 5, Qsl, v, "its QSO_Begin is 44941.6048", "QSO_Begin",
        44941.6048611111 + 1.0 / 86400);
    // QSO 5 of that file is deleted; it lies right below QSO 4.
    add("deleted row", deleted, 4, Qsl, v, "row 4 on page 29 is deleted", {}, {}, 0, 1);
    // Patches byte 29*4096 + 14 + 2*4 + 1 = 118807, the high byte of row 4's two-byte entry in
    // page 29's row offset table; the refusal must read the same.
    add("deleted row no pointer leads to", deleted, 4, Qsl, v, "row 4 on page 29 is deleted", {},
        {}, 0, 1, [](const QString& p) { PatchByte(p, 29 * 4096 + 14 + 2 * 4 + 1, 0x8C); });
    add("damaged row", comp, 5, Qsl, v, "damaged variable-column table", {}, {}, 0, 0,
        [](const QString& p) {
            // QSO 5's row ends where QSO 4's starts; 12 bytes before its end lies the offset of
            // its second variable-length slot.
            const QByteArray f = FileBytes(p);
            // Decodes the 13-bit start offset held in entry 3 (at 14 + 2*3) of page 29; with, say,
            // 0x0F80 there, end is 3968 and the patched byte lies at 118784 + 3956.
            const int end =
                quint8(f[29 * 4096 + 14 + 6]) | ((quint8(f[29 * 4096 + 14 + 7]) & 0x1F) << 8);
            // end - 6 - 4 - 2 equals end - 12, the place the comment above names.
            PatchByte(p, 29 * 4096 + end - 6 - 4 - 2, 0x7F);
        });
    // A two-character value for a column that holds one character.
    add("value too long", comp, 5, Qsl, QStringLiteral("VV"),
        "has 2 characters; the column QSL_Rcvd holds at most 1");
    // QSL_Sent is not among the columns rowRefusals opens: QSL_Rcvd, the LotW column and QTH.
    add("column not opened", comp, 5, QStringLiteral("QSL_Sent"), v,
        "the column QSL_Sent was not opened for writing");
    // With QSO 5 at row 4 of page 29, the shifts give row 4 + 100 = 104 and pages 29 - 5 = 24, 29
    // - 23 = 6 and 29 + 1000 = 1029.
    add("no such row", comp, 5, Qsl, v, "page 29 has no row 104", {}, {}, 0, 100);
    add("definition page", comp, 5, Qsl, v, "page 24 is not a data page", {}, {}, -5);
    add("page of another table", comp, 5, Qsl, v, "page 6 is not a data page of table QSOs", {}, {},
        -23);
    add("beyond the file", comp, 5, Qsl, v, "page 1029 lies outside the file", {}, {}, 1000);
}

// The QSO is located before the damage, so libmdb reads the intact row; the snapshot is taken
// after it, so only the writer's own effect is compared.
void TestPageWriterRefusals::rowRefusals()
{
    QFETCH(QString, fixture);
    QFETCH(Damage, prepare);
    QFETCH(int, qso);
    QFETCH(int, pageShift);
    QFETCH(int, rowShift);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, expectColumn);
    QFETCH(QVariant, expectValue);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = CopyFixture(dir, fixture);
    LocatedQso located = LocateQso(path, qso);
    prepare(path);
    for (JetExpectedCell& cell : located.Expect)
        if (cell.Column == expectColumn)
            cell.Value = expectValue;
    const QByteArray before = FileBytes(path);
    const QString error = Message([&] {
        JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw, QStringLiteral("QTH")});
        // The page sum runs in int, so a negative shift works, and is then cast back to quint32.
        writer.SetText(quint32(int(located.Page) + pageShift), located.Row + rowShift, column,
                       value, located.Expect);
    });
    // Every row refusal must begin with this prefix as well as contain its own fragment.
    QVERIFY2(error.startsWith(QStringLiteral("Cannot update the logbook")), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(FileBytes(path), before);
}

// "Write" goes on after nothing: but a refused row must not keep the next update from working.
void TestPageWriterRefusals::refusalLeavesWriterUsable()
{
    // Helper failures throw std::runtime_error; catching them here turns them into a QFAIL
    // carrying their message.
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, QStringLiteral("small-v2000.mdb"));
        const LocatedQso qso = LocateQso(path, 5);
        const QMap<QString, TableExport> exportBefore = ExportAll(path);
        JetPageWriter writer(path, QStringLiteral("QSOs"), {Qsl, Lotw});
        // wrong[0] is the Call cell, since LocateQso lists Call, Band, Mode and QSO_Begin in that
        // order.
        std::vector<JetExpectedCell> wrong = qso.Expect;
        wrong[0].Value = QStringLiteral("K1ABC");
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, writer.SetText(qso.Page, qso.Row, Qsl, QStringLiteral("V"), wrong));
        // After the refusal, the same writer must apply the correct update; Flush writes it to the
        // file before the export.
        writer.SetText(qso.Page, qso.Row, Qsl, QStringLiteral("V"), qso.Expect);
        writer.Flush();
        // Only QSO 5's QSL_Rcvd may differ, and it must read V.
        const QString difference = CompareExports(exportBefore, ExportAll(path), {{5, Qsl, "V"}});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

QTEST_GUILESS_MAIN(TestPageWriterRefusals)
#include "tst_pagewriter_refusals.moc"
