// Benchmarks of the logbook engine on the big fixture (200,000 QSOs), which is unpacked into a
// temporary folder first. mdb-export of the whole table is timed beside it as a reference for
// what reading the table through libmdb costs anyway.

#include "adif/CodePage.h"
#include "logbook/JetLogbook.h"
#include "logbook/JetTableReader.h"
#include "logbook/QsoIndex.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

QString BigLogbook;

struct Credit
{
    QByteArray Call, Band, Mode;
    double Start = 0, End = 0;
};

// 10,000 credits drawn from the logbook's own rows, in upper case as LoTW sends them, with a
// one-minute window around the QSO's start; one in ten names a call that is not in the log.
std::vector<Credit> MakeCredits(const std::vector<LogbookQso>& rows)
{
    std::mt19937 random(20240229);
    std::uniform_int_distribution<size_t> pick(0, rows.size() - 1);
    std::vector<Credit> credits;
    while (credits.size() < 10000) {
        const LogbookQso& qso = rows[pick(random)];
        if (!qso.Call || !qso.Band || !qso.Mode || !qso.QsoBegin)
            continue;
        Credit credit{ToAnsi(qso.Call->toUpper()), ToAnsi(qso.Band->toUpper()),
                      ToAnsi(qso.Mode->toUpper()), *qso.QsoBegin - 1.0 / 1440,
                      *qso.QsoBegin + 1.0 / 1440};
        if (credits.size() % 10 == 9)
            credit.Call += "/X";
        credits.push_back(credit);
    }
    return credits;
}

void ReadRows(benchmark::State& state)
{
    size_t rows = 0;
    for (auto _ : state)
        rows = ReadLogbookQsos(BigLogbook).size();
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

// The table scan alone: every row of QSOs cracked, no value decoded. What ReadRows costs beyond
// it is decoding the six columns and building the rows.
void ScanRows(benchmark::State& state)
{
    size_t rows = 0;
    for (auto _ : state) {
        JetTableReader reader(BigLogbook, QStringLiteral("QSOs"));
        rows = 0;
        while (reader.Next())
            ++rows;
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

void BuildIndex(benchmark::State& state)
{
    const std::vector<LogbookQso> rows = ReadLogbookQsos(BigLogbook);
    for (auto _ : state) {
        QsoIndex index(rows);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
}

// What "Verify" pays before its first credit: read the table and index it.
void OpenLogbook(benchmark::State& state)
{
    for (auto _ : state) {
        JetLogbook logbook(BigLogbook, false);
        benchmark::DoNotOptimize(logbook.Qsos().size());
    }
}

// The reconciliation's two counts for 10,000 credits: with the window, and without it when the
// first finds nothing.
void Count10000(benchmark::State& state)
{
    JetLogbook logbook(BigLogbook, false);
    const std::vector<Credit> credits = MakeCredits(logbook.Qsos());
    int64_t matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const Credit& c : credits) {
            int count = logbook.CountQsos(c.Call, c.Band, c.Mode, c.Start, c.End);
            if (count == 0)
                count = logbook.CountQsos(c.Call, c.Band, c.Mode);
            matched += count == 1;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = double(matched);
    state.SetItemsProcessed(state.iterations() * int64_t(credits.size()));
}

void MdbExportWholeTable(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("mdb-export"), {BigLogbook, QStringLiteral("QSOs")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("mdb-export failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(ScanRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenLogbook)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Count10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MdbExportWholeTable)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    BigLogbook = dir.filePath(QStringLiteral("big-v2000.mdb"));
    QProcess xz;
    xz.setStandardOutputFile(BigLogbook);
    xz.start(QStringLiteral("xz"),
             {QStringLiteral("-dc"), QStringLiteral(DXCC_FIXTURES_DIR "/big-v2000.mdb.xz")});
    if (!xz.waitForFinished(-1) || xz.exitCode() != 0) {
        std::fprintf(stderr, "bench-logbook: cannot unpack the big fixture\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
