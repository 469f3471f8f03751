// Cost of one sheet layout of a full catalogue (500 pictures), the work every refresh does
// before the preview is placed.
#include "core/layout/pagelayout.h"
#include "core/pictures/fitting.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

PageGeometry A4()
{
    PageGeometry g;
    g.PaperWidthMM = 210;
    g.PaperHeightMM = 297;
    g.PrintWidthMM = 202;
    g.PrintHeightMM = 289;
    g.MarginLeftMM = g.MarginTopMM = g.MarginRightMM = g.MarginBottomMM = 4;
    g.PageRatio = OrientedRatio(289, 202);
    return g;
}

void BM_LayoutPictures500(benchmark::State& state)
{
    // Landscape, portrait and square pictures mixed, so that both turning branches run.
    std::vector<double> ratios;
    for (int i = 0; i < 500; ++i)
        ratios.push_back(i % 3 == 0 ? OrientedRatio(2000, 3000)
                                    : (i % 3 == 1 ? OrientedRatio(3000, 2000) : 1.0));
    FormatSettings f;
    f.WidthMM = 70;
    f.HeightMM = 90;
    f.FrameOn = true;
    f.FrameWidthMM = 3;
    f.Centre = true;
    const LayoutInput input { A4(), f, ratios };
    for (auto _ : state) {
        LayoutResult r = LayoutPictures(input);
        benchmark::DoNotOptimize(r.Pictures.data());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}

} // namespace

BENCHMARK(BM_LayoutPictures500);
BENCHMARK_MAIN();
