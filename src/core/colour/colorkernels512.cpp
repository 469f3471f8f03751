// Vector row loops of the colour engine for x86-64 processors with AVX-512 byte permutes
// (selected at run time). They compute the same doubles as the portable loops, operation for
// operation, only eight pixels at a time; tone-curve and factor tables are read with register
// permutes instead of memory loads.
#include "core/colour/colorkernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// GCC 12's intrinsic headers start some conversions from a deliberately undefined register and
// then warn about it wherever they are inlined; the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define KELVORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,fma")))

namespace
{

// 256-entry byte table in four registers; a two-source byte permute reads 128 entries.
struct ByteTable512 {
    __m512i Quarter[4];
};

KELVORA_AVX512 inline ByteTable512 LoadTable(const std::uint8_t* table)
{
    ByteTable512 t;
    for (int i = 0; i < 4; ++i)
        t.Quarter[i] = _mm512_loadu_si512(table + 64 * i);
    return t;
}

KELVORA_AVX512 inline __m512i Lookup(const ByteTable512& t, __m512i index, __mmask64 high)
{
    const __m512i low = _mm512_permutex2var_epi8(t.Quarter[0], index, t.Quarter[1]);
    const __m512i upper = _mm512_permutex2var_epi8(t.Quarter[2], index, t.Quarter[3]);
    return _mm512_mask_blend_epi8(high, low, upper);
}

// 32-entry double table in four registers, read by an index of 0..31.
struct DoubleTable512 {
    __m512d Quarter[4];
};

KELVORA_AVX512 inline DoubleTable512 LoadDoubles(const double* table)
{
    DoubleTable512 t;
    for (int i = 0; i < 4; ++i)
        t.Quarter[i] = _mm512_load_pd(table + 8 * i);
    return t;
}

KELVORA_AVX512 inline __m512d Lookup(const DoubleTable512& t, __m512i index)
{
    const __m512d low = _mm512_permutex2var_pd(t.Quarter[0], index, t.Quarter[1]);
    const __m512d upper = _mm512_permutex2var_pd(t.Quarter[2], index, t.Quarter[3]);
    const __mmask8 high = _mm512_test_epi64_mask(index, _mm512_set1_epi64(16));
    return _mm512_mask_blend_pd(high, low, upper);
}

// Not >= 0 gives 0, above 1 gives 1, else x·x·(3 - 2x).
KELVORA_AVX512 inline __m512d Smooth(__m512d x)
{
    const __m512d zero = _mm512_setzero_pd();
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d poly = _mm512_mul_pd(_mm512_mul_pd(x, x),
        _mm512_sub_pd(_mm512_set1_pd(3.0), _mm512_mul_pd(_mm512_set1_pd(2.0), x)));
    __m512d r = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(x, one, _CMP_GT_OQ), poly, one);
    return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(x, zero, _CMP_GE_OQ), zero, r);
}

// Round half to even, clamp to 0..255 (not-a-number gives 0), as 32-bit integers.
KELVORA_AVX512 inline __m256i ToBytes(__m512d x)
{
    x = _mm512_max_pd(x, _mm512_setzero_pd()); // the second operand wins over not-a-number
    x = _mm512_min_pd(x, _mm512_set1_pd(255.0));
    x = _mm512_roundscale_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm512_cvttpd_epi32(x);
}

// Level / 255 for levels 0..255 without a division: the quotient from the reciprocal, corrected
// once by its exact remainder. That gives the correctly rounded quotient, the same double the
// division gives; Supported() checks it for all 256 levels before the loop may rely on it.
KELVORA_AVX512 inline __m512d DivideBy255(__m512d level)
{
    const __m512d c255 = _mm512_set1_pd(255.0);
    const __m512d inverse = _mm512_set1_pd(1.0 / 255);
    const __m512d q = _mm512_mul_pd(level, inverse);
    const __m512d remainder = _mm512_fnmadd_pd(q, c255, level);
    return _mm512_fmadd_pd(remainder, inverse, q);
}

KELVORA_AVX512 bool DivideBy255IsExact()
{
    for (int j = 0; j < 256; j += 8) {
        alignas(64) double got[8];
        _mm512_store_pd(
            got, DivideBy255(_mm512_set_pd(j + 7, j + 6, j + 5, j + 4, j + 3, j + 2, j + 1, j)));
        for (int i = 0; i < 8; ++i)
            if (got[i] != (j + i) / 255.0)
                return false;
    }
    return true;
}

} // namespace

static bool Supported()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("fma")
        && DivideBy255IsExact();
}

bool Avx512KernelsAvailable()
{
    static const bool available = Supported();
    return available;
}

// 64 bytes at a time. Byte i of a block starting at row byte o belongs to channel (o + i) % 3
// (0 blue, 1 green, 2 red): each block is looked up in all three tables and merged by channel.
// The row end is handled with masked loads and stores, so nothing beyond the row is touched.
KELVORA_AVX512 void CurveRowAvx512(
    const ChannelTables& tables, const std::uint8_t* in, std::uint8_t* out, int width)
{
    const ByteTable512 blue = LoadTable(tables.Blue);
    const ByteTable512 green = LoadTable(tables.Green);
    const ByteTable512 red = LoadTable(tables.Red);
    // Channel of byte i for phase p: bit i of greenMask[p] / redMask[p].
    constexpr __mmask64 kGreen = 0x2492492492492492ull; // bytes 1, 4, 7, ...
    constexpr __mmask64 kRed = 0x4924924924924924ull; // bytes 2, 5, 8, ...
    constexpr __mmask64 kBlue = 0x9249249249249249ull; // bytes 0, 3, 6, ...
    const __mmask64 greenMask[3] = { kGreen, kBlue, kRed };
    const __mmask64 redMask[3] = { kRed, kGreen, kBlue };
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 3;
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

// Eight pixels at a time; the comments name the step of the per-pixel form each line matches.
KELVORA_AVX512 void SaturateRowAvx512(
    const SatGrid& grid, const std::uint8_t* in, std::uint8_t* out, int width)
{
    const DoubleTable512 base = LoadDoubles(grid.Base);
    const DoubleTable512 step = LoadDoubles(grid.Step);
    // Gathers the 24 bytes of eight pixels into blue 0..7, green 8..15, red 16..23 and back.
    alignas(32) std::uint8_t split[32], join[32];
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) {
            split[8 * c + i] = std::uint8_t(3 * i + c);
            join[3 * i + c] = std::uint8_t(8 * c + i);
        }
    for (int i = 24; i < 32; ++i)
        split[i] = join[i] = 0;
    const __m256i toPlanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(split));
    const __m256i toPixels = _mm256_load_si256(reinterpret_cast<const __m256i*>(join));
    const __m512d zero = _mm512_setzero_pd();
    const __m512d c255 = _mm512_set1_pd(255.0);

    for (int x = 0; x < width; x += 8) {
        const int n = width - x < 8 ? width - x : 8;
        const __mmask32 keep = (__mmask32(1) << (3 * n)) - 1;
        const __m256i raw = _mm256_maskz_loadu_epi8(keep, in + 3 * x);
        const __m256i planes = _mm256_permutexvar_epi8(toPlanes, raw);
        const __m128i lo = _mm256_castsi256_si128(planes);
        const __m512d B = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(lo));
        const __m512d G = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_srli_si128(lo, 8)));
        const __m512d R
            = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm256_extracti128_si256(planes, 1)));

        // Hue as the HSL conversion computes it, from the levels divided by 255.
        const __m512d r = DivideBy255(R);
        const __m512d g = DivideBy255(G);
        const __m512d b = DivideBy255(B);
        const __m512d max = _mm512_max_pd(_mm512_max_pd(b, g), r);
        const __m512d min = _mm512_min_pd(_mm512_min_pd(b, g), r);
        const __mmask8 colored = _mm512_cmp_pd_mask(max, min, _CMP_NEQ_OQ);
        const __m512d d = _mm512_sub_pd(max, min);
        const __mmask8 redMax = _mm512_cmp_pd_mask(r, max, _CMP_EQ_OQ);
        const __mmask8 greenMax = _mm512_cmp_pd_mask(g, max, _CMP_EQ_OQ) & ~redMax;
        const __mmask8 blueMax = ~(redMax | greenMax);
        __m512d num = _mm512_sub_pd(r, g);
        num = _mm512_mask_blend_pd(greenMax, num, _mm512_sub_pd(b, r));
        num = _mm512_mask_blend_pd(redMax, num, _mm512_sub_pd(g, b));
        __m512d hue = _mm512_maskz_div_pd(colored, num, d);
        hue = _mm512_mask_add_pd(hue, greenMax, hue, _mm512_set1_pd(2.0));
        hue = _mm512_mask_add_pd(hue, blueMax, hue, _mm512_set1_pd(4.0));
        hue = _mm512_div_pd(hue, _mm512_set1_pd(6.0));
        hue = _mm512_mask_add_pd(
            hue, _mm512_cmp_pd_mask(hue, zero, _CMP_LT_OQ), hue, _mm512_set1_pd(1.0));
        hue = _mm512_maskz_mov_pd(colored, hue);

        // Grey level; the luminance row is (y / 256) * 4, where dividing by the power of two
        // is exact, so one multiplication by 1/64 gives the same double.
        const __m512d y = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(0.299), R),
                                            _mm512_mul_pd(_mm512_set1_pd(0.587), G)),
            _mm512_mul_pd(_mm512_set1_pd(0.114), B));
        const __m512d dl = _mm512_mul_pd(y, _mm512_set1_pd(1.0 / 64));
        const __m256i row = _mm512_cvttpd_epi32(dl);
        const __m512d wr = Smooth(_mm512_sub_pd(dl, _mm512_cvtepi32_pd(row)));
        __m512d h = _mm512_add_pd(_mm512_mul_pd(hue, _mm512_set1_pd(6.0)), _mm512_set1_pd(0.2));
        h = _mm512_mask_sub_pd(
            h, _mm512_cmp_pd_mask(h, _mm512_set1_pd(6.0), _CMP_GT_OQ), h, _mm512_set1_pd(6.0));
        const __m256i col = _mm256_min_epi32(_mm512_cvttpd_epi32(h), _mm256_set1_epi32(5));
        const __m512d wc = Smooth(_mm512_sub_pd(h, _mm512_cvtepi32_pd(col)));

        // Interpolated factor: along the luminance, then along the hue.
        const __m512i at = _mm512_cvtepi32_epi64(_mm256_add_epi32(_mm256_slli_epi32(row, 3), col));
        const __m512i next = _mm512_add_epi64(at, _mm512_set1_epi64(1));
        const __m512d a = _mm512_add_pd(Lookup(base, at), _mm512_mul_pd(Lookup(step, at), wr));
        const __m512d bb = _mm512_add_pd(Lookup(base, next), _mm512_mul_pd(Lookup(step, next), wr));
        __m512d factor = _mm512_add_pd(a, _mm512_mul_pd(_mm512_sub_pd(bb, a), wc));

        // Saturation step with its two limits.
        const __m512d dr = _mm512_sub_pd(R, y);
        const __m512d dg = _mm512_sub_pd(G, y);
        const __m512d db = _mm512_sub_pd(B, y);
        const __m512d lowest
            = _mm512_min_pd(_mm512_min_pd(_mm512_min_pd(dr, dg), db), _mm512_set1_pd(-0.00001));
        const __m512d highest
            = _mm512_max_pd(_mm512_max_pd(_mm512_max_pd(dr, dg), db), _mm512_set1_pd(0.00001));
        // The lower limit y / lowest is never above 0 (y >= 0, lowest < 0), so it can only bind
        // a negative or unusable factor; the division is left out when no lane has one.
        if (_mm512_cmp_pd_mask(factor, zero, _CMP_GE_OQ) != 0xFF) {
            const __m512d floor = _mm512_div_pd(y, lowest);
            factor = _mm512_mask_blend_pd(
                _mm512_cmp_pd_mask(factor, floor, _CMP_GE_OQ), floor, factor);
        }
        const __m512d ceiling = _mm512_div_pd(_mm512_sub_pd(c255, y), highest);
        factor = _mm512_mask_blend_pd(
            _mm512_cmp_pd_mask(factor, ceiling, _CMP_GT_OQ), factor, ceiling);
        const __m256i outB = ToBytes(_mm512_add_pd(_mm512_mul_pd(factor, db), y));
        const __m256i outG = ToBytes(_mm512_add_pd(_mm512_mul_pd(factor, dg), y));
        const __m256i outR = ToBytes(_mm512_add_pd(_mm512_mul_pd(factor, dr), y));

        // Back to blue, green, red per pixel.
        const __m128i b8 = _mm256_cvtepi32_epi8(outB);
        const __m128i g8 = _mm256_cvtepi32_epi8(outG);
        const __m128i r8 = _mm256_cvtepi32_epi8(outR);
        const __m256i planesOut
            = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(b8, g8)), r8, 1);
        _mm256_mask_storeu_epi8(out + 3 * x, keep, _mm256_permutexvar_epi8(toPixels, planesOut));
    }
}

#else

bool Avx512KernelsAvailable()
{
    return false;
}
void CurveRowAvx512(const ChannelTables&, const std::uint8_t*, std::uint8_t*, int) { }
void SaturateRowAvx512(const SatGrid&, const std::uint8_t*, std::uint8_t*, int) { }

#endif
