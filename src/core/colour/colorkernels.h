#pragma once
// Inner workings of the colour engine: the channel tables and the row loops that apply a
// correction to a band of rows, one band per thread. Not for use outside the colour engine.
#include "core/colour/colorcorrection.h"

#include <cstddef>
#include <cstdint>

// Rounds 0 <= x < 2^52 to the nearest integer, halves to even: adding 2^52 pushes the fraction
// out of the mantissa under the default rounding mode, and that rounding is the one we want.
inline double RoundHalfEvenSmall(double x)
{
    constexpr double kShift = 4503599627370496.0; // 2^52
    return (x + kShift) - kShift;
}

// The tone curves sampled at the 256 channel levels.
struct ChannelTables {
    std::uint8_t Red[256];
    std::uint8_t Green[256];
    std::uint8_t Blue[256];

    bool IsIdentity() const
    {
        for (int j = 0; j < 256; ++j)
            if (Red[j] != j || Green[j] != j || Blue[j] != j)
                return false;
        return true;
    }
};

void BuildChannelTables(const ColorCorrection& params, ChannelTables& tables);

// One correction over 24-bit rows: source and destination pixel memory with their row strides.
struct RowJob {
    const std::uint8_t* Source = nullptr;
    std::ptrdiff_t SourceStride = 0;
    std::uint8_t* Dest = nullptr;
    std::ptrdiff_t DestStride = 0;
    int Width = 0;
    const ChannelTables* Tables = nullptr;
    // Null when every saturation factor is 1.0: the tone curves alone then decide each byte.
    const ColorCorrection* Params = nullptr;
};

// Runs the job on rows 0..height-1, split into bands over up to Threads threads (0 = one per
// core). Every pixel's result depends on that pixel alone, so the split never changes a byte.
void RunRowJob(const RowJob& job, int height, int threads);

// The row loops, from the portable one up: each processor gets the best it has, up to the limit
// set here (the best by default). Lower limits let tests cover every loop on one machine.
enum class ColorKernels { Portable, Avx2, Avx512 };
void LimitColorKernels(ColorKernels best);

// Saturation factors as the vector loop reads them: for luminance rows 0..3 and columns 0..7
// (the eighth a copy of the seventh, as padding), the factor and the step to the next row.
struct alignas(64) SatGrid {
    double Base[32];
    double Step[32];
};
void PrepareSatGrid(const ColorCorrection& params, SatGrid& grid);

// AVX-512 row loops (x86-64 processors with byte permutes); call them only when
// Avx512KernelsAvailable(). In and Out may be the same row.
bool Avx512KernelsAvailable();
void CurveRowAvx512(
    const ChannelTables& tables, const std::uint8_t* in, std::uint8_t* out, int width);
// Saturation step only, before the tone curves.
void SaturateRowAvx512(const SatGrid& grid, const std::uint8_t* in, std::uint8_t* out, int width);

// Saturation step for processors with AVX2 and FMA; call only when Avx2KernelsAvailable().
bool Avx2KernelsAvailable();
void SaturateRowAvx2(const SatGrid& grid, const std::uint8_t* in, std::uint8_t* out, int width);
