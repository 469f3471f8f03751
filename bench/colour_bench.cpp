// Throughput of the colour engine on a 6000 x 4000 (24 megapixel) 24-bit bitmap of photo-like
// content, in megapixels per second (counter "MP/s"), wall-clock time:
//   Copy       plain copy of the same bytes into a reused bitmap: the memory bandwidth floor
//   Curves     tone curves only (all saturation factors 1.0), Dest reused
//   Full       saturation factors and curves, Dest reused
//   *Fresh     the same into a new bitmap every time, so the first touch of its memory counts
//   FullNoise  full path on uniformly random bytes, where colours hardly repeat (worst case)
//   *Portable  the loops used on processors without AVX2 and AVX-512
//   FullAvx2   the full path on processors with AVX2 but without AVX-512
//   ImageMagick  convert -modulate 100,150 -level 5%,95% -gamma 1.2 -sigmoidal-contrast 3x50%
//              from and to a PPM in /dev/shm, minus the time of a plain PPM read and write
// The argument of each benchmark is the thread count. Run: bench/run-colour-bench.sh
#include "core/colour/colorengine.h"
#include "core/colour/colorkernels.h"

#include <QImage>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

std::uint8_t ToByte(double v)
{
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Smooth large-scale colour fields, finer texture and a little sensor noise: a picture with the
// colour statistics of a photograph rather than of a test chart.
const QImage& Photo()
{
    static const QImage photo = [] {
        QImage img(kWidth, kHeight, QImage::Format_BGR888);
        std::vector<double> cx(3 * kWidth), cy(3 * kHeight);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                cx[3 * x + c] = 60 * std::sin(x * (0.0009 + 0.0004 * c) + c)
                    + 12 * std::sin(x * 0.021 * (c + 1));
        for (int y = 0; y < kHeight; ++y)
            for (int c = 0; c < 3; ++c)
                cy[3 * y + c] = 110 + 50 * std::cos(y * (0.0011 + 0.0003 * c) + 2 * c)
                    + 10 * std::sin(y * 0.017 * (c + 2));
        std::uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 29) - 4;
                // BGR in memory: channel c = 2 - i
                for (int i = 0; i < 3; ++i) {
                    const int c = 2 - i;
                    row[3 * x + i] = ToByte(cx[3 * x + c] + cy[3 * y + c] + noise);
                }
            }
        }
        return img;
    }();
    return photo;
}

const QImage& Noise()
{
    static const QImage noise = [] {
        QImage img(kWidth, kHeight, QImage::Format_BGR888);
        std::uint32_t seed = 777;
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = img.scanLine(y);
            for (int i = 0; i < 3 * kWidth; ++i) {
                seed = seed * 1664525u + 1013904223u;
                row[i] = uchar(seed >> 24);
            }
        }
        return img;
    }();
    return noise;
}

ColorCorrection CurvesOnly()
{
    ColorCorrection params;
    ResetColorCorrection(params);
    params.Curves[0] = ChannelCurve { 13, 242, 0.25, 0.4 };
    params.Curves[1] = ChannelCurve { 10, 245, 0.2, 0.4 };
    params.Curves[2] = ChannelCurve { 16, 240, 0.3, 0.4 };
    return params;
}

ColorCorrection Full()
{
    ColorCorrection params = CurvesOnly();
    for (auto& row : params.SatFactors)
        for (double& f : row)
            f = 1.5;
    params.SatFactors[1][2] = 1.2; // not uniform, so the interpolation does real work
    params.SatFactors[3][4] = 1.8;
    return params;
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"]
        = benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Copy(benchmark::State& state)
{
    const QImage& src = Photo();
    QImage dest(src.size(), src.format());
    const int threads = int(state.range(0));
    const qsizetype rowBytes = src.bytesPerLine();
    auto copyRows = [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(dest.scanLine(y), src.constScanLine(y), rowBytes);
    };
    std::memset(dest.bits(), 0, std::size_t(dest.sizeInBytes())); // first touch outside the loop
    for (auto _ : state) {
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(copyRows, kHeight * i / threads, kHeight * (i + 1) / threads);
        copyRows(0, kHeight / threads);
        for (auto& h : helpers)
            h.join();
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void Run(benchmark::State& state, const QImage& src, const ColorCorrection& params, bool fresh,
    ColorKernels kernels = ColorKernels::Avx512)
{
    SetColorCorrectionThreads(int(state.range(0)));
    LimitColorKernels(kernels);
    QImage dest;
    ApplyColorCorrection(src, dest, params); // warm: tables, pages of the reused bitmap
    for (auto _ : state) {
        if (fresh)
            dest = QImage();
        ApplyColorCorrection(src, dest, params);
        benchmark::DoNotOptimize(dest.constBits());
    }
    LimitColorKernels(ColorKernels::Avx512);
    SetRate(state);
}

void BM_Curves(benchmark::State& state)
{
    Run(state, Photo(), CurvesOnly(), false);
}
void BM_CurvesFresh(benchmark::State& state)
{
    Run(state, Photo(), CurvesOnly(), true);
}
void BM_Full(benchmark::State& state)
{
    Run(state, Photo(), Full(), false);
}
void BM_FullFresh(benchmark::State& state)
{
    Run(state, Photo(), Full(), true);
}
void BM_FullNoise(benchmark::State& state)
{
    Run(state, Noise(), Full(), false);
}
// The loops used on processors without AVX-512 byte permutes.
void BM_CurvesPortable(benchmark::State& state)
{
    Run(state, Photo(), CurvesOnly(), false, ColorKernels::Portable);
}
void BM_FullPortable(benchmark::State& state)
{
    Run(state, Photo(), Full(), false, ColorKernels::Portable);
}
void BM_FullNoisePortable(benchmark::State& state)
{
    Run(state, Noise(), Full(), false, ColorKernels::Portable);
}
// Processors with AVX2 but without AVX-512 (the tone curves then use the portable loop).
void BM_FullAvx2(benchmark::State& state)
{
    Run(state, Photo(), Full(), false, ColorKernels::Avx2);
}

std::string ConvertProgram()
{
    // The real program rather than any wrapper that may stand in front of it on the PATH.
    if (const char* env = std::getenv("KELVORA_CONVERT"))
        return env;
    return "/usr/bin/convert";
}

double TimeCommand(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImageMagick(benchmark::State& state)
{
    const std::string in = "/dev/shm/kelvora-colour-bench-in.ppm";
    const std::string out = "/dev/shm/kelvora-colour-bench-out.ppm";
    if (!Photo().save(QString::fromStdString(in), "PPM")) {
        state.SkipWithError("cannot write the PPM to /dev/shm");
        return;
    }
    const std::string base = "MAGICK_THREAD_LIMIT=" + std::to_string(state.range(0)) + " "
        + ConvertProgram() + " -limit thread " + std::to_string(state.range(0)) + " " + in;
    const std::string plain = base + " " + out;
    const std::string chain
        = base + " -modulate 100,150 -level 5%,95% -gamma 1.2 -sigmoidal-contrast 3x50% " + out;
    double netTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        const double tPlain = TimeCommand(plain);
        const double tChain = TimeCommand(chain);
        if (tPlain < 0 || tChain < 0) {
            state.SkipWithError("convert failed (is imagemagick installed?)");
            break;
        }
        state.SetIterationTime(std::max(1e-6, tChain - tPlain));
        netTotal += tChain - tPlain;
        plainTotal += tPlain;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    SetRate(state);
    if (state.iterations() > 0)
        state.counters["ppm_io_s"] = plainTotal / double(state.iterations());
}

} // namespace

BENCHMARK(BM_Copy)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curves)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvesFresh)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Full)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFresh)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullNoise)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvesPortable)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPortable)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullNoisePortable)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullAvx2)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagick)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
