#pragma once
// The arithmetic of the "Farbtest" window: stepping through the catalogue, the scale between
// the fitted and the full picture, the selection frame, the full-resolution crop under a click
// and where a probed colour lies on the colour dialog's saturation graph. Pixels of the panels
// (290 x 320) and of the pictures; rounding half to even.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

// The panels "Original" and "Korrigiert".
constexpr int kTestPanelWidth = 290;
constexpr int kTestPanelHeight = 320;

// Full fitted into the panel, proportions kept and the panel shrunk to the picture, as
// ScalePicture's mode 0 does it. A large photo is first reduced by averaging whole blocks of
// pixels to at least twice the fitted size, so that fitting neither copies nor converts the
// whole photo (72 MB for 24 megapixels). Null for a null Full.
QImage FitTestPicture(const QImage& full);

// The catalogue index after an arrow: one on (Next) or back, kept within 0 .. Count - 1. From
// -1 (nothing shown yet) either arrow gives the first picture.
int StepTestIndex(int index, bool next, int count);

// "urlaub.jpg (3)" for the third entry (Index 2): the file name without its folder.
QString TestPictureLabel(const QString& path, int index);

// Width of the fitted picture / width of the full picture; 1.0 when either is not positive.
double DisplayRatio(int fitWidth, int fullWidth);

// The selection frame in panel pixels: the part of the fitted picture that a click shows at
// full resolution, that is the panel's size in picture pixels scaled by Ratio.
QSize SelectionSize(double displayRatio);

// The panel-sized part of Full whose top-left corner lies under panel point At, one picture
// pixel per panel pixel, 24-bit; where it reaches beyond the picture it is black. A Ratio that
// is not positive counts as 1.
QImage TestCrop(const QImage& full, QPoint at, double displayRatio);

// True when At lies on a pixel of Picture.
bool ProbeInside(const QImage& picture, QPoint at);

// Where a colour (0x00RRGGBB) lies on the 300 x 200 saturation graph: hue across, lightness
// down. None when that point falls outside the graph (pure red at hue 1.0 rounds to x 300).
std::optional<QPoint> GraphMarkerFor(quint32 rgb);
