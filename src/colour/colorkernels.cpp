// Row loops of the colour engine. Each pixel is computed exactly as the plain per-pixel
// functions of colorengine.cpp do (same operations on doubles in the same order), only with the
// work hoisted out of the loop, repeated colours looked up instead of recomputed, and the
// tone-curve pass vectorised where the processor allows.
#include "colour/colorkernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVORA_HAVE_AVX512_KERNEL 1
#endif

namespace {

// Below this many pixels per thread, starting a thread costs more than it saves.
constexpr std::int64_t kMinPixelsPerThread = 1 << 18;

// Memo of full-path results per thread: direct-mapped, keyed by the packed source colour.
// Photographs repeat colours heavily in smooth areas, so most pixels are found here.
constexpr int kMemoBits = 15;

// c / 255 for every channel level, as the hue conversion divides.
struct TLevelTable {
    double Value[256];
    TLevelTable()
    {
        for (int j = 0; j < 256; ++j)
            Value[j] = j / 255.0;
    }
};
const TLevelTable kLevels;

std::atomic<bool> gVectorKernels { true };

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
    if (!(factor >= y / lo))
        factor = y / lo;
    if (factor > (255 - y) / hi)
        factor = (255 - y) / hi;
    return (std::uint32_t(ByteOf(factor * dr + y)) << 16)
        | (std::uint32_t(ByteOf(factor * dg + y)) << 8) | ByteOf(factor * db + y);
}

void CurveRowsScalar(const TRowJob& job, int firstRow, int endRow)
{
    const TChannelTables& tab = *job.Tables;
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = job.Source + y * job.SourceStride;
        std::uint8_t* out = job.Dest + y * job.DestStride;
        for (int x = 0; x < job.Width; ++x, in += 3, out += 3) {
            out[0] = tab.Blue[in[0]];
            out[1] = tab.Green[in[1]];
            out[2] = tab.Red[in[2]];
        }
    }
}

#ifdef KELVORA_HAVE_AVX512_KERNEL
#define KELVORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 256-entry byte table held in four registers; two-source byte permutes read 128 entries each.
struct TByteTable512 {
    __m512i Quarter[4];
};

KELVORA_AVX512 inline TByteTable512 LoadTable(const std::uint8_t* table)
{
    TByteTable512 t;
    for (int i = 0; i < 4; ++i)
        t.Quarter[i] = _mm512_loadu_si512(table + 64 * i);
    return t;
}

KELVORA_AVX512 inline __m512i Lookup(const TByteTable512& t, __m512i index, __mmask64 high)
{
    const __m512i low = _mm512_permutex2var_epi8(t.Quarter[0], index, t.Quarter[1]);
    const __m512i upper = _mm512_permutex2var_epi8(t.Quarter[2], index, t.Quarter[3]);
    return _mm512_mask_blend_epi8(high, low, upper);
}

// 64 bytes at a time. Byte i of a block starting at row byte o belongs to channel (o + i) % 3
// (0 blue, 1 green, 2 red); each block is looked up in all three tables and the bytes merged by
// channel. Row ends are handled with masked loads and stores, so nothing is read or written
// beyond the row.
KELVORA_AVX512 void CurveRowsAvx512(const TRowJob& job, int firstRow, int endRow)
{
    const TByteTable512 blue = LoadTable(job.Tables->Blue);
    const TByteTable512 green = LoadTable(job.Tables->Green);
    const TByteTable512 red = LoadTable(job.Tables->Red);
    __mmask64 greenMask[3] = {};
    __mmask64 redMask[3] = {};
    for (int phase = 0; phase < 3; ++phase)
        for (int i = 0; i < 64; ++i) {
            const int channel = (phase + i) % 3;
            if (channel == 1)
                greenMask[phase] |= __mmask64(1) << i;
            else if (channel == 2)
                redMask[phase] |= __mmask64(1) << i;
        }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(job.Width) * 3;
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = job.Source + y * job.SourceStride;
        std::uint8_t* out = job.Dest + y * job.DestStride;
        int phase = 0;
        for (std::ptrdiff_t o = 0; o < rowBytes; o += 64) {
            const std::ptrdiff_t left = rowBytes - o;
            const __mmask64 keep = left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
            const __m512i index = _mm512_maskz_loadu_epi8(keep, in + o);
            const __mmask64 high = _mm512_movepi8_mask(index);
            __m512i v = Lookup(blue, index, high);
            v = _mm512_mask_blend_epi8(greenMask[phase], v, Lookup(green, index, high));
            v = _mm512_mask_blend_epi8(redMask[phase], v, Lookup(red, index, high));
            _mm512_mask_storeu_epi8(out + o, keep, v);
            phase = phase == 2 ? 0 : phase + 1; // 64 = 1 (mod 3)
        }
    }
}

bool HasAvx512Kernel()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi");
    return has && gVectorKernels;
}
#endif

void CurveRows(const TRowJob& job, int firstRow, int endRow)
{
#ifdef KELVORA_HAVE_AVX512_KERNEL
    if (HasAvx512Kernel()) {
        CurveRowsAvx512(job, firstRow, endRow);
        return;
    }
#endif
    CurveRowsScalar(job, firstRow, endRow);
}

void FullRows(const TRowJob& job, int firstRow, int endRow)
{
    const TChannelTables& tab = *job.Tables;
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

void RunBand(const TRowJob& job, int firstRow, int endRow)
{
    if (job.Params)
        FullRows(job, firstRow, endRow);
    else
        CurveRows(job, firstRow, endRow);
}

} // namespace

void SetColorVectorKernels(bool enabled)
{
    gVectorKernels = enabled;
}

void RunRowJob(const TRowJob& job, int height, int threads)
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
