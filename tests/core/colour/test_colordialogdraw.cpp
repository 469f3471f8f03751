// The colour dialog's pictures: chosen pixels against the engine's own color functions.
#include "core/colour/colordialogdraw.h"
#include "core/colour/colorengine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace
{

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Rgb;
// without it a failed comparison would print raw bytes.
void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

// The row is read as packed Pixel24 without a check, so the picture must be 24-bit and the point
// inside it.
Rgb PixelAt(const QImage& image, int x, int y)
{
    const auto* row = reinterpret_cast<const Pixel24*>(image.constScanLine(y));
    return { row[x].Red, row[x].Green, row[x].Blue };
}

// Expected colours go through the engine's own conversion, so they are rounded as the drawn ones
// are. Hue counts in turns: 0.25 is a quarter of the circle.
Rgb FromHsl(double h, double s, double l)
{
    Pixel24 p;
    HslToRgb(Hsl { h, s, l }, p);
    return { p.Red, p.Green, p.Blue };
}

ColorCorrection Defaults()
{
    ColorCorrection params;
    ResetColorCorrection(params);
    return params;
}

constexpr double kPi = std::numbers::pi;

} // namespace

TEST(ColorDialogDraw, WheelGeometry)
{
    // The wheel is centred on (245, 95). As y grows downwards, theta runs clockwise on screen:
    // below the centre is pi / 2, above it 3 pi / 2 and not -pi / 2. The two diagonal points
    // straddle the rim at 75: sqrt(5618) = 74.95 is inside, sqrt(5725) = 75.66 outside.
    const struct {
        double x, y, r, theta;
        bool inside;
    } cases[] = {
        { 295, 95, 50, 0, true },
        { 245, 145, 50, kPi / 2, true },
        { 195, 95, 50, kPi, true },
        { 245, 45, 50, 3 * kPi / 2, true },
        { 319, 95, 74, 0, true },
        { 320, 95, 75, 0, false }, // on the rim is outside
        { 245 + 53, 95 + 53, std::sqrt(2.0 * 53 * 53), kPi / 4, true },
        { 245 + 53, 95 + 54, std::sqrt(53.0 * 53 + 54 * 54), std::atan2(54.0, 53.0), false },
        { 245, 95, 0, 0, true },
    };
    for (const auto& c : cases) {
        const WheelPoint p = WheelPolar(c.x, c.y, kWhiteWheelX, kWhiteWheelY);
        EXPECT_DOUBLE_EQ(p.r, c.r) << c.x << ',' << c.y;
        EXPECT_DOUBLE_EQ(p.theta, c.theta) << c.x << ',' << c.y;
        EXPECT_EQ(InsideWheel(c.x, c.y, kWhiteWheelX, kWhiteWheelY), c.inside);
    }
    // Far away, in 64-bit range: no overflow, plainly outside.
    EXPECT_FALSE(InsideWheel(double(INT_MAX) + 5, double(INT_MIN) + 5, 245, 95));
}

TEST(ColorDialogDraw, InvertMarkersReflectsThroughTheCentres)
{
    // Reflecting takes x to 480 - x for white and 160 - x for black, and y to 180 - y for both, so
    // (245, 36) becomes (235, 144). In the last case 180 - INT_MIN does not fit an int and is
    // expected to wrap to INT_MIN + 180.
    const struct {
        MarkerPos white, black, whiteAfter, blackAfter;
    } cases[] = {
        { kWhiteMarkerHome, kBlackMarkerHome, kWhiteMarkerHome, kBlackMarkerHome },
        { { 245, 36 }, { 109, 26 }, { 235, 144 }, { 51, 154 } },
        { { INT_MAX, INT_MIN }, { INT_MIN, 0 }, { 480 - INT_MAX, INT_MIN + 180 },
            { INT_MIN + 160, 180 } },
    };
    for (const auto& c : cases) {
        MarkerPos white = c.white;
        MarkerPos black = c.black;
        InvertMarkers(white, black);
        EXPECT_EQ(white, c.whiteAfter);
        EXPECT_EQ(black, c.blackAfter);
        InvertMarkers(white, black);
        EXPECT_EQ(white, c.white);
        EXPECT_EQ(black, c.black);
    }
}

TEST(ColorDialogDraw, CastWheelsPixels)
{
    const QImage wheels = DrawCastWheels(QColor(212, 208, 200));
    ASSERT_EQ(wheels.size(), QSize(463, 421));
    ASSERT_EQ(wheels.format(), QImage::Format_BGR888);
    const Rgb face { 212, 208, 200 };
    // For example (295, 95) is 50 right of the white centre, so theta = 0, H = 0.25, S = 0.5 and L
    // = 0.8; (145, 95) is 60 right of the black centre, so S = 0.4 and L = 0.26. Of the face
    // points, (245, 20) lies exactly on the rim and (165, 95) between the wheels, 80 from either
    // centre.
    const struct {
        int x, y;
        Rgb expected;
    } cases[] = {
        // White wheel: H = theta / 2 pi + 0.25, S = r / 100, L = 1 - 0.4 S.
        { 295, 95, FromHsl(0.25, 0.5, 0.8) },
        { 245, 145, FromHsl(0.5, 0.5, 0.8) },
        { 195, 95, FromHsl(0.75, 0.5, 0.8) },
        { 245, 21, FromHsl(1.0, 0.74, 1 - 0.4 * 0.74) }, // red at the top, near the rim
        // Black wheel: S = r / 150, L = 0.4 S + 0.1.
        { 145, 95, FromHsl(0.25, 0.4, 0.4 * 0.4 + 0.1) },
        { 85, 155, FromHsl(0.5, 0.4, 0.4 * 0.4 + 0.1) },
        { 85, 35, FromHsl(1.0, 0.4, 0.4 * 0.4 + 0.1) },
        // Centre dots.
        { 245, 95, { 0, 0, 0 } },
        { 85, 95, { 255, 255, 255 } },
        // Outside the wheels: the button face.
        { 245, 20, face },
        { 320, 95, face },
        { 165, 95, face },
        { 0, 0, face },
        { 462, 420, face },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelAt(wheels, c.x, c.y), c.expected) << c.x << ',' << c.y;
    // The top of the white wheel is light red.
    const Rgb top = PixelAt(wheels, 245, 25);
    // These two checks do without FromHsl, so they do not depend on the conversion that supplies
    // the expected colours above.
    EXPECT_GT(top.r, top.g);
    EXPECT_EQ(top.g, top.b);
}

TEST(ColorDialogDraw, SatMapIsHueAcrossAndLightnessDown)
{
    const QImage map = SatMapImage();
    ASSERT_EQ(map.size(), QSize(300, 200));
    // The top row is white at lightness 1, while the bottom one stops at 1 - 199 / 200 = 0.005,
    // just short of black.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 0, 100 }, { 100, 50 }, { 299, 199 } })
        EXPECT_EQ(PixelAt(map, x, y), FromHsl(x / 300.0, 0.5, 1 - y / 200.0)) << x << ',' << y;
    EXPECT_EQ(PixelAt(map, 150, 0), (Rgb { 255, 255, 255 }));
}

TEST(ColorDialogDraw, CurveStripColumnsAndDots)
{
    ColorCorrection params = Defaults();
    params.Curves[0] = { 20, 240, 0.4, 0.0 };
    params.Curves[1] = { -30, 300, 0.0, 0.7 };
    params.Curves[2] = { 0, 255, -0.6, -0.3 };
    const QImage strip = CurveStripImage(params);
    ASSERT_EQ(strip.size(), QSize(300, 128));
    const Rgb dots[3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    for (int i : { 0, 1, 2, 77, 150, 151, 152, 298, 299 }) {
        SCOPED_TRACE(i);
        int level[3];
        for (int k = 0; k < 3; ++k)
            level[k] = ClampToByte(EvaluateCurve(params.Curves[k], i / 300.0) * 255);
        // A level of 255 scales to 128, which would put the dot at row -1, so the height is capped
        // at 127.
        const int h = std::min<int>(ClampToByte(level[i % 3] / 255.0 * 128), 127);
        for (int y = 0; y < 128; ++y) {
            const Rgb expected = y == 127 - h ? dots[i % 3] : Rgb { level[0], level[1], level[2] };
            ASSERT_EQ(PixelAt(strip, i, y), expected) << "y " << y;
        }
    }
    // Defaults: column 0 is black with its red dot at the bottom; column 299 has the blue dot
    // at the top.
    const QImage plain = CurveStripImage(Defaults());
    EXPECT_EQ(PixelAt(plain, 0, 127), (Rgb { 255, 0, 0 }));
    EXPECT_EQ(PixelAt(plain, 0, 0), (Rgb { 0, 0, 0 }));
    EXPECT_EQ(PixelAt(plain, 299, 0), (Rgb { 0, 0, 255 }));
    // Column 299 is evaluated at 299 / 300, so its level is 254 and not 255. The dot's height, 254
    // / 255 * 128 = 127.5, still reaches the top row, and the grey starts right below it.
    EXPECT_EQ(PixelAt(plain, 299, 1), (Rgb { 254, 254, 254 }));
}

TEST(ColorDialogDraw, SaturationGraphYHoldsAbsurdFactors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A factor of 1 sits on the baseline and each unit moves the point 40 rows: 1.5 over 150 gives
    // 150 - 0.5 * 40 = 130. Results are held between -1000 and 1200, and NaN goes to 1200. The
    // limit has to act before the conversion to int, which C++ leaves undefined for values out of
    // range.
    const struct {
        double factor;
        int baseline, y;
    } cases[] = {
        { 1.0, 150, 150 },
        { 1.5, 150, 130 },
        { 0.0, 100, 140 },
        { 2.0, 50, 10 },
        { -5, 100, 340 },
        { 1e300, 150, -1000 },
        { -1e300, 150, 1200 },
        { inf, 50, -1000 },
        { -inf, 50, 1200 },
        { nan, 100, 1200 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaturationGraphY(c.factor, c.baseline), c.y) << c.factor;
}

TEST(ColorDialogDraw, ResetTableGivesThreeStraightLines)
{
    const QImage map = SatMapImage();
    const QImage graph = SaturationGraphImage(map, Defaults());
    ASSERT_EQ(graph.size(), QSize(300, 200));
    for (int x = 0; x < 300; ++x) {
        for (int y = 0; y < 200; ++y) {
            const bool line = y == 150 || y == 100 || y == 50;
            const Rgb expected = line ? Rgb { 255, 255, 255 } : PixelAt(map, x, y);
            ASSERT_EQ(PixelAt(graph, x, y), expected) << x << ',' << y;
        }
    }
}

TEST(ColorDialogDraw, GraphLinesFollowTheTable)
{
    const QImage map = SatMapImage();
    ColorCorrection params = Defaults();
    // Row 1 is luminance 0.25, the lowest line; column 1's grid point is at x = 40.
    params.SatFactors[1][1] = 1.5;
    QImage graph = SaturationGraphImage(map, params);
    EXPECT_EQ(PixelAt(graph, 40, 130), (Rgb { 255, 255, 255 }));
    EXPECT_EQ(PixelAt(graph, 40, 150), (Rgb { 128, 128, 128 })); // the baseline shows there
    EXPECT_EQ(PixelAt(graph, 200, 150), (Rgb { 255, 255, 255 }));
    // The lines have no gaps: every column between the grid points has a white pixel.
    for (int x = 0; x < 300; ++x) {
        bool white = false;
        // The search starts below the middle line, which lies on row 100 and would otherwise pass
        // for the lowest one.
        for (int y = 101; y < 200; ++y)
            white = white || PixelAt(graph, x, y) == Rgb { 255, 255, 255 };
        EXPECT_TRUE(white) << x;
    }

    // Factors from a file far beyond the picture: drawn without fault, off the top and bottom.
    params.SatFactors[1][1] = 1e300;
    params.SatFactors[2][3] = -1e300;
    params.SatFactors[3][5] = std::numeric_limits<double>::quiet_NaN();
    graph = SaturationGraphImage(map, params);
    EXPECT_EQ(PixelAt(graph, 40, 150), (Rgb { 128, 128, 128 }));
    // The line leaves the top between the grid points of columns 0 and 2 and comes back at
    // the grid point of column 2 (x = 90) in one steep run.
    bool steepRun = false;
    for (int x = 80; x <= 100; ++x)
        steepRun = steepRun || PixelAt(graph, x, 0) == Rgb { 255, 255, 255 };
    EXPECT_TRUE(steepRun);
    // Row 1 still has factor 1 from column 2 onwards, so here its line is back on the baseline.
    EXPECT_EQ(PixelAt(graph, 250, 150), (Rgb { 255, 255, 255 }));
}

TEST(ColorDialogDraw, CurveLabelTexts)
{
    EXPECT_EQ(CurveLabelTexts(Defaults()),
        (CastLabels { QString::fromUtf8("Weiß: (255,255,255)"), "Schwarz: (0,0,0)", "Rot (1.00)",
            "Gruen (1.00)", "Blau (1.00)", "Rot (0.00)", "Gruen (0.00)", "Blau (0.00)" }));
    ColorCorrection params = Defaults();
    // Gamma is shown with 1 added and contrast as stored: -0.3 reads 0.70, while 0.25 stays 0.25.
    params.Curves[0] = { -32, 228, -0.3, 0.25 };
    params.Curves[1] = { 3, 266, 0.2, -1.0 };
    params.Curves[2] = { 29, 342, 1.0, -0.5 };
    EXPECT_EQ(CurveLabelTexts(params),
        (CastLabels { QString::fromUtf8("Weiß: (228,266,342)"), "Schwarz: (-32,3,29)", "Rot (0.70)",
            "Gruen (1.20)", "Blau (2.00)", "Rot (0.25)", "Gruen (-1.00)", "Blau (-0.50)" }));
}
