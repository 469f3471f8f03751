// Loading pictures into the catalogue, per picture, on a batch of 50 photos of 4000 x 3000
// pixels: LoadCatalogueEntry alone (full size and both 150 x 150 thumbnails, one thread), the
// catalogue's Load with one thread and with one per core, GraphicsMagick's
// `gm mogrify -size 300x300 -thumbnail 150x150` in one and in two processes, and vipsthumbnail
// when it is installed. Each repetition loads the whole batch once; the summary gives the
// medians over the repetitions. The photos are generated once into the folder given by
// KELVORA_BENCH_PICTURES (default: load-pictures beside the executable).
#include "benchphotos.h"
#include "core/base/workerpool.h"
#include "core/catalogue/catalogue.h"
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
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr int kPictures = 50;
QStringList g_files;
// Per picture and run: wall time and processor time (user + system, all threads or child
// processes). Other builds share the machine's two cores; processor time is less disturbed.
struct Run {
    double wallMs, cpuMs;
};
std::map<std::string, std::vector<Run>> g_runs;

double CpuMs(int who)
{
    rusage u {};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
        + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void MakePictures(const QString& folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kPictures; ++i) {
        g_files << BenchPhotoFile(folder, i);
    }
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times one batch of Work and records it per picture under Name; Who is RUSAGE_SELF or, for
// programs run as child processes, RUSAGE_CHILDREN.
template <class Work>
void TimeBatch(benchmark::State& state, const std::string& name, int who, Work work)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuMs(who);
        if (!work())
            return;
        const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
        const Run run { ms / kPictures, (CpuMs(who) - cpu) / kPictures };
        g_runs[name].push_back(run);
        state.counters["per_picture_ms"] = run.wallMs;
        state.counters["cpu_per_picture_ms"] = run.cpuMs;
    }
}

void BM_LoadCatalogueEntry(benchmark::State& state)
{
    TimeBatch(state, "LoadCatalogueEntry", RUSAGE_SELF, [] {
        for (const QString& f : g_files) {
            CatalogueEntry e = LoadCatalogueEntry(f);
            benchmark::DoNotOptimize(e.thumbRotated.constBits());
        }
        return true;
    });
}

// Range 0: threads, 0 for one per core (or KELVORA_THREADS).
void BM_CatalogueLoad(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const std::string name = threads == 0
        ? "Catalogue::Load, " + std::to_string(WorkerThreadCount()) + " threads (default)"
        : "Catalogue::Load, 1 thread";
    TimeBatch(state, name, RUSAGE_SELF, [&] {
        Catalogue catalogue;
        const CatalogueLoadResult r = catalogue.Load(g_files, {}, threads);
        if (r.Added != kPictures)
            state.SkipWithError("not every photo was loaded");
        return r.Added == kPictures;
    });
}

// Range 0: processes, each making the thumbnails of its share of the photos.
void BM_GmMogrify(benchmark::State& state)
{
    const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
    if (gm.isEmpty()) {
        state.SkipWithError("gm is not installed (Debian package graphicsmagick)");
        return;
    }
    const int processes = int(state.range(0));
    TimeBatch(
        state, "gm mogrify, " + std::to_string(processes) + " process(es)", RUSAGE_CHILDREN, [&] {
            QTemporaryDir out;
            std::vector<std::unique_ptr<QProcess>> running;
            for (int p = 0; p < processes; ++p) {
                const qsizetype from = g_files.size() * p / processes;
                const qsizetype to = g_files.size() * (p + 1) / processes;
                // Into a folder of its own: mogrify would otherwise overwrite the photos.
                QStringList args { QStringLiteral("mogrify"), QStringLiteral("-output-directory"),
                    out.path(), QStringLiteral("-create-directories"), QStringLiteral("-size"),
                    QStringLiteral("300x300"), QStringLiteral("-thumbnail"),
                    QStringLiteral("150x150") };
                args += g_files.mid(from, to - from);
                running.push_back(std::make_unique<QProcess>());
                running.back()->start(gm, args);
            }
            for (auto& p : running)
                if (!p->waitForFinished(-1) || p->exitCode() != 0) {
                    state.SkipWithError("gm mogrify failed");
                    return false;
                }
            return true;
        });
}

void BM_Vipsthumbnail(benchmark::State& state)
{
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed (Debian package libvips-tools)");
        return;
    }
    TimeBatch(state, "vipsthumbnail", RUSAGE_CHILDREN, [&] {
        QTemporaryDir out;
        QStringList args { QStringLiteral("-s"), QStringLiteral("150x150!"), QStringLiteral("-o"),
            out.filePath(QStringLiteral("%s.jpg")) };
        args += g_files;
        QProcess p;
        p.start(vips, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed");
            return false;
        }
        return true;
    });
}

BENCHMARK(BM_LoadCatalogueEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CatalogueLoad)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_GmMogrify)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

Run Median(std::vector<Run> runs)
{
    const auto middle = [&](auto field) {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    return { middle(&Run::wallMs), middle(&Run::cpuMs) };
}

void PrintSummary()
{
    const auto gm2 = g_runs.find("gm mogrify, 2 process(es)");
    const auto one = g_runs.find("Catalogue::Load, 1 thread");
    std::printf(
        "\nper picture, medians of the runs (wall ms / processor ms; ratios of wall time):\n");
    for (const auto& [name, runs] : g_runs) {
        const Run m = Median(runs);
        std::printf(
            "  %-45s %6.1f / %6.1f ms  (%zu runs)", name.c_str(), m.wallMs, m.cpuMs, runs.size());
        if (gm2 != g_runs.end())
            std::printf("  %.2fx gm 2 processes", m.wallMs / Median(gm2->second).wallMs);
        if (one != g_runs.end())
            std::printf("  %.2fx one thread", m.wallMs / Median(one->second).wallMs);
        std::printf("\n");
    }
}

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
    PrintSummary();
    return 0;
}
