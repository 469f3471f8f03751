/*
 * Checks shrinking a 24-bit picture by averaging the area each new pixel covers. Small grey rows
 * have results worked out by hand, a same-size call must return the picture unchanged, and larger
 * pictures are compared with Qt's smooth scaling. Input that cannot be averaged must give a null
 * image.
 */
#include "core/pictures/areascaling.h"
#include "support/testpictures.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// A one-row or small 24-bit picture of grey levels, row by row.
QImage Greys(int width, int height, const std::vector<int>& levels)
{
    // QImage leaves new pixels uninitialised, so the loops set each one; levels must hold width *
    // height entries.
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = levels[std::size_t(y * width + x)];
            img.setPixelColor(x, y, QColor(v, v, v));
        }
    return img;
}

QImage Filled(int width, int height, QColor color)
{
    QImage img(width, height, QImage::Format_BGR888);
    img.fill(color);
    return img;
}

} // namespace

// From 6 to 4 pixels each new one covers 1.5 old ones. The third spans 3 to 4.5: a whole 0 and
// half of a 240, so 240 * 0.5 / 1.5 = 80. The single pixel from 5 x 3 is 255 / 15 = 17.
TEST(ShrinkByAreaTest, EveryNewPixelIsTheAverageOfWhatItCovers)
{
    const struct {
        const char* what;
        QImage source;
        QImage expected;
    } cases[] = {
        { "one colour stays that colour", Filled(500, 375, QColor(12, 200, 77)),
            Filled(150, 150, QColor(12, 200, 77)) },
        { "two by two blocks", Greys(4, 2, { 0, 10, 100, 200, 20, 31, 50, 50 }),
            Greys(2, 1, { 15, 100 }) }, // (0 + 10 + 20 + 31) / 4 = 15.25
        // Each new pixel covers one and a half old ones: 255 * 0.5 / 1.5 = 85.
        { "a pixel split between two", Greys(3, 1, { 0, 255, 0 }), Greys(2, 1, { 85, 85 }) },
        { "halves round up", Greys(2, 1, { 0, 1 }), Greys(1, 1, { 1 }) },
        { "odd sides into one pixel",
            Greys(5, 3, { 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0 }), Greys(1, 1, { 17 }) },
        { "a sharp edge", Greys(6, 1, { 0, 0, 0, 0, 240, 240 }), Greys(4, 1, { 0, 0, 80, 240 }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage shrunk = ShrinkByArea(c.source, c.expected.width(), c.expected.height());
        EXPECT_TRUE(SameImage(shrunk, c.expected, 0, QStringLiteral("shrink")));
    }
}

TEST(ShrinkByAreaTest, SameSizeIsACopyAcrossPaddedRows)
{
    // 151 pixels take 453 bytes, but a row occupies 456, so copying the data as one unbroken block
    // would shift the rows.
    const QImage picture = PhotoLike(151, 149, 3); // rows padded to 4 bytes
    EXPECT_TRUE(SameImage(ShrinkByArea(picture, 151, 149), picture, 0, QStringLiteral("copy")));
}

// The catalogue's thumbnails looked like Qt's smooth scaling before; they must not look worse.
TEST(ShrinkByAreaTest, ThumbnailsMatchQtsSmoothScaling)
{
    const struct {
        const char* what;
        QImage source;
    } cases[] = {
        { "photo at an eighth", PhotoLike(500, 375, 1) },
        { "upright photo", PhotoLike(375, 500, 2) },
        { "colour wheel", HueWheel(640, 480) },
        { "grey ramp", GreyRamp(1000, 160) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Qt may return another pixel format from smooth scaling, so the result is brought back to
        // 24 bits before comparing. The aspect ratio is ignored because ShrinkByArea also fills
        // exactly the size asked for.
        const QImage expected
            = c.source.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_BGR888);
        EXPECT_TRUE(SameImage(ShrinkByArea(c.source, 150, 150), expected, 1,
            QStringLiteral("thumb-") + QLatin1String(c.what)));
    }
}

// Neither side may grow: 100 x 200 fails on its width and 200 x 100 on its height, although the
// other side is large enough.
TEST(ShrinkByAreaTest, RefusesWhatItCannotAverage)
{
    const struct {
        const char* what;
        QImage source;
        int width, height;
    } cases[] = {
        { "smaller than wanted", PhotoLike(100, 200, 1), 150, 150 },
        { "lower than wanted", PhotoLike(200, 100, 1), 150, 150 },
        { "not 24-bit", Filled(300, 300, Qt::red).convertToFormat(QImage::Format_RGB32), 150, 150 },
        { "no width", PhotoLike(20, 20, 1), 0, 10 },
        { "null picture", QImage(), 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ShrinkByArea(c.source, c.width, c.height).isNull());
    }
}
