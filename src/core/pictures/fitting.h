#pragma once
// Picture proportions as one signed number, fitting a picture into a box, and scaling and
// converting pictures into 24-bit bitmaps (QImage::Format_BGR888).
// An oriented ratio describes a rectangle by one signed number: -(h/w) when it is wider than high
// (landscape), otherwise w/h; 0 when both sides are not positive. Sizes are in pixels.
#include <QImage>
#include <QRect>

double OrientedRatio(double height, double width);
// Width and height of the largest picture of oriented ratio Ratio that fits in the box.
double FitWidth(double boxHeight, double boxWidth, double ratio);
double FitHeight(double boxHeight, double boxWidth, double ratio);

// Fit modes of FitRect and ScalePicture.
enum : quint8 {
    kFitShrinkBox = 0, // the box shrinks to the fitted picture
    kFitWhite = 1, // fitted inside the box, the rest white
    kFitBlack = 2, // fitted inside the box, the rest black
    kFitStretch = 3, // stretched over the whole box, proportions not kept
};

// The fitted picture's rectangle, centred in the Width x Height box; mode 0 shrinks the box to
// it. False (nothing changed) when the box or the picture has a side below 1.
bool FitRect(QRect& rect, int& width, int& height, int picWidth, int picHeight, quint8 mode);
// Draws Source into a new 24-bit bitmap of the (fitted) box size and puts it into Dest; leaves
// Dest unchanged for a null Source or a degenerate box.
void ScalePicture(const QImage& source, QImage& dest, int width, int height, quint8 mode);
// Makes Bitmap a 24-bit copy of Picture (transparent parts white). True when a conversion was
// needed, false when Picture already was 24-bit (plain copy).
bool ToBitmap24(const QImage& picture, QImage& bitmap);
