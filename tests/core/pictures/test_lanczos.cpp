#include "core/pictures/areascaling.h"
#include "core/pictures/lanczos.h"
#include "support/testpictures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

QImage Filled(int width, int height, QColor color)
{
    QImage img(width, height, QImage::Format_BGR888);
    img.fill(color);
    return img;
}

// Columns alternating black and white: detail finer than any reduced picture can hold.
QImage Stripes(int width, int height)
{
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < width; ++x)
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = x % 2 ? 255 : 0;
    }
    return img;
}

// The lowest and highest level of the picture's first channel, inside its outermost pixels
// (where the filter reaches past the picture, what is left of it weighs more).
std::pair<int, int> InnerRange(const QImage& img)
{
    int lo = 255, hi = 0;
    for (int y = 1; y + 1 < img.height(); ++y)
        for (int x = 1; x + 1 < img.width(); ++x) {
            const int v = img.constScanLine(y)[3 * x];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return { lo, hi };
}

} // namespace

TEST(ResizeLanczosTest, OneColourStaysExactlyThatColourAtAnySize)
{
    const struct {
        int fromW, fromH, toW, toH;
    } cases[] = {
        { 400, 300, 118, 83 }, // reduced about 3.4 times
        { 400, 300, 200, 150 }, // halved: the filter's zeros fall on source pixels
        { 100, 60, 99, 59 }, // barely reduced
        { 100, 60, 60, 90 }, // narrower and taller: one side filtered, one interpolated
        { 1, 1, 3, 2 }, // one pixel spread
        { 1, 20000, 1, 37 }, // a thread of a picture
        { 7, 5, 1, 1 }, // everything into one pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH);
        const QColor colour(12, 200, 77);
        const QImage out = ResizeLanczos(Filled(c.fromW, c.fromH, colour), c.toW, c.toH);
        EXPECT_TRUE(SameImage(out, Filled(c.toW, c.toH, colour), 0, QStringLiteral("flat")));
    }
}

TEST(ResizeLanczosTest, DetailFinerThanThePixelsBecomesEvenGreyNotFalseStripes)
{
    // 1-pixel stripes reduced 3.4 times: dropping columns picks black or white in a beat pattern,
    // an honest filter gives the stripes' average everywhere.
    const QImage out = ResizeLanczos(Stripes(680, 40), 200, 12);
    const auto [lo, hi] = InnerRange(out);
    EXPECT_GE(lo, 125);
    EXPECT_LE(hi, 130);
}

TEST(ResizeLanczosTest, SmoothPicturesComeOutAsAnAverageWould)
{
    // Where a picture holds no detail finer than the new pixels, any careful reduction agrees.
    const QImage smooth = ShrinkByArea(PhotoLike(800, 600, 7), 200, 150)
                              .scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage source = smooth.convertToFormat(QImage::Format_BGR888);
    EXPECT_TRUE(SameImage(ResizeLanczos(source, 235, 176), ShrinkByArea(source, 235, 176), 3,
        QStringLiteral("smooth")));
}

TEST(ResizeLanczosTest, AHardEdgeOvershootsALittleButStaysWithinTheLevels)
{
    // Black beside white, reduced: the filter's lobes ring next to the edge (its second lobe
    // by about 1.5 %), but the levels are clamped, never wrapped around.
    QImage edge = Filled(300, 4, Qt::black);
    for (int y = 0; y < 4; ++y)
        for (int x = 150; x < 300; ++x)
            edge.scanLine(y)[3 * x] = edge.scanLine(y)[3 * x + 1] = edge.scanLine(y)[3 * x + 2]
                = 255;
    const QImage out = ResizeLanczos(edge, 97, 2);
    const uchar* row = out.constScanLine(0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[3 * 96], 255);
    for (int x = 0; x < 48; ++x)
        EXPECT_LE(row[3 * x], 6) << x; // the dark side stays dark
}

TEST(ResizeLanczosTest, RefusesWhatItCannotResize)
{
    const struct {
        const char* what;
        QImage source;
        int width, height;
    } cases[] = {
        { "32-bit", QImage(10, 10, QImage::Format_RGB32), 5, 5 },
        { "empty", QImage(), 5, 5 },
        { "no width", Filled(10, 10, Qt::red), 0, 5 },
        { "no height", Filled(10, 10, Qt::red), 5, -1 },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ResizeLanczos(c.source, c.width, c.height).isNull()) << c.what;
}
