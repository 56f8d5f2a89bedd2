// logbook-dump against mdb-export (an independent formatter over the same library) for every
// table of every fixture, and against the fixtures' own CSV for the QSOs tables. Built a
// second time as tst_extralogbooks, with DXCC_DUMP_FOLDER naming a folder of further Jet files
// (no CSVs, no big fixture).

#include "CsvCells.h"
#include "HostTool.h"
#include "LogbookFixtures.h"

#include "logbook/JetTableReader.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// The outcome of one child process: ExitCode stays -1 and both outputs stay empty when the process
// could not be waited for or did not end normally, so a crash or a missing program fails the exit
// code checks.
struct Run
{
    int ExitCode = -1;
    QByteArray Out, Err;
};

// Waits with no time limit and reads each stream in full only after the process has ended. Both
// outputs pass through HostTool::ConsoleText before the tests look at them.
Run Execute(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = process.exitCode();
    run.Out = HostTool::ConsoleText(process.readAllStandardOutput());
    run.Err = HostTool::ConsoleText(process.readAllStandardError());
    return run;
}

QString DumpTool()
{
    // The path is fixed at build time from DXCC_TOOLS_DIR and DXCC_EXE_SUFFIX, so initTestCase can
    // check that the tool exists before any test runs it.
    return QStringLiteral(DXCC_TOOLS_DIR "/logbook-dump/logbook-dump" DXCC_EXE_SUFFIX);
}

// mdb-export cannot tell the empty text from NULL (it prints both as its NULL mark) and writes
// numbers in its own precision; otherwise the cells must be the same.
bool SameCell(const CsvCell& ours, const CsvCell& theirs)
{
    // Their unquoted NULL stands for NULL and for the empty text alike, so ours only has to be
    // empty, quoted or not.
    if (!theirs.Quoted && theirs.Text == "NULL")
        return ours.Text.isEmpty();
    // Equal texts match, except an unquoted empty cell of ours. That cell falls through to the
    // number test, which fails on empty text, so it matches only their NULL mark.
    if (ours.Text == theirs.Text && !(ours.Text.isEmpty() && !ours.Quoted))
        return true;
    bool ok1 = false, ok2 = false;
    const double a = ours.Text.toDouble(&ok1), b = theirs.Text.toDouble(&ok2);
    // The tolerance is relative, with a floor of one: for b = 45000.5 the cells may differ by
    // 0.0045, and for b = 0.5 only by 1e-7. Both texts must parse as numbers.
    return ok1 && ok2 && std::fabs(a - b) <= 1e-7 * std::max(1.0, std::fabs(b));
}

QString Show(const CsvCell& cell)
{
    // Cuts the cell to its first 60 bytes for the failure message and puts the quotes back, so a
    // quoted cell can be told from an unquoted one.
    const QString text = QString::fromUtf8(cell.Text.left(60));
    return cell.Quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

} // namespace

class TestDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void EqualsMdbExport_data();
    void EqualsMdbExport();
    void ToolErrors_data();
    void ToolErrors();

private:
    // Holds the unpacked big fixture for the whole run. It is removed together with the test
    // object.
    QTemporaryDir Dir;
    // Stays empty when DXCC_DUMP_FOLDER is defined, because the big fixture is not used then.
    QString Big;
};

void TestDump::initTestCase()
{
    QVERIFY(QFile::exists(DumpTool()));
    QVERIFY(Dir.isValid());
#ifndef DXCC_DUMP_FOLDER
    Big = UnpackFixture(QStringLiteral("big-v2000.mdb.xz"), Dir);
#endif
}

void TestDump::EqualsMdbExport_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("csv"); // the fixture's CSV of the table, if it has one
#ifdef DXCC_DUMP_FOLDER
    const QString folder = QStringLiteral(DXCC_DUMP_FOLDER "/");
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    // An empty folder would give no rows, and so a run that checks nothing; this check fails it
    // instead.
    QVERIFY2(!names.isEmpty(), "the folder of extra logbooks holds no .mdb file");
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << folder + name << QString();
#else
    const QString fixtures = FixturePath(QString());
    for (const QString& name :
         QDir(fixtures).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name))
            << fixtures + name << fixtures + QString(name).replace(".mdb", ".csv");
    // The big fixture has no CSV, so only the comparison with mdb-export runs for it.
    QTest::newRow("big-v2000.mdb") << Big << QString();
#endif
}

void TestDump::EqualsMdbExport()
{
    QFETCH(QString, path);
    QFETCH(QString, csv);
    // With -1, mdb-tables prints one table name per line. Empty pieces from the split are dropped.
    const Run tables = Execute(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path});
    QCOMPARE(tables.ExitCode, 0);
    const QStringList names = QString::fromUtf8(tables.Out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!names.isEmpty());
    // Our list of user tables must hold the same names in the same order as mdb-tables.
    QCOMPARE(JetTableReader::UserTables(path), names);

    for (const QString& table : names) {
        const Run ours = Execute(DumpTool(), {path, table});
        QVERIFY2(ours.ExitCode == 0, ours.Err.constData());
        const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
        // Asks mdb-export for an explicit NULL mark, the layout %Y-%m-%d %H:%M:%S for dates and
        // times, and binary data as hex. The remaining differences are then only what SameCell
        // allows.
        const Run theirs = Execute(QStringLiteral("mdb-export"),
                                   {QStringLiteral("-0"), QStringLiteral("NULL"),
                                    QStringLiteral("-D"), format, QStringLiteral("-T"), format,
                                    QStringLiteral("-b"), QStringLiteral("hex"), path, table});
        QCOMPARE(theirs.ExitCode, 0);
        CsvReader readOurs(ours.Out), readTheirs(theirs.Out);
        CsvRow a, b, header;
        int line = 0;
        while (readOurs.Next(a)) {
            ++line;
            QVERIFY2(readTheirs.Next(b), "mdb-export has fewer lines");
            QCOMPARE(a.size(), b.size());
            // The first line is the header. It is kept so a failure message can name the column.
            if (line == 1)
                header = a;
            for (size_t c = 0; c < a.size(); ++c) {
                if (SameCell(a[c], b[c]))
                    continue;
                QFAIL(qPrintable(
                    QStringLiteral("%1 line %2, %3: ours %4, mdb-export %5")
                        .arg(table)
                        .arg(line)
                        .arg(QString::fromUtf8(header[c].Text), Show(a[c]), Show(b[c]))));
            }
        }
        // Only here is it checked that mdb-export has no line left beyond ours.
        QVERIFY2(!readTheirs.Next(b), "mdb-export has more lines");
        // There must be at least one data row besides the header, so an empty dump cannot pass.
        QVERIFY(line > 1);
        if (csv.isEmpty() || table != QStringLiteral("QSOs"))
            continue;
        // The fixture's CSV is in table-scan order too, except for a moved row, so compare by
        // QSO_Number; here every cell must be the same, quoting and all.
        const std::vector<CsvRow> fixture = ParseCsv(ReadAll(csv));
        const std::vector<CsvRow> dump = ParseCsv(ours.Out);
        QCOMPARE(dump[0], fixture[0]);
        std::map<QByteArray, const CsvRow*> byNumber;
        // Keyed by the first cell's text. A repeated number would keep only the last row with it.
        for (size_t r = 1; r < fixture.size(); ++r)
            byNumber[fixture[r][0].Text] = &fixture[r];
        // Equal sizes, together with a counterpart for each dump row, let the rows come in any
        // order.
        QCOMPARE(dump.size(), fixture.size());
        for (size_t r = 1; r < dump.size(); ++r) {
            const auto it = byNumber.find(dump[r][0].Text);
            QVERIFY(it != byNumber.end());
            QCOMPARE(dump[r], *it->second);
        }
    }
}

void TestDump::ToolErrors_data()
{

    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString small = FixturePath(QStringLiteral("small-v2000.mdb"));
    // A missing argument exits with 2 and prints the usage. The failures below exit with 1.
    QTest::newRow("no arguments") << QStringList() << 2 << "Usage: logbook-dump FILE [TABLE]";
    QTest::newRow("missing file") << QStringList{small + ".none"} << 1
                                  << "logbook-dump: The logbook ";
    QTest::newRow("missing table")
        << QStringList{small, "Contacts"} << 1
        << "logbook-dump: " + small +
               " is not a DXKeeper logbook (an Access .mdb file): it has no table Contacts";
}

void TestDump::ToolErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run run = Execute(DumpTool(), args);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
    // A failing run writes nothing to standard output.
    QVERIFY(run.Out.isEmpty());
}

QTEST_GUILESS_MAIN(TestDump)
#include "tst_dump.moc"
