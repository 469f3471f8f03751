// The gray wedge's place on the sheet and its bitmap: the rounding of every length, and the
// columns through the tone curves.
#include "core/colour/colorengine.h"
#include "core/colour/graywedge.h"
#include "core/print/printergeometry.h"
#include "core/print/recordingdevice.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace
{
ColorCorrection Identity()
{
    ColorCorrection c;
    ResetColorCorrection(c);
    return c;
}

PageGeometry GeometryOf(const RecordingDevice& device)
{
    PageGeometry g;
    EXPECT_TRUE(ReadPrinterGeometry(device, g));
    return g;
}

// The bitmap's column x as (red, green, blue).
std::array<int, 3> Column(const QImage& bitmap, int x)
{
    const QRgb p = bitmap.pixel(x, 0);
    return { qRed(p), qGreen(p), qBlue(p) };
}
} // namespace

TEST(GrayWedge, WorkedExampleOf203MillimetresAt300Dpi)
{
    RecordingDevice device;
    device.SetCap(DeviceCap::HorzSize, 203);
    const GrayWedgeGeometry w = ComputeGrayWedgeGeometry(GeometryOf(device), 300, 1);
    EXPECT_EQ(w.Width, 2393);
    EXPECT_EQ(w.Height, 106);
}

TEST(GrayWedge, DefaultCurvesGiveALinearGreyRampBetweenBlackEnds)
{
    // x / 9 x 255, rounded. An odd width has no level at an exact half, where the default curve's
    // arithmetic (not exactly the identity in doubles) may tip the rounding either way.
    const QImage bitmap = GrayWedgeBitmap(Identity(), 9, 3);
    ASSERT_EQ(bitmap.size(), QSize(9, 3));
    EXPECT_EQ(bitmap.format(), QImage::Format_BGR888);
    const int grey[9] = { 0, 28, 57, 85, 113, 142, 170, 198, 0 };
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(bitmap.pixel(x, y), qRgb(grey[x], grey[x], grey[x])) << x << "," << y;
}

TEST(GrayWedge, ColumnsFollowTheToneCurves)
{
    struct Case {
        const char* name;
        std::function<void(ColorCorrection&)> set;
    };
    const Case cases[] = {
        { "default", [](ColorCorrection&) {} },
        { "lowered white point",
            [](ColorCorrection& c) {
                for (ChannelCurve& k : c.Curves)
                    k.WhitePoint = 200;
            } },
        { "warm cast with gamma and contrast",
            [](ColorCorrection& c) {
                c.Curves[0] = { -10, 230, 0.3, 0.5 };
                c.Curves[2] = { 20, 255, -0.2, -0.4 };
            } },
    };
    const int width = 301, height = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorCorrection correction = Identity();
        c.set(correction);
        const QImage bitmap = GrayWedgeBitmap(correction, width, height);
        ASSERT_EQ(bitmap.size(), QSize(width, height));
        EXPECT_EQ(Column(bitmap, 0), (std::array<int, 3> { 0, 0, 0 }));
        EXPECT_EQ(Column(bitmap, width - 1), (std::array<int, 3> { 0, 0, 0 }));
        for (int x = 1; x < width - 1; ++x) {
            std::array<int, 3> expected;
            for (int k = 0; k < 3; ++k)
                expected[std::size_t(k)]
                    = ClampToByte(EvaluateCurve(correction.Curves[k], double(x) / width) * 255);
            ASSERT_EQ(Column(bitmap, x), expected) << "column " << x;
        }
        for (int y = 1; y < height; ++y)
            ASSERT_EQ(bitmap.copy(0, y, width, 1), bitmap.copy(0, 0, width, 1)) << "row " << y;
    }
}

TEST(GrayWedge, LoweredWhitePointReachesWhiteEarlier)
{
    auto firstWhite = [](const ColorCorrection& c) {
        const QImage bitmap = GrayWedgeBitmap(c, 200, 1);
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, 0) == qRgb(255, 255, 255))
                return x;
        return -1;
    };
    EXPECT_EQ(firstWhite(Identity()), -1); // the last level is 198/200, short of white
    ColorCorrection lowered = Identity();
    for (ChannelCurve& k : lowered.Curves)
        k.WhitePoint = 200; // white at 255/310 of the input
    const int x = firstWhite(lowered);
    EXPECT_GE(x, 160);
    EXPECT_LE(x, 166);
}
