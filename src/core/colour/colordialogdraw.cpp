#include "core/colour/colordialogdraw.h"

#include "core/colour/colorengine.h"
#include "core/text/texthelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

// Band the graph's y values are held to before rounding: far outside the 300 x 200 graph, so
// no visible pixel changes, but any factor (1e300, infinities, not-a-number) gives an integer.
constexpr double kGraphYLow = -1000.0;
constexpr double kGraphYHigh = 1200.0;

QImage NewBitmap(int width, int height)
{
    return QImage(width, height, QImage::Format_BGR888);
}

Pixel24* Row(QImage& image, int y)
{
    return reinterpret_cast<Pixel24*>(image.scanLine(y));
}

Pixel24 Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Pixel24 p;
    MakePixel(r, g, b, p);
    return p;
}

void PutPixel(QImage& image, int x, int y, const Pixel24& color)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        Row(image, y)[x] = color;
}

void Fill(QImage& image, const Pixel24& color)
{
    for (int y = 0; y < image.height(); ++y)
        std::fill_n(Row(image, y), image.width(), color);
}

// One step of a polyline whose points lie one column apart: from (X - 1, YFrom) towards
// (X, YTo), the end point left to the next step, as a line-to does. A steep step is a vertical
// run that changes to column X half-way; only the rows inside the picture are visited.
void DrawGraphStep(QImage& image, int x, int yFrom, int yTo, const Pixel24& color)
{
    const int dy = yTo - yFrom;
    const int n = std::max(1, std::abs(dy));
    const int sign = dy < 0 ? -1 : 1;
    int first = 0;
    int last = n - 1;
    const int bottom = image.height() - 1;
    if (dy != 0) {
        // Rows yFrom + sign * s with s in first..last stay within 0..bottom.
        first = std::max(first, sign > 0 ? -yFrom : yFrom - bottom);
        last = std::min(last, sign > 0 ? bottom - yFrom : yFrom);
    }
    for (int s = first; s <= last; ++s)
        PutPixel(image, 2 * s >= n ? x : x - 1, yFrom + sign * s, color);
}

// The pixels of the wheel around (Cx, Cy) within its bounding square, coloured by ColourAt(point).
template <typename ColorAt> void DrawWheel(QImage& image, int cx, int cy, ColorAt colorAt)
{
    const int reach = int(kWheelRadius);
    for (int y = cy - reach; y <= cy + reach; ++y) {
        for (int x = cx - reach; x <= cx + reach; ++x) {
            const WheelPoint p = WheelPolar(x, y, cx, cy);
            if (p.r < kWheelRadius)
                PutPixel(image, x, y, colorAt(p));
        }
    }
}

// Hue of a wheel point: red at the top, matching the phases the cast is derived with.
double WheelHue(const WheelPoint& p)
{
    return p.theta / (2.0 * kPi) + 0.25;
}

std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

WheelPoint WheelPolar(double x, double y, double cx, double cy)
{
    const double dx = x - cx;
    const double dy = y - cy;
    WheelPoint p;
    p.r = std::sqrt(dx * dx + dy * dy);
    p.theta = std::atan2(dy, dx);
    if (p.theta < 0.0)
        p.theta += 2.0 * kPi;
    return p;
}

bool InsideWheel(double x, double y, double cx, double cy)
{
    return WheelPolar(x, y, cx, cy).r < kWheelRadius;
}

void InvertMarkers(MarkerPos& white, MarkerPos& black)
{
    white = { Wrap32(480 - std::int64_t(white.Left)), Wrap32(180 - std::int64_t(white.Top)) };
    black = { Wrap32(160 - std::int64_t(black.Left)), Wrap32(180 - std::int64_t(black.Top)) };
}

QImage SatMapImage()
{
    QImage image = NewBitmap(kSatMapWidth, kSatMapHeight);
    for (int y = 0; y < kSatMapHeight; ++y) {
        Pixel24* row = Row(image, y);
        for (int x = 0; x < kSatMapWidth; ++x)
            HslToRgb(Hsl { x / 300.0, 0.5, 1.0 - y / 200.0 }, row[x]);
    }
    return image;
}

int SaturationGraphY(double factor, int baseline)
{
    double lift = (factor - 1.0) * 200.0 / 5.0;
    // baseline - lift held to kGraphYLow..kGraphYHigh; not-a-number goes to the bottom.
    const double lowest = baseline - kGraphYHigh;
    const double highest = baseline - kGraphYLow;
    if (!(lift >= lowest))
        lift = lowest;
    else if (lift > highest)
        lift = highest;
    return baseline - int(std::nearbyint(lift));
}

QImage SaturationGraphImage(const QImage& satMap, const ColorCorrection& params)
{
    QImage graph;
    ApplyColorCorrection(satMap, graph, params);
    if (graph.isNull() || graph.format() != QImage::Format_BGR888) {
        // Only a map that is no 24-bit picture gets here: the lines on black, at the graph's size.
        graph = NewBitmap(kSatMapWidth, kSatMapHeight);
        Fill(graph, Rgb(0, 0, 0));
    }
    const Pixel24 grey = Rgb(128, 128, 128);
    const Pixel24 white = Rgb(255, 255, 255);
    for (int i = 1; i <= 3; ++i) {
        const int baseline = 200 - 50 * i;
        if (baseline < graph.height())
            std::fill_n(Row(graph, baseline), std::min(graph.width(), 300), grey);
        const double luminance = i / 4.0;
        int previous = SaturationGraphY(LookupSatFactor(params, luminance, 0.0), baseline);
        for (int x = 1; x <= 300; ++x) {
            const int y = SaturationGraphY(LookupSatFactor(params, luminance, x / 300.0), baseline);
            DrawGraphStep(graph, x, previous, y, white);
            previous = y;
        }
    }
    return graph;
}

QImage DrawCastWheels(const QColor& buttonFace)
{
    QImage image = NewBitmap(kCastWheelsWidth, kCastWheelsHeight);
    Fill(image,
        Rgb(std::uint8_t(buttonFace.red()), std::uint8_t(buttonFace.green()),
            std::uint8_t(buttonFace.blue())));
    DrawWheel(image, kWhiteWheelX, kWhiteWheelY, [](const WheelPoint& p) {
        Pixel24 color;
        const double s = p.r / 100.0;
        HslToRgb(Hsl { WheelHue(p), s, 1.0 - 0.4 * s }, color);
        return color;
    });
    DrawWheel(image, kBlackWheelX, kBlackWheelY, [](const WheelPoint& p) {
        Pixel24 color;
        const double s = p.r / 150.0;
        HslToRgb(Hsl { WheelHue(p), s, 0.4 * s + 0.1 }, color);
        return color;
    });
    PutPixel(image, kWhiteWheelX, kWhiteWheelY, Rgb(0, 0, 0));
    PutPixel(image, kBlackWheelX, kBlackWheelY, Rgb(255, 255, 255));
    return image;
}

QImage CurveStripImage(const ColorCorrection& params)
{
    QImage strip = NewBitmap(kCurveStripWidth, kCurveStripHeight);
    const Pixel24 dots[3] = { Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255) };
    Pixel24 columns[kCurveStripWidth];
    int dotRow[kCurveStripWidth];
    for (int i = 0; i < kCurveStripWidth; ++i) {
        const double x = i / 300.0;
        std::uint8_t level[3];
        for (int k = 0; k < 3; ++k)
            level[k] = ClampToByte(EvaluateCurve(params.Curves[k], x) * 255.0);
        columns[i] = Rgb(level[0], level[1], level[2]);
        const int h = std::min<int>(ClampToByte(level[i % 3] / 255.0 * 128.0), 127);
        dotRow[i] = 127 - h;
    }
    // Every row shows the same colours; the dots go on top.
    for (int y = 0; y < kCurveStripHeight; ++y)
        std::copy_n(columns, kCurveStripWidth, Row(strip, y));
    for (int i = 0; i < kCurveStripWidth; ++i)
        Row(strip, dotRow[i])[i] = dots[i % 3];
    return strip;
}

CastLabels CurveLabelTexts(const ColorCorrection& params)
{
    const ChannelCurve* c = params.Curves;
    const auto triple = [](std::int32_t r, std::int32_t g, std::int32_t b) {
        return QString::number(r) + u',' + QString::number(g) + u',' + QString::number(b) + u')';
    };
    const auto gamma = [](const char* name, const ChannelCurve& curve) {
        return QString::fromLatin1(name) + FloatToFixed(curve.Gamma + 1.0, 4, 2) + u')';
    };
    const auto contrast = [](const char* name, const ChannelCurve& curve) {
        return QString::fromLatin1(name) + FloatToFixed(curve.Contrast, 4, 2) + u')';
    };
    CastLabels labels;
    labels.LCoffHigh
        = QString::fromUtf8("Weiß: (") + triple(c[0].WhitePoint, c[1].WhitePoint, c[2].WhitePoint);
    labels.LCoffLow
        = QStringLiteral("Schwarz: (") + triple(c[0].BlackPoint, c[1].BlackPoint, c[2].BlackPoint);
    labels.LBRgamma = gamma("Rot (", c[0]);
    labels.LBGgamma = gamma("Gruen (", c[1]);
    labels.LBBgamma = gamma("Blau (", c[2]);
    labels.LBRKontrast = contrast("Rot (", c[0]);
    labels.LBGKontrast = contrast("Gruen (", c[1]);
    labels.LBBKontrast = contrast("Blau (", c[2]);
    return labels;
}
