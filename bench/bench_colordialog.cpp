// What the colour dialog costs per event, on one core: a slider dragged at 60 events per second
// must never fall behind, so a handler should stay far below a millisecond and each timer tick
// (a preview redraw) below 2 ms.
//   SatBarChange        a saturation bar moves: the edit text and the table rows are written
//   SatBarChangeCoupled the same with "koppeln": all six bars follow
//   GammaBarChange      a gamma bar moves: handler plus the derivation of the three curves
//   MarkerDrag          a marker dragged on the white wheel
//   Timer1Tick          the saturation graph: the 300 x 200 map corrected, lines drawn
//   Timer2Tick          the 300 x 128 curve strip and the eight labels
//   CastWheels          the wheel background, drawn once when the dialog is created
#include "core/colour/colordialogmodel.h"
#include "core/colour/colorengine.h"

#include <benchmark/benchmark.h>

namespace
{

// A dialog with a correction in force, so the previews take the full path.
struct Dialog {
    ColorCorrection correction;
    ColorDialogModel model { correction };
    Dialog()
    {
        SetColorCorrectionThreads(1);
        model.SetPosition(Bar::SBRSat, 130);
        model.SetChecked(Radio::RBMitten, true);
        model.SetPosition(Bar::SBBSat, 70);
        model.SetPosition(Bar::SBRgamma, 20);
        model.SetPosition(Bar::SBGKontrast, 40);
        model.PlaceMarkerAt(260, 60);
    }
};

void BM_SatBarChange(benchmark::State& state)
{
    Dialog d;
    int i = 0;
    for (auto _ : state) {
        d.model.SetPosition(Bar::SBGSat, 80 + (++i & 1));
        benchmark::DoNotOptimize(d.correction.SatFactors[2][2]);
    }
}
BENCHMARK(BM_SatBarChange);

void BM_SatBarChangeCoupled(benchmark::State& state)
{
    Dialog d;
    d.model.SetChecked(Check::CBKoppel1, true);
    int i = 0;
    for (auto _ : state) {
        d.model.SetPosition(Bar::SBGSat, 80 + (++i & 1));
        benchmark::DoNotOptimize(d.correction.SatFactors[2][2]);
    }
}
BENCHMARK(BM_SatBarChangeCoupled);

void BM_GammaBarChange(benchmark::State& state)
{
    Dialog d;
    int i = 0;
    for (auto _ : state) {
        d.model.SetPosition(Bar::SBGgamma, -30 + (++i & 1));
        benchmark::DoNotOptimize(d.correction.Curves[1].Gamma);
    }
}
BENCHMARK(BM_GammaBarChange);

void BM_MarkerDrag(benchmark::State& state)
{
    Dialog d;
    int i = 0;
    for (auto _ : state) {
        d.model.PlaceMarkerAt(260 + (++i & 7), 60);
        benchmark::DoNotOptimize(d.correction.Curves[0].WhitePoint);
    }
}
BENCHMARK(BM_MarkerDrag);

void BM_Timer1Tick(benchmark::State& state)
{
    Dialog d;
    for (auto _ : state) {
        QImage graph = d.model.DrawSaturationGraph();
        benchmark::DoNotOptimize(graph.constBits());
    }
}
BENCHMARK(BM_Timer1Tick)->Unit(benchmark::kMicrosecond);

void BM_Timer2Tick(benchmark::State& state)
{
    Dialog d;
    for (auto _ : state) {
        CurvePictures curves = d.model.DrawCurves();
        benchmark::DoNotOptimize(curves.strip.constBits());
    }
}
BENCHMARK(BM_Timer2Tick)->Unit(benchmark::kMicrosecond);

void BM_CastWheels(benchmark::State& state)
{
    for (auto _ : state) {
        QImage wheels = DrawCastWheels(QColor(240, 240, 240));
        benchmark::DoNotOptimize(wheels.constBits());
    }
}
BENCHMARK(BM_CastWheels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
