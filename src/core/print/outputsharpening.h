#pragma once
// Output sharpening: ink spreads into the paper and softens a print, more on matte paper than on
// glossy, so the picture is sharpened for the size its pixels have on paper. An unsharp mask on
// the brightness only (colours get no fringes): each pixel moves away from the Gaussian blur of
// its surroundings by Amount times the difference, where that difference is more than
// kSharpenThreshold levels (smooth skies and skin keep their grain). The blur's radius is a
// length on paper (kSharpenSigmaMM), so it follows the print's resolution.
#include <QImage>

enum class Sharpening { Off, Low, Standard, High }; // "Aus", "Gering", "Normal", "Stark"
enum class PaperSurface { Glossy, Matte }; // "Glänzend", "Matt"

inline constexpr double kSharpenSigmaMM = 0.06; // the Gaussian's sigma on paper
inline constexpr int kSharpenThreshold = 2; // brightness levels left alone
// Amount for glossy paper by strength (Low, Standard, High); matte paper takes 1.5 times it.
inline constexpr double kSharpenAmount[] = { 0.35, 0.6, 0.9 };
inline constexpr double kMatteFactor = 1.5;

struct SharpenParameters {
    double SigmaPx = 0; // the Gaussian's sigma in the bitmap's own pixels
    double Amount = 0; // 0: nothing to do
};

// The parameters for a bitmap printed at PixelsPerInch (its pixels on paper, not the device's).
SharpenParameters SharpenFor(Sharpening strength, PaperSurface paper, double pixelsPerInch);

// Sharpens the 24-bit Bitmap in place; nothing happens for an amount of 0, a sigma below a
// quarter pixel, or a bitmap of another format. Values are clamped to 0..255.
void SharpenBitmap(QImage& bitmap, const SharpenParameters& parameters);
