// The sharp sheet preview while a batch of 200 photos loads into the main window: when the first
// sheet's pictures are in the catalogue, when that sheet first shows, when all its slots show
// pictures read at screen size, and when the whole batch is in; then the size of the
// screen-size picture cache against its bound and the process's peak memory. The 200 entries
// are 50 JPEG files of 4000 x 3000 pixels, each listed four times (each entry is still decoded
// for its thumbnail). The photos are those of bench_load, generated once into the folder given
// by KELVORA_BENCH_PICTURES (default: load-pictures beside the executable).
//   build/release/bench/bench_sharppreview   (KELVORA_BENCH_WINDOW=1280x800, default 1600x1000;
//   with DISPLAY set and QT_QPA_PLATFORM=xcb on a real screen)
#include "benchphotos.h"
#include "core/layout/pagelayout.h"
#include "core/print/recordingdevice.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace
{
constexpr int kFiles = 50;
constexpr int kEntries = 200;

QStringList MakePictures(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        files << BenchPhotoFile(folder, i);
    }
    return files;
}

// All slots of the first sheet show a picture read at their screen size.
bool FirstSheetSharp(const MainWindow& form)
{
    const SlotRange first = PageSlots(form.Layout(), 0);
    if (first.Last <= first.First)
        return false;
    for (int i = first.First; i < first.Last; ++i) {
        const PreviewSlot& slot = form.Preview().Slot(i);
        if (!slot.ShowsSharp || slot.Sharp.Size != slot.ScreenSize)
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString folder = qEnvironmentVariable("KELVORA_BENCH_PICTURES");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("load-pictures"));
    const QStringList photos = MakePictures(folder);
    QStringList entries;
    for (int i = 0; i < kEntries; ++i)
        entries << photos[i % kFiles];

    RecordingDevice device;
    device.SetA4At600Dpi();
    MainWindow form(&device);
    QSize size(1600, 1000);
    const QStringList wh = qEnvironmentVariable("KELVORA_BENCH_WINDOW").split('x');
    if (wh.size() == 2)
        size = QSize(wh[0].toInt(), wh[1].toInt());
    form.resize(size);
    form.show();
    QApplication::processEvents();

    // Watched at every pass of the event loop, which the loading loop runs between files.
    QElapsedTimer clock;
    double sheetLoaded = -1, sheetShown = -1, sheetSharp = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const LayoutResult& layout = form.Layout();
        if (sheetLoaded < 0 && layout.PerPage > 0 && form.Pictures().Count() >= layout.PerPage)
            sheetLoaded = now;
        if (sheetShown < 0 && form.Preview().Slot(0).Preview->Visible())
            sheetShown = now;
        if (sheetSharp < 0 && FirstSheetSharp(form))
            sheetSharp = now;
    });
    clock.start();
    watch.start();
    form.AddFiles(entries);
    const double loaded = double(clock.nsecsElapsed()) / 1e6;
    QElapsedTimer wait;
    wait.start();
    while (sheetSharp < 0 && wait.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    watch.stop();

    const PreviewCache& cache = form.Preview().SharpPictures();
    const PreviewSlot& first = form.Preview().Slot(0);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("window %d x %d, %d per sheet, first slot %d x %d screen pixels\n", size.width(),
        size.height(), form.Layout().PerPage, first.ScreenSize.width(), first.ScreenSize.height());
    std::printf("first sheet's pictures loaded  %8.0f ms\n", sheetLoaded);
    std::printf("first sheet shown (thumbnails) %8.0f ms\n", sheetShown);
    std::printf("first sheet sharp              %8.0f ms (%.0f ms after its pictures)\n",
        sheetSharp, sheetSharp - sheetLoaded);
    std::printf("all %d entries loaded         %8.0f ms\n", form.Pictures().Count(), loaded);
    std::printf("screen-size cache %.1f MB of %.0f MB in %d pictures; peak memory %.0f MB\n",
        double(cache.Bytes()) / (1 << 20), double(cache.Bound()) / (1 << 20), cache.Count(),
        double(usage.ru_maxrss) / 1024);
    return sheetSharp < 0 ? 1 : 0;
}
