// The colour engine's arithmetic: rounding, tone curves, factor lookup, saturation step and the
// HSL conversions, against worked values.
#include "core/colour/colorengine.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{

ChannelCurve Curve(int black, int white, double gamma, double contrast)
{
    // The braces fill the fields by position, so this order has to stay that of ChannelCurve's
    // fields.
    return ChannelCurve { black, white, gamma, contrast };
}

Pixel24 Rgb(int r, int g, int b)
{
    Pixel24 p;
    // The casts keep the low eight bits, so the arguments must lie in 0 to 255; 256 would turn
    // into 0.
    MakePixel(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), p);
    return p;
}

void ExpectRgb(const Pixel24& p, int r, int g, int b)
{
    EXPECT_EQ(p.Red, r);
    EXPECT_EQ(p.Green, g);
    EXPECT_EQ(p.Blue, b);
}

ColorCorrection Defaults()
{
    ColorCorrection params;
    ResetColorCorrection(params);
    return params;
}

} // namespace

TEST(ColorEngine, ClampToByteRoundsHalfToEvenThenClamps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double in;
        int out;
    } cases[] = { { 2.5, 2 }, { 3.5, 4 }, { 0.5, 0 }, { 1.5, 2 }, { 2.4999, 2 }, { 2.5001, 3 },
        { 254.5, 254 }, { 255.4, 255 }, { 1e300, 255 }, { -0.4, 0 }, { -0.5, 0 }, { -7, 0 },
        { nan, 0 }, { 124.2, 124 } };
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The value 1e300 fits no integer
    // type, so the limit has to apply before the conversion, and NaN has to be caught and give 0.
    for (const auto& c : cases)
        EXPECT_EQ(ClampToByte(c.in), c.out) << c.in;
}

TEST(ColorEngine, SmoothstepClampsItsInput)
{
    EXPECT_EQ(Smoothstep(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(Smoothstep(-0.5), 0.0);
    EXPECT_EQ(Smoothstep(1.5), 1.0);
    EXPECT_EQ(Smoothstep(0.5), 0.5);
    // From x * x * (3 - 2 * x): 0.04 * 2.6 = 0.104. The saturation lookup uses the same weight.
    EXPECT_DOUBLE_EQ(Smoothstep(0.2), 0.104);
}

TEST(ColorEngine, EvaluateCurveMatchesWorkedValues)
{
    // With black point 50 the line is (305 * x - 50) / 255: x = 0.5 gives 0.4020, and x = 0 falls
    // below 0 and is cut. White point 305 gives 205 * x / 255, so the top reaches just 0.8039.
    // Contrast 1 matches Smoothstep, with 0.15625 at x = 0.25, and contrast -1 deviates as far to
    // the other side. Gamma -1 mirrors gamma 1: 1 - 0.7286 = 0.2714.
    const struct {
        ChannelCurve curve;
        double out[5];
    } cases[] = {
        { Curve(0, 255, 0, 0), { 0, 0.25, 0.5, 0.75, 1 } },
        { Curve(0, 255, 1, 0), { 0, 0.4688, 0.7286, 0.9018, 1 } },
        { Curve(0, 255, -1, 0), { 0, 0.0982, 0.2714, 0.5312, 1 } },
        { Curve(0, 255, 0, 1), { 0, 0.1562, 0.5, 0.8438, 1 } },
        { Curve(0, 255, 0, -1), { 0, 0.3438, 0.5, 0.6562, 1 } },
        { Curve(50, 255, 0, 0), { 0, 0.1029, 0.4020, 0.7010, 1 } },
        { Curve(-50, 255, 0, 0), { 0.1961, 0.3971, 0.5980, 0.7990, 1 } },
        { Curve(0, 305, 0, 0), { 0, 0.2010, 0.4020, 0.6029, 0.8039 } },
        { Curve(0, 205, 0, 0), { 0, 0.2990, 0.5980, 0.8971, 1 } },
    };
    // The expected values have four decimals, so they may be off by 0.00005; the tolerance is just
    // above that.
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(EvaluateCurve(c.curve, i * 0.25), c.out[i], 0.00006)
                << "B " << c.curve.BlackPoint << " W " << c.curve.WhitePoint << " g "
                << c.curve.Gamma << " k " << c.curve.Contrast << " x " << i * 0.25;
}

TEST(ColorEngine, EvaluateCurveWithCollapsedRangeIsZero)
{
    // A white point at or below the black point leaves no range to map, so the result is 0
    // whatever gamma and contrast say.
    for (double x : { 0.0, 0.5, 1.0 }) {
        EXPECT_EQ(EvaluateCurve(Curve(100, 100, 0, 0), x), 0.0);
        EXPECT_EQ(EvaluateCurve(Curve(120, 100, 0.5, 1), x), 0.0);
        // Extreme values from a file must neither overflow nor trap.
        EXPECT_EQ(EvaluateCurve(Curve(2147483647, -2147483647 - 1, 0, 0), x), 0.0);
    }
    // The widest range in the right order. Its width does not fit in 32 bits either, yet the curve
    // must still count as valid and not as collapsed.
    EXPECT_EQ(EvaluateCurve(Curve(-2147483647 - 1, 2147483647, 0, 0), 0.5), 1.0);
}

TEST(ColorEngine, DefaultCurveTablesAreTheIdentity)
{
    // The engine samples at j / 256 and scales by 256; with the defaults that must give j back.
    const ChannelCurve linear;
    // The last sample is 255 / 256, not 1. Scaling by 255 would turn it into 254.004 and lose the
    // top value, so the two factors have to stay equal.
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(ClampToByte(EvaluateCurve(linear, j / 256.0) * 256), j);
}

TEST(ColorEngine, LookupSatFactorInterpolatesFromTheRedGridPoint)
{
    ColorCorrection params = Defaults();
    // Every row gets the same pair, so the lightness of 0.3 used below cannot influence the
    // result.
    for (auto& row : params.SatFactors) {
        row[0] = 0.0;
        row[1] = 1.0;
    }
    // Pure red lies 12 degrees past the red grid point: weights 0.896 and 0.104.
    EXPECT_NEAR(LookupSatFactor(params, 0.3, 0.0), 0.104, 1e-12);
    // At a grid point the table value comes through unchanged.
    params.SatFactors[2][3] = 1.7;
    // A hue h lies at column h * 6 + 0.2, which is 3 here, and lightness 0.5 lies at row 0.5 * 4 =
    // 2.
    EXPECT_DOUBLE_EQ(LookupSatFactor(params, 0.5, (3 - 0.2) / 6), 1.7);
    // Hue 5.8/6 reads column 6 with full weight, just below 1.0 wraps to column 0.
    params.SatFactors[1][6] = 0.4;
    // Columns 0 and 6 normally hold the same factor for red. They differ here so that the step
    // from one to the other can be seen.
    params.SatFactors[1][0] = 0.9;
    EXPECT_DOUBLE_EQ(LookupSatFactor(params, 0.25, 5.8 / 6), 0.4);
    EXPECT_NEAR(LookupSatFactor(params, 0.25, 5.8 / 6 + 1e-9), 0.9, 1e-6);
}

TEST(ColorEngine, LookupSatFactorWrapsAndClampsItsInputs)
{
    ColorCorrection params = Defaults();
    // A single cell differs from 1, so a result of 2 can come from row 4, column 2 alone.
    // Lightness 5 is limited to 1, and whole turns of the hue drop out.
    params.SatFactors[4][2] = 2.0;
    const double green = (2 - 0.2) / 6;
    EXPECT_DOUBLE_EQ(LookupSatFactor(params, 1.0, green), 2.0);
    EXPECT_DOUBLE_EQ(LookupSatFactor(params, 5.0, green + 3), 2.0);
    EXPECT_DOUBLE_EQ(LookupSatFactor(params, 1.0, green - 2), 2.0);
    // Unusable input gives an answer rather than a hang.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isfinite(LookupSatFactor(params, nan, nan)));
    EXPECT_TRUE(std::isfinite(LookupSatFactor(params, inf, -inf)));
    // Subtracting 1 from 1e300 leaves it unchanged, so wrapping the hue by repeated subtraction
    // would never end.
    EXPECT_TRUE(std::isfinite(LookupSatFactor(params, 0.5, 1e300)));
}

TEST(ColorEngine, ScaleSaturationWorkedExamples)
{
    Pixel24 out;
    // Y is 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2, so the factor is capped at 130.8 / 75.8
    // = 1.726. Green becomes 124.2 - 1.726 * 24.2 = 82.4, and blue falls below 0 and is cut.
    ScaleSaturation(Rgb(200, 100, 50), out, 2.0); // capped at (255 - Y) / (200 - Y)
    ExpectRgb(out, 255, 82, 0);
    ScaleSaturation(Rgb(200, 100, 50), out, 0.0);
    ExpectRgb(out, 124, 124, 124);
    // Here Y is 140.75 and the cap about 1.93, so 1.5 applies in full: red is 140.75 - 1.5 * 40.75
    // = 79.6, rounded to 80.
    ScaleSaturation(Rgb(100, 150, 200), out, 1.5);
    ExpectRgb(out, 80, 155, 230);
    ScaleSaturation(Rgb(255, 0, 0), out, 2.0);
    ExpectRgb(out, 255, 0, 0);
    ScaleSaturation(Rgb(40, 255, 90), out, 2.0); // brightest channel at 255: no more saturation
    ExpectRgb(out, 40, 255, 90);
    // A factor from a file far outside 0..2 is limited by the same two bounds.
    ScaleSaturation(Rgb(200, 100, 50), out, -1e9);
    EXPECT_EQ(out.Red, 0);
    ScaleSaturation(Rgb(200, 100, 50), out, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(out.Red, 0);
}

TEST(ColorEngine, ScaleSaturationKeepsGreyGrey)
{
    // For grey the brightest channel equals Y, so the cap would divide by zero or by a tiny
    // rounding error. A factor of 1e6 would also magnify such an error until it showed.
    for (int v = 0; v < 256; ++v)
        for (double f : { -5.0, 0.0, 0.5, 1.0, 2.0, 1e6 }) {
            Pixel24 out;
            ScaleSaturation(Rgb(v, v, v), out, f);
            ExpectRgb(out, v, v, v);
        }
}

TEST(ColorEngine, RgbToHslKnownColors)
{
    const struct {
        // Red is in the high byte here, the reverse of what SplitColor takes.
        std::uint32_t color;
        double h, s, l;
    } cases[] = {
        { 0xFF0000, 0, 1, 0.5 },
        { 0x00FF00, 1.0 / 3, 1, 0.5 },
        { 0x0000FF, 2.0 / 3, 1, 0.5 },
        { 0xFF00FF, 5.0 / 6, 1, 0.5 },
        { 0x808080, 0, 0, 128.0 / 255 },
        { 0xFFFFFF, 0, 0, 1 },
        { 0x000000, 0, 0, 0 },
        { 0xFF8080, 0, 1, (255.0 + 128) / 510 },
        { 0xFFFF00, 1.0 / 6, 1, 0.5 },
        { 0xFF0001, 1 - 1.0 / 1530, 1, 0.5 },
    };
    // 0xFF0001 lies one step below red, at -1 / 1530 of a turn (6 sectors of 255 steps), and has
    // to wrap to just under 1. Greys have no hue and report 0 for both hue and saturation.
    for (const auto& c : cases) {
        Hsl hsl;
        RgbToHsl(c.color, hsl);
        EXPECT_NEAR(hsl.H, c.h, 1e-12) << std::hex << c.color;
        EXPECT_NEAR(hsl.S, c.s, 1e-12) << std::hex << c.color;
        EXPECT_NEAR(hsl.L, c.l, 1e-12) << std::hex << c.color;
        EXPECT_GE(hsl.H, 0.0);
        EXPECT_LT(hsl.H, 1.0);
    }
}

TEST(ColorEngine, HslRoundTripReproducesEveryColorOnAGrid)
{
    int failures = 0;
    // Steps of 5 meet both 0 and 255, which gives 52 values per channel and 140,608 colours.
    for (int r = 0; r < 256 + 4; r += 5)
        for (int g = 0; g < 256 + 4; g += 5)
            for (int b = 0; b < 256 + 4; b += 5) {
                const int rr = std::min(r, 255), gg = std::min(g, 255), bb = std::min(b, 255);
                Hsl hsl;
                RgbToHsl(std::uint32_t(rr << 16 | gg << 8 | bb), hsl);
                Pixel24 back;
                HslToRgb(hsl, back);
                if (back.Red != rr || back.Green != gg || back.Blue != bb) {
                    // The first four failures are printed in detail and the rest only counted, so
                    // a broken conversion does not flood the log.
                    if (++failures < 5)
                        ADD_FAILURE() << rr << "," << gg << "," << bb << " -> " << int(back.Red)
                                      << "," << int(back.Green) << "," << int(back.Blue);
                }
            }
    EXPECT_EQ(failures, 0);
}

TEST(ColorEngine, HslToRgbWrapsHueAndSurvivesBadInput)
{
    Pixel24 a, b;
    HslToRgb(Hsl { 0.25, 0.6, 0.4 }, a);
    // 2.25 and -1.75 are exact in binary and differ from 0.25 by whole turns, so the pixels must
    // match exactly.
    HslToRgb(Hsl { 2.25, 0.6, 0.4 }, b);
    ExpectRgb(b, a.Red, a.Green, a.Blue);
    HslToRgb(Hsl { -1.75, 0.6, 0.4 }, b);
    ExpectRgb(b, a.Red, a.Green, a.Blue);
    HslToRgb(Hsl { std::numeric_limits<double>::infinity(), 0.6, 0.4 }, b); // must return
    HslToRgb(Hsl { 0.0, 0.0, 0.5 }, b);
    ExpectRgb(b, 128, 128, 128); // 127.5 rounds to even
}

TEST(ColorEngine, SplitColorAndMakePixelStoreBlueGreenRed)
{
    Pixel24 p;
    SplitColor(0x00336699, p); // system colour value: red in the low byte
    ExpectRgb(p, 0x99, 0x66, 0x33);
    MakePixel(1, 2, 3, p);
    // Reads the pixel as raw memory, because the order of the bytes matters to code that treats
    // rows of pixels as a buffer; checking the named fields would not show it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 1);
}

TEST(ColorCorrection, ResetGivesTheIdentityRecord)
{
    ColorCorrection params;
    // Filled with a pattern first, so a field that the reset skipped would keep the pattern and
    // fail the checks.
    std::memset(static_cast<void*>(&params), 0x5a, sizeof params);
    ResetColorCorrection(params);
    for (const auto& row : params.SatFactors)
        for (double f : row)
            EXPECT_EQ(f, 1.0);
    for (const ChannelCurve& c : params.Curves) {
        EXPECT_EQ(c.BlackPoint, 0);
        EXPECT_EQ(c.WhitePoint, 255);
        EXPECT_EQ(c.Gamma, 0.0);
        EXPECT_EQ(c.Contrast, 0.0);
    }
    const ColorCorrection neutral = NeutralColorCorrection();
    // Comparing bytes ties the two ways of getting a neutral record together and covers fields
    // that the loops above do not name.
    EXPECT_EQ(std::memcmp(&params, &neutral, sizeof params), 0);
}
