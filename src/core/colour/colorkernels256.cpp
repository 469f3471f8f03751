// Saturation loop for x86-64 processors with AVX2 and FMA but without AVX-512 (selected at run
// time): four pixels at a time, the same doubles as the portable loop, operation for operation.
#include "core/colour/colorkernels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// GCC 12's intrinsic headers start some conversions from a deliberately undefined register and
// then warn about it wherever they are inlined; the warning says nothing about this code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define KELVORA_AVX2 __attribute__((target("avx2,fma")))

namespace
{

// Level / 255 without dividing: the reciprocal's quotient corrected once by its exact
// remainder, which gives the correctly rounded quotient; checked for all levels before use.
KELVORA_AVX2 inline __m256d DivideBy255(__m256d level)
{
    const __m256d inverse = _mm256_set1_pd(1.0 / 255);
    const __m256d q = _mm256_mul_pd(level, inverse);
    const __m256d remainder = _mm256_fnmadd_pd(q, _mm256_set1_pd(255.0), level);
    return _mm256_fmadd_pd(remainder, inverse, q);
}

KELVORA_AVX2 bool DivideBy255IsExact()
{
    for (int j = 0; j < 256; j += 4) {
        alignas(32) double got[4];
        _mm256_store_pd(got, DivideBy255(_mm256_set_pd(j + 3, j + 2, j + 1, j)));
        for (int i = 0; i < 4; ++i)
            if (got[i] != (j + i) / 255.0)
                return false;
    }
    return true;
}

// x where Mask is set, else +0.0.
KELVORA_AVX2 inline __m256d Keep(__m256d x, __m256d mask)
{
    return _mm256_and_pd(x, mask);
}

KELVORA_AVX2 inline __m256d Smooth(__m256d x)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d poly = _mm256_mul_pd(_mm256_mul_pd(x, x),
        _mm256_sub_pd(_mm256_set1_pd(3.0), _mm256_mul_pd(_mm256_set1_pd(2.0), x)));
    const __m256d r = _mm256_blendv_pd(poly, one, _mm256_cmp_pd(x, one, _CMP_GT_OQ));
    return Keep(r, _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OQ));
}

// Round half to even, clamp to 0..255 (not-a-number gives 0).
KELVORA_AVX2 inline __m128i ToLevels(__m256d x)
{
    x = _mm256_max_pd(x, _mm256_setzero_pd()); // the second operand wins over not-a-number
    x = _mm256_min_pd(x, _mm256_set1_pd(255.0));
    x = _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_cvttpd_epi32(x);
}

} // namespace

static bool Supported()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && DivideBy255IsExact();
}

bool Avx2KernelsAvailable()
{
    static const bool available = Supported();
    return available;
}

KELVORA_AVX2 void SaturateRowAvx2(
    const SatGrid& grid, const std::uint8_t* in, std::uint8_t* out, int width)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d c255 = _mm256_set1_pd(255.0);
    for (int x = 0; x < width; x += 4) {
        const int n = width - x < 4 ? width - x : 4;
        // The row's last pixels go through a zeroed copy, so every load and store below has a
        // fixed size and nothing beyond the row is touched.
        std::uint8_t tail[12] = {};
        const std::uint8_t* src = in + 3 * x;
        if (n < 4) {
            std::memcpy(tail, src, std::size_t(3 * n));
            src = tail;
        }
        alignas(16) std::int32_t level[3][4]; // blue, green, red
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                level[c][i] = src[3 * i + c];
        const __m256d B = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<__m128i*>(level[0])));
        const __m256d G = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<__m128i*>(level[1])));
        const __m256d R = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<__m128i*>(level[2])));

        // Hue as the HSL conversion computes it.
        const __m256d r = DivideBy255(R);
        const __m256d g = DivideBy255(G);
        const __m256d b = DivideBy255(B);
        const __m256d max = _mm256_max_pd(_mm256_max_pd(b, g), r);
        const __m256d min = _mm256_min_pd(_mm256_min_pd(b, g), r);
        const __m256d colored = _mm256_cmp_pd(max, min, _CMP_NEQ_OQ);
        const __m256d redMax = _mm256_cmp_pd(r, max, _CMP_EQ_OQ);
        const __m256d greenMax = _mm256_andnot_pd(redMax, _mm256_cmp_pd(g, max, _CMP_EQ_OQ));
        const __m256d blueMax = _mm256_andnot_pd(_mm256_or_pd(redMax, greenMax), colored);
        __m256d num = _mm256_sub_pd(r, g);
        num = _mm256_blendv_pd(num, _mm256_sub_pd(b, r), greenMax);
        num = _mm256_blendv_pd(num, _mm256_sub_pd(g, b), redMax);
        // Adding +0.0 changes nothing that matters: at most -0.0 becomes +0.0, and both give
        // the same column and weight below.
        __m256d hue = Keep(_mm256_div_pd(num, _mm256_sub_pd(max, min)), colored);
        hue = _mm256_add_pd(hue, Keep(_mm256_set1_pd(2.0), greenMax));
        hue = _mm256_add_pd(hue, Keep(_mm256_set1_pd(4.0), blueMax));
        hue = _mm256_div_pd(hue, _mm256_set1_pd(6.0));
        hue = _mm256_add_pd(hue, Keep(_mm256_set1_pd(1.0), _mm256_cmp_pd(hue, zero, _CMP_LT_OQ)));

        // Grey level and interpolated factor; (y / 256) * 4 is exactly y / 64.
        const __m256d y = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.299), R),
                                            _mm256_mul_pd(_mm256_set1_pd(0.587), G)),
            _mm256_mul_pd(_mm256_set1_pd(0.114), B));
        const __m256d dl = _mm256_mul_pd(y, _mm256_set1_pd(1.0 / 64));
        const __m128i row = _mm256_cvttpd_epi32(dl);
        const __m256d wr = Smooth(_mm256_sub_pd(dl, _mm256_cvtepi32_pd(row)));
        __m256d h = _mm256_add_pd(_mm256_mul_pd(hue, _mm256_set1_pd(6.0)), _mm256_set1_pd(0.2));
        h = _mm256_sub_pd(
            h, Keep(_mm256_set1_pd(6.0), _mm256_cmp_pd(h, _mm256_set1_pd(6.0), _CMP_GT_OQ)));
        const __m128i col = _mm_min_epi32(_mm256_cvttpd_epi32(h), _mm_set1_epi32(5));
        const __m256d wc = Smooth(_mm256_sub_pd(h, _mm256_cvtepi32_pd(col)));
        // Four separate loads each beat a gather instruction on common processors.
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(_mm_slli_epi32(row, 3), col));
        const double* base = grid.Base;
        const double* step = grid.Step;
        const __m256d a = _mm256_add_pd(
            _mm256_set_pd(base[at[3]], base[at[2]], base[at[1]], base[at[0]]),
            _mm256_mul_pd(_mm256_set_pd(step[at[3]], step[at[2]], step[at[1]], step[at[0]]), wr));
        const __m256d bb = _mm256_add_pd(
            _mm256_set_pd(base[at[3] + 1], base[at[2] + 1], base[at[1] + 1], base[at[0] + 1]),
            _mm256_mul_pd(
                _mm256_set_pd(step[at[3] + 1], step[at[2] + 1], step[at[1] + 1], step[at[0] + 1]),
                wr));
        __m256d factor = _mm256_add_pd(a, _mm256_mul_pd(_mm256_sub_pd(bb, a), wc));

        // Saturation step with its two limits; the lower one, never above 0, can only bind a
        // negative or unusable factor.
        const __m256d dr = _mm256_sub_pd(R, y);
        const __m256d dg = _mm256_sub_pd(G, y);
        const __m256d db = _mm256_sub_pd(B, y);
        const __m256d lowest
            = _mm256_min_pd(_mm256_min_pd(_mm256_min_pd(dr, dg), db), _mm256_set1_pd(-0.00001));
        const __m256d highest
            = _mm256_max_pd(_mm256_max_pd(_mm256_max_pd(dr, dg), db), _mm256_set1_pd(0.00001));
        if (_mm256_movemask_pd(_mm256_cmp_pd(factor, zero, _CMP_GE_OQ)) != 0xF) {
            const __m256d floor = _mm256_div_pd(y, lowest);
            factor = _mm256_blendv_pd(floor, factor, _mm256_cmp_pd(factor, floor, _CMP_GE_OQ));
        }
        const __m256d ceiling = _mm256_div_pd(_mm256_sub_pd(c255, y), highest);
        factor = _mm256_blendv_pd(factor, ceiling, _mm256_cmp_pd(factor, ceiling, _CMP_GT_OQ));
        alignas(16) std::int32_t result[3][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(result[0]),
            ToLevels(_mm256_add_pd(_mm256_mul_pd(factor, db), y)));
        _mm_store_si128(reinterpret_cast<__m128i*>(result[1]),
            ToLevels(_mm256_add_pd(_mm256_mul_pd(factor, dg), y)));
        _mm_store_si128(reinterpret_cast<__m128i*>(result[2]),
            ToLevels(_mm256_add_pd(_mm256_mul_pd(factor, dr), y)));
        std::uint8_t pixels[12];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                pixels[3 * i + c] = std::uint8_t(result[c][i]);
        if (n == 4)
            std::memcpy(out + 3 * x, pixels, 12);
        else
            std::memcpy(out + 3 * x, pixels, std::size_t(3 * n));
    }
}

#else

bool Avx2KernelsAvailable()
{
    return false;
}
void SaturateRowAvx2(const SatGrid&, const std::uint8_t*, std::uint8_t*, int) { }

#endif
