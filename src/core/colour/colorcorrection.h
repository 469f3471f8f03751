#pragma once
// The colour correction parameter record: saturation factors per tonal range and hue band, and a
// tone curve per channel. A plain value; the colour engine (colorengine.h) applies it.
//
// Units: saturation factors are plain multipliers of a pixel's distance from grey (1.0 = none).
// Black and white points are in channel levels 0..255, gamma and contrast are weights in
// -1.0..1.0 as the dialog produces them. Values loaded from a file are used unchecked.
#include <cstdint>

// Rows of SatFactors: luminance grid points 0, 0.25, 0.5, 0.75, 1.0 and a sixth row that only
// keeps the upper interpolation inside the table (it always carries weight 0).
constexpr int kSatRows = 6;
// Columns of SatFactors: hue grid points red, yellow, green, cyan, blue, magenta, red again,
// each 12 degrees before the pure hue; the last column closes the hue circle.
constexpr int kSatColumns = 7;

// One channel's tone curve.
struct ChannelCurve {
    // Output level at input 0 is -BlackPoint/255: positive darkens, negative lifts the shadows.
    std::int32_t BlackPoint = 0;
    // Output level at input 1 is (510 - WhitePoint)/255: above 255 darkens the highlights.
    std::int32_t WhitePoint = 255;
    // Symmetric gamma; 0 = linear, positive brightens.
    double Gamma = 0.0;
    // S-contrast weight; 0 = none, positive = S-curve, negative = inverse S-curve.
    double Contrast = 0.0;
};

struct ColorCorrection {
    // [row = luminance level][column = hue point]
    double SatFactors[kSatRows][kSatColumns];
    // 0 = red, 1 = green, 2 = blue
    ChannelCurve Curves[3];
};

// All 42 factors 1.0 (the sixth row included) and every curve at its defaults: the identity.
void ResetColorCorrection(ColorCorrection& params);
// A correction that alters nothing, as the program starts with.
ColorCorrection NeutralColorCorrection();
