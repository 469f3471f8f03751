#pragma once
// The pictures and texts of the colour dialog, as pure functions of the correction and the
// controls: the hue/lightness map under the saturation graph, the graph itself, the two colour
// wheels of the "Farbstich" sheet, the tone-curve strip and its labels, and the wheel geometry
// the markers are placed with.
//
// Units: pixels of the dialog's pictures, y growing downwards; angles in radians, 0 pointing
// right and pi/2 straight down. Every picture is 24-bit (QImage::Format_BGR888). Every
// float-to-integer conversion rounds half to even, as the colour engine does.
#include "core/colour/colorcorrection.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>

constexpr int kSatMapWidth = 300;
constexpr int kSatMapHeight = 200;
constexpr int kCastWheelsWidth = 463;
constexpr int kCastWheelsHeight = 421;
constexpr int kCurveStripWidth = 300;
constexpr int kCurveStripHeight = 128;

// The two colour wheels: white point (highlights) on the right, black point (shadows) on the
// left. A point is inside when its distance from the centre is strictly less than the radius.
constexpr int kWhiteWheelX = 245;
constexpr int kWhiteWheelY = 95;
constexpr int kBlackWheelX = 85;
constexpr int kBlackWheelY = 95;
constexpr double kWheelRadius = 75.0;

// Top-left corner of an 11 x 11 wheel marker; its centre is (Left + 5, Top + 5). Positions
// come from settings files unchecked, so any 32-bit value is possible.
struct MarkerPos {
    std::int32_t Left;
    std::int32_t Top;
    bool operator==(const MarkerPos&) const = default;
};
// Home positions: each marker centred on its wheel.
constexpr MarkerPos kWhiteMarkerHome { 240, 90 };
constexpr MarkerPos kBlackMarkerHome { 80, 90 };

struct WheelPoint {
    double r; // distance from the centre
    double theta; // 0 <= theta < 2 pi, pi/2 = straight down
};
// Polar coordinates of (X, Y) around (Cx, Cy).
WheelPoint WheelPolar(double x, double y, double cx, double cy);
bool InsideWheel(double x, double y, double cx, double cy);

// The point reflection of each marker through its wheel's centre (opposite hue, same distance).
// A result outside 32 bits wraps around, so inverting twice always gives the markers back; such
// a marker lies far outside its wheel either way.
void InvertMarkers(MarkerPos& white, MarkerPos& black);

// The hue/lightness map under the saturation graph, 300 x 200: hue x/300 across, saturation
// 0.5, lightness from 1 at the top to 0 at the bottom.
QImage SatMapImage();

// y of the saturation graph of baseline Baseline (150, 100 or 50) for a factor: one unit of
// factor is 40 pixels upwards, a factor of 1 lies on the baseline. Absurd factors (from files)
// land far outside the picture, never beyond -1000..1200.
int SaturationGraphY(double factor, int baseline);

// SatMap corrected by Params, with the grey baselines at luminance 0.25, 0.5, 0.75 and the white
// factor lines along the hue axis over them.
QImage SaturationGraphImage(const QImage& satMap, const ColorCorrection& params);

// The background of the "Farbstich" sheet, 463 x 421 in ButtonFace, with the white-point wheel
// (light, lightness 1 down to 0.7 at the rim), the black-point wheel (dark, 0.1 up to 0.3) and
// their centre dots (black on the white wheel, white on the black wheel). Red is at the top of
// both wheels, green 30 degrees below the right-hand horizontal, blue below the left.
QImage DrawCastWheels(const QColor& buttonFace);

// 300 x 128: column i shows the colour the three curves give grey level i/300, with one dot per
// column marking the curve of channel i mod 3 (red, green, blue) at its height.
QImage CurveStripImage(const ColorCorrection& params);

// The texts of the labels of the "Farbstich" sheet, named as the labels are.
struct CastLabels {
    QString LCoffHigh; // "Weiß: (255,255,255)"
    QString LCoffLow; // "Schwarz: (0,0,0)"
    QString LBRgamma; // "Rot (1.00)": gamma + 1
    QString LBGgamma;
    QString LBBgamma;
    QString LBRKontrast; // "Rot (0.00)": contrast
    QString LBGKontrast;
    QString LBBKontrast;
    bool operator==(const CastLabels&) const = default;
};
CastLabels CurveLabelTexts(const ColorCorrection& params);
