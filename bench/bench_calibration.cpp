// Cost of reading a calibration table of the most points a file may hold (8190) from its bytes,
// and of one lookup in it: what a linearised edit pays when its table is named and on every
// value it converts.
#include "core/calibration/calibrationtable.h"

#include <benchmark/benchmark.h>

namespace
{

QByteArray TableText()
{
    QByteArray text = "Graukeil\nBEGIN\n";
    for (int i = 0; i < CalibrationTable::kMaxPoints; ++i)
        text += QByteArray::number(i * 0.03125) + ", " + QByteArray::number(i * i * 1e-5) + '\n';
    return text + "END\n";
}

void BM_ParseTable8190(benchmark::State& state)
{
    const QByteArray text = TableText();
    for (auto _ : state) {
        CalibrationTable table;
        benchmark::DoNotOptimize(table.Parse(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseTable8190)->Unit(benchmark::kMicrosecond);

// Lookups across the whole range, 1024 per iteration, in a fixed order.
template <typename Lookup> void RunLookups(benchmark::State& state, Lookup lookup, double span)
{
    CalibrationTable table;
    table.Parse(TableText());
    for (auto _ : state)
        for (int i = 0; i < 1024; ++i)
            benchmark::DoNotOptimize(lookup(table, (i * 797 % 1024) * span / 1024));
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_Interpolate8190(benchmark::State& state)
{
    RunLookups(
        state, [](const CalibrationTable& t, double x) { return t.Interpolate(x); }, 256);
}
BENCHMARK(BM_Interpolate8190);

void BM_InverseInterpolate8190(benchmark::State& state)
{
    RunLookups(
        state, [](const CalibrationTable& t, double y) { return t.InverseInterpolate(y); }, 670);
}
BENCHMARK(BM_InverseInterpolate8190);

} // namespace

BENCHMARK_MAIN();
