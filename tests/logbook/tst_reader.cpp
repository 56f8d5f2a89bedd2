// Reading table QSOs through libmdb, checked against the fixtures' CSV (written by another Jet
// engine), the places of the rows in the file, and the errors for files that are no logbook.

#include "CsvCells.h"
#include "LogbookFixtures.h"

#include "logbook/JetLogbook.h"
#include "logbook/JetTableReader.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// An unquoted empty cell is NULL; a quoted cell, even an empty one, is text, so the CSV can tell
// NULL from an empty string.
std::optional<QString> CsvText(const CsvCell& cell)
{
    if (!cell.Quoted && cell.Text.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(cell.Text);
}

// QSO_Number of every row, by its place.
QHash<quint64, int> NumbersByPlace(const QString& path)
{
    JetTableReader reader(path, QStringLiteral("QSOs"));
    const int number = reader.RequireColumn(QStringLiteral("QSO_Number"));
    QHash<quint64, int> numbers;
    // The key puts the page above the row: page 29, row 4 gives 0x1D0004. Rows must fit in 16
    // bits.
    while (reader.Next())
        numbers.insert(quint64(reader.Page()) << 16 | reader.Row(), int(reader.Integer(number)));
    return numbers;
}

// Renders a value for the mismatch warning: quoted text, or NULL.
QString Describe(const std::optional<QString>& text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("NULL");
}

} // namespace

class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void ColumnsEqualTheCsv_data();
    void ColumnsEqualTheCsv();
    void PlacesPointAtTheRowData_data();
    void PlacesPointAtTheRowData();
    void OverflowRowComesLastAtItsData();
    void NamesIgnoreCase();
    void UnreadableRowsAreCounted();
    void Errors_data();
    void Errors();
};

// Seven fixtures, each checked against the CSV of the same base name.
void TestReader::ColumnsEqualTheCsv_data()
{
    QTest::addColumn<QString>("mdb");
    QTest::addColumn<QString>("csv");
    for (const char* name :
         {"small-v2000", "small-v2003", "small-v2000-nocomp", "small-v2000-idxqsl",
          "small-v2000-deleted", "small-v2000-overflow", "big-v2000"})
        QTest::newRow(name) << QString::fromLatin1(name) + ".mdb"
                            << QString::fromLatin1(name) + ".csv";
}

void TestReader::ColumnsEqualTheCsv()
{
    QFETCH(QString, mdb);
    QFETCH(QString, csv);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A fixture missing from the fixtures folder is unpacked from its .xz into `dir`, both the
    // .mdb and the .csv.
    const bool packed = !QFile::exists(FixturePath(mdb));
    const QString mdbPath = packed ? UnpackFixture(mdb + ".xz", dir) : FixturePath(mdb);
    const QString csvPath = packed ? UnpackFixture(csv + ".xz", dir) : FixturePath(csv);

    CsvReader csvReader(ReadAll(csvPath));
    CsvRow header, row;
    QVERIFY(csvReader.Next(header));
    // Linear lookup of a header cell; qFatal aborts the run when the CSV lacks the column.
    auto col = [&](const char* name) {
        for (size_t i = 0; i < header.size(); ++i) {
            if (header[i].Text == name)
                return i;
        }
        qFatal("no column %s", name);
    };
    // The columns read of each CSV row, by QSO_Number.
    const size_t number = col("QSO_Number");
    // The order of this list must match the enum below, which indexes each kept row.
    const std::vector<size_t> columns = {col("Call"),     col("Band"),
                                         col("Mode"),     col("QSO_Begin"),
                                         col("QSL_Rcvd"), col("APP_DXKeeper_LotW_QSL_RCVD"),
                                         col("DXCCID"),   col("Station_Callsign")};
    std::map<int, CsvRow> expected;
    // Keyed by QSO_Number, each CSV row keeps only the listed cells, in list order.
    while (csvReader.Next(row)) {
        CsvRow& cells = expected[row[number].Text.toInt()];
        for (size_t c : columns)
            cells.push_back(row[c]);
    }
    QVERIFY(!expected.empty());
    enum
    {
        Call,
        Band,
        Mode,
        Begin,
        Qsl,
        Lotw,
        Dxcc,
        Station
    };

    const std::vector<LogbookQso> qsos = ReadLogbookQsos(mdbPath);
    const QHash<quint64, int> numbers = NumbersByPlace(mdbPath);
    // As many QSOs as CSV rows and as distinct places, so no two QSOs share a page and row.
    QCOMPARE(qsos.size(), expected.size());
    QCOMPARE(size_t(numbers.size()), qsos.size()); // every place is a row of its own
    for (const LogbookQso& qso : qsos) {
        // A place the reader did not report maps to -1, which is in no CSV.
        const int n = numbers.value(quint64(qso.Page) << 16 | qso.Row, -1);
        QVERIFY2(expected.count(n), qPrintable(QStringLiteral("QSO %1 not in the CSV").arg(n)));
        const CsvRow& cells = expected[n];
        const QString where = QStringLiteral("QSO %1: ").arg(n);
        // Compares one optional text with a CSV cell and, on a mismatch, logs both with the column
        // name before QVERIFY fails.
        auto same = [&](const std::optional<QString>& ours, int column) {
            if (ours == CsvText(cells[size_t(column)]))
                return true;
            qWarning("%s%s is %s, the CSV says %s", qPrintable(where),
                     header[columns[size_t(column)]].Text.constData(), qPrintable(Describe(ours)),
                     qPrintable(Describe(CsvText(cells[size_t(column)]))));
            return false;
        };
        QVERIFY(same(qso.Call, Call));
        QVERIFY(same(qso.Band, Band));
        QVERIFY(same(qso.Mode, Mode));
        QVERIFY(same(qso.QslRcvd, Qsl));
        QVERIFY(same(qso.LotwQslRcvd, Lotw));
        QVERIFY(same(qso.StationCallsign, Station));
        QCOMPARE(qso.Number, std::optional<qint64>(n));
        // An empty DXCCID cell means NULL; otherwise it must equal the reader's integer.
        const QByteArray dxccText = cells[Dxcc].Text;
        QCOMPARE(qso.Dxcc,
                 dxccText.isEmpty() ? std::nullopt : std::optional<qint64>(dxccText.toLongLong()));
        const QString beginText = QString::fromUtf8(cells[Begin].Text);
        if (beginText.isEmpty()) {
            QVERIFY2(!qso.QsoBegin, qPrintable(where + "QSO_Begin should be NULL"));
        } else {
            // Days turns the CSV text into a day count; the tolerance 0.5 / 86400 is half a
            // second, about 5.8e-6 days.
            QVERIFY2(qso.QsoBegin, qPrintable(where + "QSO_Begin is NULL"));
            // The CSV gives whole seconds; the stored double is read unrounded.
            QVERIFY2(std::fabs(*qso.QsoBegin - Days(beginText)) < 0.5 / 86400,
                     qPrintable(where + beginText));
        }
        // Erasing each matched number makes a second QSO with the same number fail the count
        // check, and leaves only unmatched CSV rows for the final check.
        expected.erase(n);
    }
    QVERIFY(expected.empty());
}

void TestReader::PlacesPointAtTheRowData_data()
{
    QTest::addColumn<QString>("mdb");
    // Compressed and uncompressed text, plus one fixture with a deleted row and one with a moved
    // row.
    QTest::newRow("compressed") << "small-v2000.mdb";
    QTest::newRow("uncompressed") << "small-v2000-nocomp.mdb";
    QTest::newRow("deleted row") << "small-v2000-deleted.mdb";
    QTest::newRow("overflow row") << "small-v2000-overflow.mdb";
}

// Page and row of every QSO name a live row on a data page of the table, and that row holds the
// QSO's call sign (compressed: 0xFF 0xFE and one byte a character; else UTF-16LE).
void TestReader::PlacesPointAtTheRowData()
{
    QFETCH(QString, mdb);
    const QByteArray file = ReadAll(FixturePath(mdb));
    const std::vector<LogbookQso> qsos = ReadLogbookQsos(FixturePath(mdb));
    QVERIFY(!qsos.empty());
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    auto get16 = [&](qint64 at) { return int(bytes[at] | bytes[at + 1] << 8); };
    auto get32 = [&](qint64 at) { return quint32(get16(at)) | quint32(get16(at + 2)) << 16; };
    // The owner is read at offset 4 of the first QSO's page; every QSO page must carry the same
    // owner.
    const quint32 owner = get32(qint64(qsos[0].Page) * 4096 + 4);
    QCOMPARE(int(bytes[qint64(owner) * 4096]), 0x02); // the owner is a table definition
    for (const LogbookQso& qso : qsos) {
        const qint64 page = qint64(qso.Page) * 4096;
        QVERIFY(page + 4096 <= file.size());
        // Type byte 0x01 marks a data page; the row index must be below the page's row count at
        // offset 12.
        QCOMPARE(int(bytes[page]), 0x01);
        QCOMPARE(get32(page + 4), owner);
        QVERIFY(qso.Row < get16(page + 12));
        const int entry = get16(page + 14 + 2 * qso.Row);
        QVERIFY2(!(entry & 0x4000), "the row is marked deleted or moved");
        const int start = entry & 0x1fff;
        // Rows fill a page from its end downward, so row 0 ends at 4096 and row n ends where row
        // n-1 starts; with row 0 at 3900, row 1 ends at 3900.
        const int end = qso.Row == 0 ? 4096 : get16(page + 14 + 2 * (qso.Row - 1)) & 0x1fff;
        QVERIFY(start < end && end <= 4096);
        const QByteArray row = file.mid(page + start, end - start);
        const QString call = qso.Call.value();
        // value() requires every QSO here to have a call; either of the two encodings may appear
        // in the row.
        QByteArray compressed = "\xff\xfe" + call.toLatin1();
        QByteArray wide(reinterpret_cast<const char*>(call.utf16()), call.size() * 2);
        QVERIFY2(row.contains(compressed) || row.contains(wide), qPrintable(call));
    }
}

// The fixture's QSO 6 grew and moved: libmdb reads it where its data went, after the rest.
void TestReader::OverflowRowComesLastAtItsData()
{
    const QString path = FixturePath(QStringLiteral("small-v2000-overflow.mdb"));
    const QHash<quint64, int> numbers = NumbersByPlace(path);
    const std::vector<LogbookQso> qsos = ReadLogbookQsos(path);
    QCOMPARE(qsos.size(), size_t(23));
    // NumbersByPlace agrees that the last row ReadLogbookQsos returns is QSO 6, and its mode reads
    // CW.
    QCOMPARE(numbers.value(quint64(qsos.back().Page) << 16 | qsos.back().Row), 6);
    QCOMPARE(qsos.back().Mode, QStringLiteral("CW"));
}

// A row whose column count says more columns than the row can hold: libmdb cannot decode it, and
// the reader names it instead of dropping it without a word.
void TestReader::UnreadableRowsAreCounted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
    QByteArray file = ReadAll(FixturePath(QStringLiteral("small-v2000.mdb")));
    WriteAll(path, file);
    // Pre-filled with a stale address, to check that the reader clears the list for a sound file.
    std::vector<JetRowAddress> unreadable = {{1, 1}};
    const std::vector<LogbookQso> sound = ReadLogbookQsos(path, &unreadable);
    QVERIFY(unreadable.empty());
    // The fifth QSO is damaged; the second read must drop just that row and report its address.
    const LogbookQso& victim = sound.at(4);
    DamageRow(file, victim.Page, victim.Row);
    WriteAll(path, file);

    const std::vector<LogbookQso> qsos = ReadLogbookQsos(path, &unreadable);
    QCOMPARE(qsos.size(), sound.size() - 1);
    QCOMPARE(unreadable, (std::vector<JetRowAddress>{{victim.Page, victim.Row}}));
    for (const LogbookQso& qso : qsos)
        QVERIFY(qso.Page != victim.Page || qso.Row != victim.Row);
    // JetLogbook reports the same unreadable rows as the reader function.
    QCOMPARE(JetLogbook(path, false).UnreadableRows(), unreadable);
}

void TestReader::NamesIgnoreCase()
{
    // The table is asked for in lower case and found under its stored name.
    JetTableReader reader(FixturePath(QStringLiteral("small-v2000.mdb")), QStringLiteral("qsos"));
    QCOMPARE(reader.TableName(), QStringLiteral("QSOs"));
    QCOMPARE(
        reader.Columns()[size_t(reader.FindColumn(QStringLiteral("app_dxkeeper_lotw_qsl_rcvd")))]
            .Name,
        QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD"));
    // An unknown column gives -1 rather than an error; UserTables lists QSOs alone, without the
    // system tables.
    QCOMPARE(reader.FindColumn(QStringLiteral("no such column")), -1);
    QCOMPARE(JetTableReader::UserTables(FixturePath(QStringLiteral("small-v2000.mdb"))),
             QStringList{QStringLiteral("QSOs")});
}

// Each row names a damage that Errors applies to a copy of small-v2000.mdb, and a fragment of the
// expected message.
void TestReader::Errors_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    const QString notALogbook =
        QStringLiteral(" is not a DXKeeper logbook (an Access .mdb file): ");
    QTest::newRow("missing file") << "missing"
                                  << " does not exist";
    QTest::newRow("a folder") << "folder" << notALogbook + "it is a folder";
    QTest::newRow("text file") << "text"
                               << notALogbook +
                                      "it is a text file, beginning with \"QSO_Number,Call\"";
    QTest::newRow("empty file") << "empty" << notALogbook + "the file is empty";
    QTest::newRow("a few bytes") << "bytes 10" << notALogbook + "the file is only 10 bytes long";
    // The size message uses the singular for one byte.
    QTest::newRow("one byte") << "bytes 1" << notALogbook + "the file is only 1 byte long";
    QTest::newRow("ZIP archive") << "zip" << notALogbook + "it is a ZIP archive";
    QTest::newRow("other bytes") << "binary"
                                 << notALogbook + "it does not begin as an Access database begins";
    QTest::newRow("unknown version")
        << "version"
        << notALogbook + "it is an Access database of a version this program does "
                         "not know (9)";
    // "bytes N" keeps the first N bytes, "truncate N" chops N bytes off the end, and "pages N"
    // keeps N whole pages.
    QTest::newRow("part of a page") << "truncate 100"
                                    << "its size is not a whole number of pages";
    QTest::newRow("two pages") << "pages 2"
                               << "damaged: it is too short";
    QTest::newRow("no catalog") << "catalog"
                                << "damaged: page 2 is not a table definition";
    QTest::newRow("table missing") << "no QSOs table" << notALogbook + "it has no table QSOs";
}

void TestReader::Errors()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("logbook.mdb"));
    QByteArray bytes = ReadAll(FixturePath(QStringLiteral("small-v2000.mdb")));
    // Cases that clear `bytes` write nothing below: the path is left missing, is a folder, is
    // another file, or was already written.
    if (damage == "missing") {
        bytes.clear();
    } else if (damage == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("logbook.mdb")));
        bytes.clear();
    } else if (damage == "text") {
        path = TestDataPath(QStringLiteral("not-a-logbook.mdb"));
        bytes.clear();
    } else if (damage == "empty") {
        // The empty file is written here because the common write below skips an empty array.
        bytes = "";
        WriteAll(path, bytes);
        bytes.clear();
    } else if (damage.startsWith("bytes ")) {
        bytes.truncate(damage.mid(6).toInt());
    } else if (damage == "zip") {
        // The four signature bytes of a ZIP local file header, followed by 60 zero bytes.
        bytes = QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0');
    } else if (damage == "binary") {
        bytes[0] = char(0xff);
    } else if (damage == "version") {
        // Sets the format byte at 0x14 to 9, the version the message reports.
        bytes[0x14] = 9;
    } else if (damage.startsWith("truncate ")) {
        bytes.chop(damage.mid(9).toInt());
    } else if (damage.startsWith("pages ")) {
        bytes.truncate(damage.mid(6).toInt() * 4096);
    } else if (damage == "catalog") {
        // Page 2 gets the data page type byte 0x01, so it no longer reads as a table definition.
        bytes[2 * 4096] = 0x01;
    } else if (damage == "no QSOs table") {
        path = LogbookWithoutQsosTable(dir);
        bytes.clear();
    }
    if (!bytes.isEmpty())
        WriteAll(path, bytes);
    QString text;
    QVERIFY2(ThrowsWith([&] { ReadLogbookQsos(path); }, message, &text), qPrintable(text));
    QVERIFY2(text.contains(path), qPrintable(text)); // the message names the file
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
