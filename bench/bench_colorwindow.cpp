// The colour dialog window driven as a user drags: 120 bar changes over 2 s (60 per second),
// alternating the red gamma bar and the red saturation bar, with 40 pictures on the shown sheet
// and the corrected sheet preview ticked. Reports the event-loop time of each change (handler
// and repaint) and the longest stretch the loop spent between changes (the timer ticks: strip,
// graph and preview), and how often the strip and the preview were refreshed.
// Run: build/release/bench/bench_colorwindow --benchmark_repetitions=5
#include "core/print/recordingdevice.h"
#include "ui/controls/realedit.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>

namespace
{
struct Window {
    Window()
    {
        device.SetA4At600Dpi();
        form.SetColorDialog(&dlg);
        form.resize(1000, 800);
        form.show();
        QStringList files;
        for (int k = 0; k < 40; ++k) {
            QImage img(300, 200, QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    img.setPixel(x, y, qRgb((x + k * 7) % 256, (y * 2) % 256, (x + y) % 256));
            files << dir.filePath(QStringLiteral("p%1.png").arg(k));
            img.save(files.back());
        }
        form.AddFiles(files);
        form.findChild<RealSpinEdit*>(QStringLiteral("EDBreite"))->SetValue(30);
        form.findChild<RealSpinEdit*>(QStringLiteral("EDHoehe"))->SetValue(20);
        form.RefreshLayout();
        form.findChild<QCheckBox*>(QStringLiteral("CBColourCorrect"))->setChecked(true);
        dlg.show();
    }
    QTemporaryDir dir;
    RecordingDevice device;
    MainWindow form { &device };
    ColorDialog dlg { &form };
};

Window& Shared()
{
    static Window window;
    return window;
}

// Runs the event loop until Until (ns of Clock); returns the longest single pass in ms.
double RunLoopUntil(const QElapsedTimer& clock, qint64 until)
{
    double longest = 0;
    while (clock.nsecsElapsed() < until) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, pass.nsecsElapsed() / 1e6);
    }
    return longest;
}

void BM_DragBarsWithPreview(benchmark::State& state)
{
    Window& w = Shared();
    auto* gamma = w.dlg.findChild<QScrollBar*>(QString::fromLatin1(BarInfo(Bar::SBRgamma).name));
    auto* saturation = w.dlg.findChild<QScrollBar*>(QString::fromLatin1(BarInfo(Bar::SBRSat).name));
    int strips = 0;
    int previews = 0;
    const auto c1 = QObject::connect(&w.dlg, &ColorDialog::CurvesTicked, [&strips] { ++strips; });
    const auto c2
        = QObject::connect(&w.dlg, &ColorDialog::CorrectionChanged, [&previews] { ++previews; });
    double changeMax = 0;
    double changeSum = 0;
    double tickMax = 0;
    int changes = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 120; ++i) {
            tickMax = std::max(tickMax, RunLoopUntil(clock, i * 1'000'000'000LL / 60));
            QElapsedTimer change;
            change.start();
            if (i % 2)
                saturation->setValue(60 + (i * 3) % 80);
            else
                gamma->setValue((i % 40) - 20);
            QCoreApplication::processEvents();
            const double ms = change.nsecsElapsed() / 1e6;
            changeMax = std::max(changeMax, ms);
            changeSum += ms;
            ++changes;
        }
        tickMax = std::max(tickMax, RunLoopUntil(clock, clock.nsecsElapsed() + 600'000'000LL));
    }
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    state.counters["change_ms_mean"] = changeSum / std::max(changes, 1);
    state.counters["change_ms_max"] = changeMax;
    state.counters["tick_ms_max"] = tickMax;
    // Strip refreshes per second of dragging (2.6 s per run including the settling).
    state.counters["strips_per_s"] = strips / (2.0 * double(state.iterations()));
    state.counters["previews_per_s"] = previews / (2.0 * double(state.iterations()));
}
BENCHMARK(BM_DragBarsWithPreview)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// One refresh of the corrected preview alone: 40 thumbnails fetched and corrected, a few per
// pass of the event loop.
void BM_RefreshCorrectedPreview(benchmark::State& state)
{
    Window& w = Shared();
    double passMax = 0;
    for (auto _ : state) {
        emit w.dlg.CorrectionChanged(); // as every change in the dialog does
        while (w.form.Preview().CorrectedPending()) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            passMax = std::max(passMax, pass.nsecsElapsed() / 1e6);
        }
    }
    state.counters["pass_ms_max"] = passMax;
}
BENCHMARK(BM_RefreshCorrectedPreview)->Unit(benchmark::kMillisecond);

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
