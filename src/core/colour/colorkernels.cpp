// Row loops of the colour engine. Each pixel is computed exactly as the plain per-pixel
// functions of colorengine.cpp do (same operations on doubles in the same order), only with the
// work hoisted out of the loop, repeated colours looked up instead of recomputed, and the
// tone-curve pass vectorised where the processor allows.
#include "core/colour/colorkernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// Below this many pixels per thread, starting a thread costs more than it saves.
constexpr std::int64_t kMinPixelsPerThread = 1 << 18;

// Memo of full-path results per thread: direct-mapped, keyed by the packed source colour.
// Photographs repeat colours heavily in smooth areas, so most pixels are found here.
constexpr int kMemoBits = 15;

// c / 255 for every channel level, as the hue conversion divides.
struct LevelTable {
    double Value[256];
    LevelTable()
    {
        for (int j = 0; j < 256; ++j)
            Value[j] = j / 255.0;
    }
};
const LevelTable kLevels;

std::atomic<ColorKernels> gKernelLimit { ColorKernels::Avx512 };

inline std::uint8_t ByteOf(double x)
{
    if (!(x >= 0.0))
        return 0;
    if (x >= 255.0)
        return 255;
    return std::uint8_t(RoundHalfEvenSmall(x));
}

inline double Smooth(double x)
{
    if (!(x >= 0.0))
        return 0.0;
    if (x > 1.0)
        return 1.0;
    return x * x * (3 - 2 * x);
}

// Saturation step of one pixel, returned packed 0x00RRGGBB before the tone curves. The hue and
// luminance feed the factor lookup exactly as the conversion to HSL and the table lookup of the
// engine's public functions compute them; their range checks cannot trigger here and are left out.
inline std::uint32_t SaturatePixel(const double (*t)[kSatColumns], int red, int green, int blue)
{
    const int maxLevel = std::max(std::max(blue, green), red);
    const int minLevel = std::min(std::min(blue, green), red);
    double hue = 0.0;
    if (maxLevel != minLevel) {
        const double r = kLevels.Value[red];
        const double g = kLevels.Value[green];
        const double b = kLevels.Value[blue];
        const double d = kLevels.Value[maxLevel] - kLevels.Value[minLevel];
        if (red == maxLevel)
            hue = (g - b) / d;
        else if (green == maxLevel)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        hue = hue / 6;
        if (hue < 0)
            hue += 1;
    }
    const double y = 0.299 * red + 0.587 * green + 0.114 * blue;
    // The luminance y / 256 stays below 1, so its row is 0..3 and never needs clamping.
    const double d = (y / 256) * 4;
    const int row = int(d);
    double h = hue * 6 + 0.2;
    if (h > 6)
        h = h - 6;
    const int col = std::min(int(h), kSatColumns - 2);
    const double wr = Smooth(d - row);
    const double wc = Smooth(h - col);
    const double a = t[row][col] + (t[row + 1][col] - t[row][col]) * wr;
    const double b = t[row][col + 1] + (t[row + 1][col + 1] - t[row][col + 1]) * wr;
    double factor = a + (b - a) * wc;

    const double dr = red - y;
    const double dg = green - y;
    const double db = blue - y;
    const double lo = std::min(std::min(std::min(dr, dg), db), -0.00001);
    const double hi = std::max(std::max(std::max(dr, dg), db), 0.00001);
    // y / lo is never above 0, so only a negative or unusable factor needs the division.
    if (!(factor >= 0.0) && !(factor >= y / lo))
        factor = y / lo;
    if (factor > (255 - y) / hi)
        factor = (255 - y) / hi;
    return (std::uint32_t(ByteOf(factor * dr + y)) << 16)
        | (std::uint32_t(ByteOf(factor * dg + y)) << 8) | ByteOf(factor * db + y);
}

void CurveRowScalar(const ChannelTables& tab, const std::uint8_t* in, std::uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = tab.Blue[in[0]];
        out[1] = tab.Green[in[1]];
        out[2] = tab.Red[in[2]];
    }
}

ColorKernels KernelsInUse()
{
    const ColorKernels limit = gKernelLimit;
    if (limit >= ColorKernels::Avx512 && Avx512KernelsAvailable())
        return ColorKernels::Avx512;
    if (limit >= ColorKernels::Avx2 && Avx2KernelsAvailable())
        return ColorKernels::Avx2;
    return ColorKernels::Portable;
}

// Tone curves only. AVX2 has no byte permute wide enough for a 256-entry table, so below
// AVX-512 the plain table loop is the fastest.
void CurveRows(const RowJob& job, int firstRow, int endRow, ColorKernels kernels)
{
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = job.Source + y * job.SourceStride;
        std::uint8_t* out = job.Dest + y * job.DestStride;
        if (kernels == ColorKernels::Avx512)
            CurveRowAvx512(*job.Tables, in, out, job.Width);
        else
            CurveRowScalar(*job.Tables, in, out, job.Width);
    }
}

// Vector forms: the saturation step of a whole row into Dest, then the tone curves over that
// row in place while it is still in the cache.
void FullRowsVector(const RowJob& job, int firstRow, int endRow, ColorKernels kernels)
{
    SatGrid grid;
    PrepareSatGrid(*job.Params, grid);
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = job.Source + y * job.SourceStride;
        std::uint8_t* out = job.Dest + y * job.DestStride;
        if (kernels == ColorKernels::Avx512) {
            SaturateRowAvx512(grid, in, out, job.Width);
            CurveRowAvx512(*job.Tables, out, out, job.Width);
        } else {
            SaturateRowAvx2(grid, in, out, job.Width);
            CurveRowScalar(*job.Tables, out, out, job.Width);
        }
    }
}

void FullRows(const RowJob& job, int firstRow, int endRow)
{
    const ChannelTables& tab = *job.Tables;
    const double(*t)[kSatColumns] = job.Params->SatFactors;
    // Entry: source colour in the upper 32 bits, saturated colour in the lower; all ones never
    // matches a 24-bit colour, so the memo starts empty.
    std::unique_ptr<std::uint64_t[]> memo(new std::uint64_t[std::size_t(1) << kMemoBits]);
    std::fill_n(memo.get(), std::size_t(1) << kMemoBits, ~std::uint64_t(0));
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = job.Source + y * job.SourceStride;
        std::uint8_t* out = job.Dest + y * job.DestStride;
        for (int x = 0; x < job.Width; ++x, in += 3, out += 3) {
            const std::uint32_t key
                = (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[1]) << 8) | in[0];
            std::uint64_t& slot = memo[(key * 2654435761u) >> (32 - kMemoBits)];
            std::uint32_t rgb;
            if (std::uint32_t(slot >> 32) == key) {
                rgb = std::uint32_t(slot);
            } else {
                rgb = SaturatePixel(t, in[2], in[1], in[0]);
                slot = (std::uint64_t(key) << 32) | rgb;
            }
            out[0] = tab.Blue[rgb & 0xff];
            out[1] = tab.Green[(rgb >> 8) & 0xff];
            out[2] = tab.Red[rgb >> 16];
        }
    }
}

void RunBand(const RowJob& job, int firstRow, int endRow)
{
    const ColorKernels kernels = KernelsInUse();
    if (!job.Params)
        CurveRows(job, firstRow, endRow, kernels);
    else if (kernels == ColorKernels::Portable)
        FullRows(job, firstRow, endRow);
    else
        FullRowsVector(job, firstRow, endRow, kernels);
}

} // namespace

void PrepareSatGrid(const ColorCorrection& params, SatGrid& grid)
{
    // Rows 0..3 are the only ones a pixel's luminance (below 1) can start from; the step to the
    // next row is taken here once, exactly as the per-pixel form subtracts it.
    const auto& t = params.SatFactors;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 8; ++col) {
            const int c = std::min(col, kSatColumns - 1);
            grid.Base[row * 8 + col] = t[row][c];
            grid.Step[row * 8 + col] = t[row + 1][c] - t[row][c];
        }
}

void LimitColorKernels(ColorKernels best)
{
    gKernelLimit = best;
}

void RunRowJob(const RowJob& job, int height, int threads)
{
    if (height <= 0 || job.Width <= 0)
        return;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    const std::int64_t pixels = std::int64_t(height) * job.Width;
    threads = int(std::min<std::int64_t>({ threads, height, pixels / kMinPixelsPerThread + 1 }));
    std::vector<std::thread> helpers;
    int first = 0;
    for (int i = 1; i < threads; ++i) {
        const int end = int(std::int64_t(height) * i / threads);
        try {
            helpers.emplace_back(RunBand, std::cref(job), first, end);
            first = end;
        } catch (const std::system_error&) {
            break; // no thread to be had: the caller does the remaining rows itself
        }
    }
    RunBand(job, first, height);
    for (std::thread& helper : helpers)
        helper.join();
}
