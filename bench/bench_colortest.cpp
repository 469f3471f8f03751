// The test window "Farbtest": one step through the catalogue with a 24-megapixel JPEG (read at
// full size, fitted into the 290 x 320 panel, the panel corrected), and the correction of the
// panel alone, as each change in the colour dialog runs it. Reports the bytes of the full
// picture the window holds after a step.
// Run: build/release/bench/bench_colortest --benchmark_repetitions=5
#include "core/colour/colorengine.h"
#include "core/colour/colortest.h"
#include "core/pictures/pictureloading.h"
#include "ui/windows/colortestwindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace
{
ColorCorrection Warm()
{
    ColorCorrection c;
    ResetColorCorrection(c);
    for (auto& row : c.SatFactors)
        for (double& f : row)
            f = 1.3;
    c.Curves[0].BlackPoint = 8;
    c.Curves[1].Gamma = 0.3;
    c.Curves[2].Contrast = 0.4;
    return c;
}

// Two 6000 x 4000 photos, so that every step loads a picture afresh.
struct Catalogue {
    Catalogue()
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb((x / 24) % 256, (y / 16) % 256, ((x + y) / 40) % 256);
        }
        for (int k = 0; k < 2; ++k) {
            files << dir.filePath(QStringLiteral("foto%1.jpg").arg(k));
            photo.save(files.back(), "JPEG", 90);
        }
    }
    QTemporaryDir dir;
    QStringList files;
};

void BM_TestWindowStep(benchmark::State& state)
{
    static Catalogue catalogue;
    const ColorCorrection correction = Warm();
    ColorTestWindow window(nullptr, correction, nullptr);
    window.SetCatalogue(
        [] { return int(catalogue.files.size()); }, [](int i) { return catalogue.files[i]; });
    // The arrows "UpDown1", up and down in turn.
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    for (QToolButton* arrow : window.findChildren<QToolButton*>())
        (arrow->arrowType() == Qt::UpArrow ? up : down) = arrow;
    bool next = true;
    for (auto _ : state) {
        (next ? up : down)->click();
        next = !next;
    }
    state.counters["full_MB"] = double(window.FullPicture().sizeInBytes()) / 1e6;
    state.counters["panel_px"]
        = double(window.CorrectedBitmap().width() * window.CorrectedBitmap().height());
}
BENCHMARK(BM_TestWindowStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of a step: reading the JPEG, and fitting the full picture into the panel.
void BM_LoadFullPicture(benchmark::State& state)
{
    static Catalogue catalogue;
    for (auto _ : state) {
        QImage full = LoadFullPicture(catalogue.files[0]);
        benchmark::DoNotOptimize(full.constBits());
    }
}
BENCHMARK(BM_LoadFullPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitPicture(benchmark::State& state)
{
    QImage full(6000, 4000, QImage::Format_BGR888);
    full.fill(Qt::darkCyan);
    for (auto _ : state) {
        const QImage fit = FitTestPicture(full);
        benchmark::DoNotOptimize(fit.constBits());
    }
}
BENCHMARK(BM_FitPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanelCorrection(benchmark::State& state)
{
    QImage panel(kTestPanelWidth, kTestPanelHeight, QImage::Format_BGR888);
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            panel.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x + y) % 256));
    const ColorCorrection correction = Warm();
    QImage out;
    for (auto _ : state) {
        ApplyColorCorrection(panel, out, correction);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_PanelCorrection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
