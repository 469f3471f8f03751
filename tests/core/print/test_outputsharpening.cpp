// Output sharpening: what it does to flat areas, edges and fine grain, and how its strength
// follows the paper and the resolution.
#include "core/print/outputsharpening.h"
#include "support/testpictures.h"

#include <gtest/gtest.h>

namespace
{

// A grey step: Dark on the left half, Light on the right.
QImage Step(int width, int height, int dark, int light)
{
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < width; ++x)
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = uchar(x < width / 2 ? dark : light);
    }
    return img;
}

int Level(const QImage& img, int x, int y = 0)
{
    return img.constScanLine(y)[3 * x + 1];
}

// How far the light side's first pixel rises above its level after sharpening.
int Overshoot(Sharpening strength, PaperSurface paper)
{
    QImage step = Step(40, 3, 60, 160);
    SharpenBitmap(step, SharpenFor(strength, paper, 300));
    return Level(step, 20) - 160;
}

} // namespace

TEST(OutputSharpening, ParametersFollowResolutionStrengthAndPaper)
{
    EXPECT_EQ(SharpenFor(Sharpening::Off, PaperSurface::Matte, 300).Amount, 0);
    EXPECT_NEAR(SharpenFor(Sharpening::Standard, PaperSurface::Glossy, 300).SigmaPx, 0.709, 0.001);
    EXPECT_NEAR(SharpenFor(Sharpening::Standard, PaperSurface::Glossy, 600).SigmaPx, 1.417, 0.001);
    EXPECT_EQ(SharpenFor(Sharpening::High, PaperSurface::Glossy, 9600).SigmaPx, 4.0);
    EXPECT_EQ(SharpenFor(Sharpening::Low, PaperSurface::Glossy, 0).Amount, 0);
    // Stronger settings and matte paper sharpen more, step by step.
    const int low = Overshoot(Sharpening::Low, PaperSurface::Glossy);
    const int standard = Overshoot(Sharpening::Standard, PaperSurface::Glossy);
    const int high = Overshoot(Sharpening::High, PaperSurface::Glossy);
    const int matte = Overshoot(Sharpening::Standard, PaperSurface::Matte);
    EXPECT_GT(low, 0);
    EXPECT_LT(low, standard);
    EXPECT_LT(standard, high);
    EXPECT_LT(standard, matte);
}

TEST(OutputSharpening, LeavesFlatAreasAndFineGrainAloneAndClampsAtTheEnds)
{
    const struct {
        const char* what;
        QImage picture;
        bool changes;
    } cases[] = {
        { "flat", Step(30, 5, 90, 90), false },
        { "a step of one level is grain, not an edge", Step(30, 5, 90, 91), false },
        { "a real edge", Step(30, 5, 90, 140), true },
        { "black beside white cannot go further", Step(30, 5, 0, 255), false },
        { "one pixel", Step(1, 1, 0, 0), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage out = c.picture;
        SharpenBitmap(out, SharpenFor(Sharpening::High, PaperSurface::Matte, 600));
        EXPECT_EQ(out != c.picture, c.changes);
    }
}

TEST(OutputSharpening, SharpensBrightnessWithoutColourFringes)
{
    // A red edge on blue: each channel moves by the same amount, so the hue stays.
    QImage img(20, 2, QImage::Format_BGR888);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 2; ++y)
            img.setPixelColor(x, y, x < 10 ? QColor(40, 40, 120) : QColor(200, 60, 60));
    SharpenBitmap(img, SharpenFor(Sharpening::Standard, PaperSurface::Glossy, 300));
    const QColor after = img.pixelColor(10, 0);
    EXPECT_GT(after.red(), 200);
    EXPECT_EQ(after.red() - 200, after.green() - 60);
    EXPECT_EQ(after.green() - 60, after.blue() - 60);
}
