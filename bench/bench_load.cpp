// Loading pictures into the catalogue: LoadCatalogueEntry (full size and both 150 x 150
// thumbnails) on a batch of 50 photos of 4000 x 3000 pixels, and vipsthumbnail making 150 x 150
// thumbnails of the same files, per picture, side by side. The photos are generated once into
// the folder given by KELVORA_BENCH_PICTURES (default: load-pictures beside the executable).
#include "core/pictures/pictureloading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace
{

constexpr int kPictures = 50;
QStringList g_files;
// Per picture: wall time of the best batch, and processor time (user + system) of that batch.
// Other builds share the machine's two cores; processor time is less disturbed by them.
double g_oursMs = 0, g_vipsMs = 0, g_oursCpuMs = 0, g_vipsCpuMs = 0;

double CpuMs(int who)
{
    rusage u {};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
        + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Photo-like content: smooth light and colour with grain, so that the entropy-coded data is
// about as dense as a camera's (a few MB per file at quality 90).
QImage Photo(int width, int height, quint32 seed)
{
    QImage img(width, height, QImage::Format_BGR888);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 27) - 16;
            const double wave = std::sin(12 * fx + 7 * fy + seed) * 40;
            row[3 * x] = uchar(std::clamp(int(70 + 120 * (1 - fy) * fx + wave) + grain, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(int(100 + 80 * fy - wave / 2) + grain, 0, 255));
            row[3 * x + 2]
                = uchar(std::clamp(int(140 + 90 * std::cos(5 * fx * fy)) + grain, 0, 255));
        }
    }
    return img;
}

void MakePictures(const QString& folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kPictures; ++i) {
        const QString path
            = QDir(folder).filePath(QStringLiteral("foto%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path)) {
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90);
            if (!writer.write(Photo(4000, 3000, quint32(i))))
                qFatal("cannot write %s", qPrintable(path));
        }
        g_files << path;
    }
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LoadCatalogueEntry(benchmark::State& state)
{
    double best = 1e300, bestCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuMs(RUSAGE_SELF);
        for (const QString& f : g_files) {
            CatalogueEntry e = LoadCatalogueEntry(f);
            benchmark::DoNotOptimize(e.thumbRotated.constBits());
        }
        const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
        if (ms < best)
            best = ms, bestCpu = CpuMs(RUSAGE_SELF) - cpu;
    }
    g_oursMs = best / kPictures;
    g_oursCpuMs = bestCpu / kPictures;
    state.counters["per_picture_ms"] = g_oursMs;
    state.counters["cpu_per_picture_ms"] = g_oursCpuMs;
}

void BM_Vipsthumbnail(benchmark::State& state)
{
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed (Debian package libvips-tools)");
        return;
    }
    QTemporaryDir out;
    QStringList args { QStringLiteral("-s"), QStringLiteral("150x150!"), QStringLiteral("-o"),
        out.filePath(QStringLiteral("%s.jpg")) };
    args += g_files;
    double best = 1e300, bestCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuMs(RUSAGE_CHILDREN);
        QProcess p;
        p.start(vips, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
        const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
        if (ms < best)
            best = ms, bestCpu = CpuMs(RUSAGE_CHILDREN) - cpu;
    }
    g_vipsMs = best / kPictures;
    g_vipsCpuMs = bestCpu / kPictures;
    state.counters["per_picture_ms"] = g_vipsMs;
    state.counters["cpu_per_picture_ms"] = g_vipsCpuMs;
}

BENCHMARK(BM_LoadCatalogueEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString folder = qEnvironmentVariable("KELVORA_BENCH_PICTURES");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("load-pictures"));
    MakePictures(folder);
    qint64 bytes = 0;
    for (const QString& f : g_files)
        bytes += QFileInfo(f).size();
    std::printf("%d JPEG files of 4000 x 3000 pixels in %s, %.1f MB each on average\n", kPictures,
        qPrintable(folder), double(bytes) / kPictures / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursMs > 0 && g_vipsMs > 0) {
        std::printf("per picture, wall time (best of 3 batches): LoadCatalogueEntry %.1f ms, "
                    "vipsthumbnail %.1f ms, ratio %.2f\n",
            g_oursMs, g_vipsMs, g_oursMs / g_vipsMs);
        std::printf("per picture, processor time of those batches: LoadCatalogueEntry %.1f ms, "
                    "vipsthumbnail %.1f ms, ratio %.2f\n",
            g_oursCpuMs, g_vipsCpuMs, g_oursCpuMs / g_vipsCpuMs);
    }
    return 0;
}
