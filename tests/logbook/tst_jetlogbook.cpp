// The logbook engine: read-only and writing opens, the backup, confirmations written to the file
// and read back, and the refusals that leave the file and its folder as they were.

#include "LogbookFixtures.h"

#include "logbook/JetLogbook.h"
#include "logbook/JetTableReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A writable copy of a fixture in `dir`.
QString CopyFixture(const QString& name, const QTemporaryDir& dir)
{
    // The copy is always named Logbook.mdb, so the tests can predict the names of the backup,
    // Logbook.mdb.bak, and of the lock file, Logbook.ldb, beside it.
    const QString target = dir.filePath(QStringLiteral("Logbook.mdb"));
    WriteAll(target, ReadAll(FixturePath(name)));
    return target;
}

JetLogbook& AsJet(ILogbook& logbook)
{
    // A dynamic_cast to a reference throws std::bad_cast, rather than giving null, when the
    // logbook is not a JetLogbook.
    return dynamic_cast<JetLogbook&>(logbook);
}

} // namespace

class TestJetLogbook : public QObject
{
    Q_OBJECT

private slots:
    void ReadOnlyChangesNothing();
    void WriteBacksUpFirst();
    void ConfirmationsReachTheFile_data();
    void ConfirmationsReachTheFile();
    void RefusedOpensLeaveEverything_data();
    void RefusedOpensLeaveEverything();
    void OpenErrors();
};

void TestJetLogbook::ReadOnlyChangesNothing()
{
    QTemporaryDir dir;
    const QString path = CopyFixture(QStringLiteral("small-v2000.mdb"), dir);
    const QByteArray before = ReadAll(path);
    JetLogbookEngine engine;
    {
        // false opens the logbook read-only: counting works, and writing is refused.
        std::unique_ptr<ILogbook> logbook = engine.OpenDatabase(path, false);
        QCOMPARE(logbook->CountQsos("W1AW", "20m", "SSB"), 7);
        // A read-only open makes no backup, so the backup path stays empty.
        QVERIFY(AsJet(*logbook).BackupPath().isEmpty());
        QVERIFY(ThrowsWith(
            [&] { logbook->SetConfirmed(StatusColumn::QslRcvd, "W1AW", "20m", "SSB", {}); },
            QStringLiteral("is open read-only")));
        // Flush on a read-only logbook must not throw.
        logbook->Flush();
    }
    // Checked after the block has closed the logbook: the bytes are unchanged, and no lock file,
    // backup or temporary file is left.
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Logbook.mdb")});
}

void TestJetLogbook::WriteBacksUpFirst()
{
    QTemporaryDir dir;
    const QString path = CopyFixture(QStringLiteral("small-v2000.mdb"), dir);
    const QByteArray before = ReadAll(path);
    // An existing backup, to see what becomes of it when a new backup is made.
    WriteAll(path + ".bak", "an older backup");
    JetLogbookEngine engine;
    std::unique_ptr<ILogbook> logbook = engine.OpenDatabase(path, true);
    // ZL2ABC is confirmed already: nothing to write, no backup.
    logbook->SetConfirmed(StatusColumn::QslRcvd, "ZL2ABC", "20m", "SSB", {});
    logbook->Flush();
    // An empty path shows that no backup was made, because nothing was written.
    QCOMPARE(AsJet(*logbook).BackupPath(), QString());
    QCOMPARE(ReadAll(path + ".bak"), QByteArray("an older backup"));
    QCOMPARE(ReadAll(path), before);
    logbook->SetConfirmed(StatusColumn::QslRcvd, "UA3ABC", "20m", "SSB", {}); // "R" before
    logbook->Flush();
    // The backup is made at the first real write and takes the .bak name. The older backup moves
    // to .bak.1.
    QCOMPARE(AsJet(*logbook).BackupPath(), path + ".bak");
    QCOMPARE(ReadAll(path + ".bak"), before); // the backup keeps the file as it was
    QCOMPARE(ReadAll(path + ".bak.1"), QByteArray("an older backup"));
    QVERIFY(ReadAll(path) != before);
    // One row was set now (UA3ABC) and one was found confirmed already (ZL2ABC).
    QCOMPARE(logbook->Marks().MarkedNow, 1);
    QCOMPARE(logbook->Marks().ConfirmedAlready, 1);
    // Nothing else is left in the folder, no temporary file either.
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // Sorted, so the comparison does not depend on the order of the listing.
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("Logbook.mdb"), QStringLiteral("Logbook.mdb.bak"),
                                 QStringLiteral("Logbook.mdb.bak.1")}));
}

void TestJetLogbook::ConfirmationsReachTheFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("lotw");
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QByteArray>("band");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QList<int>>("changed"); // QSO_Number of the rows set to "V"
    // Three of the seven W1AW 20m SSB QSOs lie in this window, as in the index test.
    QTest::newRow("LoTW minute window")
        << "small-v2000.mdb" << true << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB")
        << "2023-01-15 14:29:00"
        << "2023-01-15 14:31:00" << QList<int>{2, 5, 9};
    // A paper credit written in other case, with no window, matches all seven.
    QTest::newRow("paper, no window") << "small-v2000.mdb" << false << QByteArray("w1aw")
                                      << QByteArray("20M") << QByteArray("ssb") << ""
                                      << "" << QList<int>{1, 2, 3, 4, 5, 8, 9};
    QTest::newRow("apostrophe") << "small-v2000.mdb" << false << QByteArray("K1'TEST/QRP")
                                << QByteArray("20m") << QByteArray("SSB") << ""
                                << "" << QList<int>{14};
    QTest::newRow("no match") << "small-v2000.mdb" << true << QByteArray("W1AW")
                              << QByteArray("80m") << QByteArray("SSB") << ""
                              << "" << QList<int>{};
    QTest::newRow("uncompressed text") << "small-v2000-nocomp.mdb" << true << QByteArray("G4'XYZ")
                                       << QByteArray("17m") << QByteArray("FT8") << ""
                                       << "" << QList<int>{10};
    // Six of the same seven match: QSO 5 is not among them in this fixture.
    QTest::newRow("beside a deleted row")
        << "small-v2000-deleted.mdb" << false << QByteArray("W1AW") << QByteArray("20m")
        << QByteArray("SSB") << ""
        << "" << QList<int>{1, 2, 3, 4, 8, 9};
    QTest::newRow("Access 2003") << "small-v2003.mdb" << true << QByteArray("EA8/G3ABC")
                                 << QByteArray("12m") << QByteArray("SSB") << ""
                                 << "" << QList<int>{23};
}

// After SetConfirmed and reopening, exactly the matched rows have changed, in the one column.
void TestJetLogbook::ConfirmationsReachTheFile()
{
    QFETCH(QString, fixture);
    QFETCH(bool, lotw);
    QFETCH(QByteArray, call);
    QFETCH(QByteArray, band);
    QFETCH(QByteArray, mode);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QList<int>, changed);
    QTemporaryDir dir;
    const QString path = CopyFixture(fixture, dir);
    // Reads QSO_Number in table-scan order. It is called before and after the writes to show that
    // no row has moved.
    auto numbers = [&] {
        std::vector<int> n;
        JetTableReader reader(path, QStringLiteral("QSOs"));
        const int column = reader.RequireColumn(QStringLiteral("QSO_Number"));
        while (reader.Next())
            n.push_back(int(reader.Integer(column)));
        return n;
    };
    // number[i] belongs to the i-th row of ReadLogbookQsos, which the loop below relies on.
    const std::vector<int> number = numbers();
    const std::vector<LogbookQso> before = ReadLogbookQsos(path);
    std::optional<std::pair<double, double>> window;
    if (!start.isEmpty())
        window = std::make_pair(Days(start), Days(end));
    {
        // The block ends the logbook before the file is read again.
        JetLogbook logbook(path, true);
        const int count = window
                              ? logbook.CountQsos(call, band, mode, window->first, window->second)
                              : logbook.CountQsos(call, band, mode);
        // The count before writing must equal the number of rows expected to change.
        QCOMPARE(count, changed.size());
        const StatusColumn column = lotw ? StatusColumn::LotwQslRcvd : StatusColumn::QslRcvd;
        logbook.SetConfirmed(column, call, band, mode, window);
        logbook.SetConfirmed(column, call, band, mode, window); // a second run changes nothing more
        // The index still answers as before: the status columns are not part of it.
        QCOMPARE(window ? logbook.CountQsos(call, band, mode, window->first, window->second)
                        : logbook.CountQsos(call, band, mode),
                 changed.size());
    }
    const std::vector<LogbookQso> after = ReadLogbookQsos(path);
    QCOMPARE(numbers(), number);
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // The expected row is the old one with only the chosen status column set to "V", and only
        // when its QSO_Number is listed.
        LogbookQso expected = before[i];
        if (changed.contains(number[i]))
            (lotw ? expected.LotwQslRcvd : expected.QslRcvd) = QStringLiteral("V");
        const QString where = QStringLiteral("QSO %1").arg(number[i]);
        // Call, band, mode and begin time must stay as they were in every row.
        QVERIFY2(after[i].Call == expected.Call && after[i].Band == expected.Band &&
                     after[i].Mode == expected.Mode && after[i].QsoBegin == expected.QsoBegin,
                 qPrintable(where));
        // Both status columns are checked, so a write to the wrong column or to the wrong row
        // fails.
        QVERIFY2(after[i].QslRcvd == expected.QslRcvd, qPrintable(where));
        QVERIFY2(after[i].LotwQslRcvd == expected.LotwQslRcvd, qPrintable(where));
    }
}

void TestJetLogbook::RefusedOpensLeaveEverything_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("lockFile");
    QTest::addColumn<QString>("message");
    // A fixture whose status column is part of an index is refused for writing.
    QTest::newRow("indexed status column")
        << "small-v2000-idxqsl.mdb" << false << "is part of an index";
    QTest::newRow("lock file") << "small-v2000.mdb" << true << "is open in another program";
}

void TestJetLogbook::RefusedOpensLeaveEverything()
{
    QFETCH(QString, fixture);
    QFETCH(bool, lockFile);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = CopyFixture(fixture, dir);
    // A Logbook.ldb beside the file makes the open count as in use by another program.
    if (lockFile)
        WriteAll(dir.filePath(QStringLiteral("Logbook.ldb")), "lock");
    // Listed after the lock file is made, so the lock file is part of what must stay.
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
    const QByteArray before = ReadAll(path);
    // Receives the exception text, which is shown when the message does not match.
    QString text;
    QVERIFY2(ThrowsWith([&] { JetLogbookEngine().OpenDatabase(path, true); }, message, &text),
             qPrintable(text));
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), filesBefore); // no backup either
    // Reading stays allowed.
    QCOMPARE(JetLogbookEngine().OpenDatabase(path, false)->CountQsos("W1AW", "20m", "SSB"), 7);
}

void TestJetLogbook::OpenErrors()
{
    QTemporaryDir dir;
    // This file is never created, so both opens must fail on it as missing.
    const QString missing = dir.filePath(QStringLiteral("none.mdb"));
    const QString noQsosTable = LogbookWithoutQsosTable(dir);
    const QByteArray original = ReadAll(noQsosTable);
    // Read-only and writing opens must give the same messages.
    for (bool forWriting : {false, true}) {
        QVERIFY(ThrowsWith([&] { JetLogbookEngine().OpenDatabase(missing, forWriting); },
                           QStringLiteral("The logbook ") + missing +
                               QStringLiteral(" does not exist")));
        QVERIFY(ThrowsWith([&] { JetLogbookEngine().OpenDatabase(noQsosTable, forWriting); },
                           noQsosTable + QStringLiteral(" is not a DXKeeper logbook (an Access "
                                                        ".mdb file): it has no table QSOs")));
    }
    // Only the copy without a QSOs table remains: no failed open left a backup or any other file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"no-qsos-table.mdb"});
    // The file without a QSOs table is unchanged after the writing opens.
    QCOMPARE(ReadAll(noQsosTable), original);
}

QTEST_GUILESS_MAIN(TestJetLogbook)
#include "tst_jetlogbook.moc"
