// The main window's layout refresh with a full catalogue of 500 pictures: (a) a keystroke in the
// frame width, which moves every slot of the sheet, and (b) switching the page tab, which fetches
// the sheet's thumbnails from the stores. Run: build/release/bench/bench_refresh
#include "core/print/recordingdevice.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
struct Catalogue {
    Catalogue()
    {
        device.SetA4At600Dpi();
        // KELVORA_BENCH_WINDOW=520x474 measures the smallest window (a preview of 209 px).
        QSize size(1000, 800);
        const QStringList wh = qEnvironmentVariable("KELVORA_BENCH_WINDOW").split('x');
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
        form.resize(size);
        form.show();
        QStringList files;
        for (int k = 0; k < MainWindow::MaxPictures; ++k) {
            QImage img(k % 2 ? 40 : 30, k % 2 ? 30 : 40, QImage::Format_RGB32);
            img.fill(QColor(k % 256, 90, 160));
            files << dir.filePath(QStringLiteral("p%1.png").arg(k));
            img.save(files.back());
        }
        form.AddFiles(files);
        Find<QCheckBox>("CBFrame")->setChecked(true);
        Find<RealSpinEdit>("EDBreite")->SetValue(60);
        Find<RealSpinEdit>("EDHoehe")->SetValue(40);
        form.RefreshLayout();
    }
    // A control of the window by its object name.
    template <typename T> T* Find(const char* name)
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }
    QTemporaryDir dir;
    RecordingDevice device;
    MainWindow form { &device };
};

Catalogue& Shared()
{
    static Catalogue catalogue;
    return catalogue;
}

void BM_FrameKeystroke(benchmark::State& state)
{
    Catalogue& c = Shared();
    int k = 0;
    for (auto _ : state) {
        // Typing in the frame width refreshes at every change of its text.
        c.Find<RealSpinEdit>("EDFrame")->setText(
            ++k % 2 ? QStringLiteral("5.5") : QStringLiteral("5.0"));
        QApplication::processEvents();
    }
    state.counters["per_page"] = c.form.Layout().PerPage;
}
BENCHMARK(BM_FrameKeystroke)->Unit(benchmark::kMicrosecond);

void BM_SwitchTab(benchmark::State& state)
{
    Catalogue& c = Shared();
    int k = 0;
    QTabBar* tabs = c.Find<QTabBar>("Tabs");
    for (auto _ : state) {
        tabs->setCurrentIndex(++k % tabs->count());
        QApplication::processEvents();
    }
    state.counters["pages"] = tabs->count();
}
BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMicrosecond);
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
