#pragma once
// The colour engine: applies a ColorCorrection to 24-bit bitmaps (QImage::Format_BGR888), and
// the colour arithmetic the colour dialog and the test window share with it.
//
// Units: channel bytes 0..255; curve levels, HSL saturation and lightness 0..1; hue in turns
// (0 red, 1/3 green, 2/3 blue). Every float-to-byte conversion rounds half to even, then clamps,
// and every intermediate is a double, so results do not depend on the build or the thread count.
#include "core/colour/colorcorrection.h"

#include <QImage>

#include <cstdint>

// One pixel of a 24-bit bitmap row, in memory order.
struct Pixel24 {
    std::uint8_t Blue;
    std::uint8_t Green;
    std::uint8_t Red;
};
static_assert(sizeof(Pixel24) == 3);

struct Hsl {
    double H; // turns, 0 <= H < 1 from RgbToHsl
    double S; // 0..1
    double L; // 0..1
};

// Dest := Source corrected by Params (saturation first, then the tone curves). Does nothing when
// Source is not 24-bit; an empty (null) Source gives an empty Dest. Dest's pixel memory is reused
// when it already has Source's size and format and is not shared; otherwise Dest gets a new bitmap.
// Source and Dest may be the same object or share pixels: Source is then read before anything is
// written.
void ApplyColorCorrection(const QImage& source, QImage& dest, const ColorCorrection& params);

// Threads ApplyColorCorrection splits a large bitmap over; 0 (the default) = one per core.
// The result is the same for every count.
void SetColorCorrectionThreads(int count);
int ColorCorrectionThreads();

// Tone curve: input level 0..1 -> output level 0..1.
double EvaluateCurve(const ChannelCurve& curve, double x);
// Saturation factor at a luminance (0..1) and hue (turns), smoothly interpolated in the table.
double LookupSatFactor(const ColorCorrection& params, double luminance, double hue);
// Moves a pixel away from (factor > 1) or towards (factor < 1) its grey level; the brightest
// channel is kept from passing 255, the darkest is clipped at 0.
void ScaleSaturation(const Pixel24& src, Pixel24& dst, double factor);
// Color is packed 0x00RRGGBB.
void RgbToHsl(std::uint32_t color, Hsl& hsl);
void HslToRgb(const Hsl& hsl, Pixel24& pixel);
// Rounds half to even, then clamps to 0..255; not-a-number gives 0.
std::uint8_t ClampToByte(double x);
// Clamps to 0..1 (not-a-number gives 0), then 3x² - 2x³.
double Smoothstep(double x);
// Color is a system colour value 0x00BBGGRR (red in the low byte).
void SplitColor(std::uint32_t color, Pixel24& pixel);
void MakePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel24& pixel);

// The unoptimised pixel-by-pixel form of ApplyColorCorrection, kept as the reference the fast
// one is checked against.
void ApplyColorCorrectionReference(
    const QImage& source, QImage& dest, const ColorCorrection& params);
