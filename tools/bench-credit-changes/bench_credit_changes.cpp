// Benchmarks of what a download does when it replaces an older credit file: the comparison of
// the two as sets of record lines with the log lines that tell the result, on 10,000 credits,
// and the whole step: reading the older file, comparing, and keeping its lines in the cache
// folder (a temporary one here).

#include "adif/AdifFile.h"
#include "adif/PreviousCreditFile.h"
#include "download/CreditChanges.h"

#include <QByteArrayList>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Credits = 10000;
constexpr int Changed = 100; // credits withdrawn, and as many new ones

QByteArray Field(const char* name, const QByteArray& value)
{
    return '<' + QByteArray(name) + ':' + QByteArray::number(value.size()) + '>' + value;
}

// A credit line as the download writes it, for made-up QSO number n.
QByteArray Record(int n)
{
    static const char* const bands[] = {"160M", "80M", "40M", "20M", "17M", "15M", "10M", "6M"};
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY"};
    const QByteArray call = "K" + QByteArray::number(n % 10) + QByteArray::number(n, 36).toUpper();
    return Field("CALL", call) +
           Field("QSO_DATE", QDate(2000, 1, 1).addDays(n % 9000).toString("yyyyMMdd").toLatin1()) +
           Field("TIME_ON", QByteArray::number(100000 + n % 90000)) + Field("BAND", bands[n % 8]) +
           Field("MODE", modes[n % 4]) + Field("DXCC", QByteArray::number(1 + n % 340)) +
           Field(n % 5 == 4 ? "QSL_RCVD" : "LOTW_QSL_RCVD", "V") + Field("CREDIT_GRANTED", "DXCC") +
           "<EOR>";
}

// The credit file's lines: the header, then the credits first to first + count - 1.
QByteArrayList CreditLines(int first, int count)
{
    QByteArrayList lines{"<EOH>"};
    for (int n = first; n < first + count; ++n)
        lines << Record(n);
    return lines;
}

void Compare(benchmark::State& state, const QByteArrayList& older, const QByteArrayList& newer)
{
    qsizetype logLines = 0;
    for (auto _ : state) {
        const QByteArrayList lines = CreditChanges::Between(older, newer).LogLines();
        logLines = lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["log lines"] = double(logLines);
}

// The same 10,000 credits again.
void NothingNew(benchmark::State& state)
{
    Compare(state, CreditLines(0, Credits), CreditLines(0, Credits));
}

// 100 credits withdrawn and 100 new ones.
void SomeNewSomeMissing(benchmark::State& state)
{
    Compare(state, CreditLines(0, Credits), CreditLines(Changed, Credits));
}

// Every credit new: an older file without records.
void EveryCreditNew(benchmark::State& state)
{
    Compare(state, CreditLines(0, 0), CreditLines(0, Credits));
}

// The whole step, with 100 credits withdrawn and 100 new: the older file read from disk,
// compared with the new lines, and its lines written (and synced) to the cache folder.
void WholeStep(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    const QString creditFile = dir.filePath(QStringLiteral("credits.adi"));
    SaveAdifLines(CreditLines(0, Credits), creditFile);
    const QByteArrayList newer = CreditLines(Changed, Credits);
    for (auto _ : state) {
        QByteArrayList older;
        LoadAdifLines(older, creditFile);
        const QByteArrayList lines = CreditChanges::Between(older, newer).LogLines();
        benchmark::DoNotOptimize(lines);
        PreviousCreditFile::Keep(creditFile, older);
    }
}

} // namespace

BENCHMARK(NothingNew)->Unit(benchmark::kMillisecond);
BENCHMARK(SomeNewSomeMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryCreditNew)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
