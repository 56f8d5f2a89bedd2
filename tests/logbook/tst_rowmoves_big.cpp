// "Write" of 5,000 credits to a copy of the big fixture logbook, whose pages are full, through
// the logbook engine: a quarter of the credits land on NULL or empty status cells, many of them
// on pages without a byte free, so rows move. Checked with mdb-export before and after.

#include "HostTool.h"
#include "LogbookFixtures.h"
#include "tst_rowmoves_support.h"

#include "logbook/JetLogbookEngine.h"

#include <QHash>
#include <QTest>

#include <mdbtools.h>

#include <memory>
#include <set>

using namespace RowMovesTest;

namespace {

constexpr int CreditCount = 5000;
constexpr int NullCredits = CreditCount / 4;
constexpr quint32 QsosDefinitionBig = 24;

QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("%1 failed: %2")
                .arg(program, QString::fromLocal8Bit(process.readAllStandardError()))
                .toStdString());
    return HostTool::ConsoleText(process.readAllStandardOutput());
}

// Every table as mdb-export writes it, one line a row (line breaks and tabs in values escaped).
QMap<QString, QList<QByteArray>> Export(const QString& path)
{
    QMap<QString, QList<QByteArray>> tables;
    const QList<QByteArray> names =
        Run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), QStringLiteral("-S"), path})
            .split('\n');
    for (const QByteArray& name : names) {
        if (name.isEmpty())
            continue;
        QList<QByteArray> lines =
            Run(QStringLiteral("mdb-export"),
                {QStringLiteral("-Q"), QStringLiteral("-e"), QStringLiteral("-d"),
                 QStringLiteral("\t"), QStringLiteral("-0"), QStringLiteral("<NULL>"),
                 QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                 QStringLiteral("%Y-%m-%d %H:%M:%S"), path, QString::fromUtf8(name)})
                .split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        tables.insert(QString::fromUtf8(name), lines);
    }
    return tables;
}

// The data page of each row of table QSOs, in the order of a libmdb table scan.
std::vector<quint32> ScanPages(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb(mdb_open(name.constData(), MDB_NOFLAGS),
                                                         mdb_close);
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw std::runtime_error("libmdb cannot open the logbook");
    char tableName[] = "QSOs";
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> table(
        mdb_read_table_by_name(mdb.get(), tableName, MDB_TABLE), mdb_free_tabledef);
    if (!table || !mdb_read_columns(table.get()))
        throw std::runtime_error("libmdb finds no table QSOs");
    mdb_rewind_table(table.get());
    std::vector<quint32> pages;
    while (mdb_fetch_row(table.get()))
        pages.push_back(quint32(table->cur_phys_pg));
    return pages;
}

// The cells of one exported line, as views into it.
std::vector<QByteArrayView> Cells(const QByteArray& line)
{
    std::vector<QByteArrayView> cells;
    qsizetype from = 0;
    for (qsizetype tab = line.indexOf('\t'); tab >= 0; tab = line.indexOf('\t', from)) {
        cells.emplace_back(line.constData() + from, tab - from);
        from = tab + 1;
    }
    cells.emplace_back(line.constData() + from, line.size() - from);
    return cells;
}

QByteArray Join(const std::vector<QByteArrayView>& cells)
{
    QByteArray line;
    for (size_t i = 0; i < cells.size(); ++i)
        line.append(i ? "\t" : "").append(cells[i]);
    return line;
}

struct Credit
{
    size_t Line = 0; // of the QSOs export, the row it is made from
    StatusColumn Column = StatusColumn::QslRcvd;
};

} // namespace

class TestRowMovesBig : public QObject
{
    Q_OBJECT

private slots:
    void writeToFullPages();
};

void TestRowMovesBig::writeToFullPages()
{
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = UnpackFixture(QStringLiteral("big-v2000.mdb.xz"), dir);
        const QByteArray before = ReadAll(path);
        const QMap<QString, QList<QByteArray>> exportBefore = Export(path);
        const QList<QByteArray>& lines = exportBefore.value(QStringLiteral("QSOs"));
        const std::vector<QByteArrayView> header = Cells(lines.value(0));
        const auto at = [&](const char* name) {
            return size_t(std::find(header.begin(), header.end(), QByteArrayView(name)) -
                          header.begin());
        };
        const size_t callAt = at("Call"), bandAt = at("Band"), modeAt = at("Mode"),
                     beginAt = at("QSO_Begin"), qslAt = at("QSL_Rcvd"),
                     lotwAt = at("APP_DXKeeper_LotW_QSL_RCVD");
        QVERIFY(std::max({callAt, bandAt, modeAt, beginAt, qslAt, lotwAt}) < header.size());
        const std::vector<quint32> pages = ScanPages(path); // pages[i]: row of line i + 1
        QCOMPARE(qsizetype(pages.size()), lines.size() - 1);

        // Credits only for rows that no other row shares call, band and mode with (in any
        // letter case), so that each matches exactly one QSO.
        std::vector<QString> keys(lines.size());
        QHash<QString, int> keyCount;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const std::vector<QByteArrayView> c = Cells(lines[i]);
            keys[size_t(i)] =
                (QString::fromUtf8(c[callAt]) + QLatin1Char('|') + QString::fromUtf8(c[bandAt]) +
                 QLatin1Char('|') + QString::fromUtf8(c[modeAt]))
                    .toUpper();
            ++keyCount[keys[size_t(i)]];
        }

        // NULL or empty cells on pages without room for two bytes first (both columns of a row
        // where both are empty: the second credit then finds the row moved), then others spread
        // over the table; the other three quarters land on cells that hold a value.
        std::vector<Credit> onFullPages, otherEmpty, valued;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (keyCount.value(keys[size_t(i)]) != 1)
                continue;
            const std::vector<QByteArrayView> c = Cells(lines[i]);
            const bool full = RawFreeSpace(before, pages[size_t(i - 1)]) < 2;
            for (const auto& [cell, column] : {std::pair(qslAt, StatusColumn::QslRcvd),
                                               std::pair(lotwAt, StatusColumn::LotwQslRcvd)}) {
                if (c[cell] == "<NULL>")
                    (full ? onFullPages : otherEmpty).push_back({size_t(i), column});
                else if ((cell == qslAt) == (i % 2 == 0))
                    valued.push_back({size_t(i), column});
            }
        }
        std::vector<Credit> credits;
        const auto take = [&](const std::vector<Credit>& from, size_t count) {
            count = std::min(count, from.size());
            for (size_t k = 0; k < count; ++k)
                credits.push_back(from[k * from.size() / count]);
        };
        take(onFullPages, NullCredits);
        // Setting "V" only grows rows, so the first of these credits on each full page moves
        // its row; the pointer left behind makes room on that page for the others.
        std::set<quint32> fullPages;
        for (const Credit& credit : credits)
            fullPages.insert(pages[credit.Line - 1]);
        qInfo("%zu credits on empty cells of %zu full pages", credits.size(), fullPages.size());
        take(otherEmpty, NullCredits - credits.size());
        take(valued, CreditCount - credits.size());
        QCOMPARE(int(credits.size()), CreditCount);

        {
            JetLogbookEngine engine;
            const std::unique_ptr<ILogbook> logbook = engine.OpenDatabase(path, true);
            for (const Credit& credit : credits) {
                const std::vector<QByteArrayView> c = Cells(lines[qsizetype(credit.Line)]);
                const double begin = Days(QString::fromLatin1(c[beginAt]));
                logbook->SetConfirmed(credit.Column, c[callAt].toByteArray(),
                                      c[bandAt].toByteArray(), c[modeAt].toByteArray(),
                                      std::pair(begin - 1.0 / 1440, begin + 1.0 / 1440));
            }
            logbook->Flush();
        }

        // The table scans the same rows, each as before but for the cells set to "V"; no other
        // table changed.
        const QMap<QString, QList<QByteArray>> exportAfter = Export(path);
        QCOMPARE(exportAfter.keys(), exportBefore.keys());
        for (auto it = exportBefore.cbegin(); it != exportBefore.cend(); ++it)
            if (it.key() != QLatin1String("QSOs"))
                QVERIFY2(exportAfter.value(it.key()) == it.value(), qPrintable(it.key()));
        QList<QByteArray> expected = lines;
        for (const Credit& credit : credits) {
            QByteArray& line = expected[qsizetype(credit.Line)];
            const QByteArray copy = line;
            std::vector<QByteArrayView> c = Cells(copy);
            c[credit.Column == StatusColumn::QslRcvd ? qslAt : lotwAt] = "V";
            line = Join(c);
        }
        QHash<QByteArray, qsizetype> byNumber;
        for (qsizetype i = 1; i < lines.size(); ++i)
            byNumber.insert(lines[i].left(lines[i].indexOf('\t')), i);
        const QList<QByteArray>& linesAfter = exportAfter.value(QStringLiteral("QSOs"));
        QCOMPARE(linesAfter.size(), lines.size());
        QCOMPARE(linesAfter.value(0), lines.value(0));
        std::vector<bool> seen(size_t(lines.size()), false);
        for (qsizetype r = 1; r < linesAfter.size(); ++r) {
            const qsizetype i = byNumber.value(linesAfter[r].left(linesAfter[r].indexOf('\t')), 0);
            QVERIFY2(i > 0 && !seen[size_t(i)], linesAfter[r].constData());
            seen[size_t(i)] = true;
            QVERIFY2(linesAfter[r] == expected[i], linesAfter[r].constData());
        }

        // How much moving it took.
        const QByteArray after = ReadAll(path);
        int moved = 0;
        for (quint32 page = 1; page < quint32(after.size() / PageSize); ++page)
            if (after[qsizetype(page) * PageSize] == 0x01 &&
                Get32(after, qsizetype(page) * PageSize + 4) == QsosDefinitionBig)
                for (const RawRow& row : RawRows(after, page))
                    moved += row.Flags == 0x4000;
        const int added = int((after.size() - before.size()) / PageSize);
        qInfo("%d rows moved, %d pages added", moved, added);
        QCOMPARE(moved, int(fullPages.size()));
        QCOMPARE(DefinitionRowCount(after, QsosDefinitionBig),
                 DefinitionRowCount(before, QsosDefinitionBig));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

QTEST_GUILESS_MAIN(TestRowMovesBig)
#include "tst_rowmoves_big.moc"
