/*
 * Checks the in-place quarter turn on small letter pictures, on a larger random one turned until
 * it is back at its start, and on bitmaps it must refuse, as well as the pixel size by format.
 * Letters builds both input and expected result, so a failing turn can be read off the rows.
 */
#include "core/pictures/rotation.h"
#include "support/testpictures.h"

#include <gtest/gtest.h>

namespace
{

// Rows of letters, one byte per pixel (or the letter in all three channels).
QImage Letters(const std::vector<std::string>& rows, QImage::Format format)
{
    QImage img(int(rows[0].size()), int(rows.size()), format);
    const int n = img.depth() / 8;
    // Each row is fetched through scanLine because QImage pads rows to 4 bytes: three grey pixels
    // occupy 4.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            for (int k = 0; k < n; ++k)
                img.scanLine(y)[n * x + k] = uchar(rows[y][x]);
    return img;
}

} // namespace

TEST(RotateBitmap90, TurnsCounterClockwise)
{
    for (QImage::Format format : { QImage::Format_Grayscale8, QImage::Format_BGR888,
             QImage::Format_RGB32, QImage::Format_RGB16 }) {
        // The right column C, F becomes the top row, and 3 x 2 becomes 2 x 3.
        QImage img = Letters({ "ABC", "DEF" }, format);
        RotateBitmap90(img);
        EXPECT_TRUE(SameImage(img, Letters({ "CF", "BE", "AD" }, format), 0, "rotate-3x2"))
            << format;
        EXPECT_EQ(img.format(), format);
    }
}

TEST(RotateBitmap90, FourTurnsGiveTheOriginal)
{
    const QImage original = RandomPicture(131, 67, 3); // odd sizes across the tile edges
    QImage img = original;
    // The size is back after two turns (131 x 67, 67 x 131, 131 x 67), the pixels only after four.
    for (int i = 0; i < 4; ++i)
        RotateBitmap90(img);
    EXPECT_TRUE(SameImage(img, original, 0, "rotate-four"));
}

TEST(BytesPerPixel, ByFormat)
{
    const struct {
        QImage::Format format;
        int bytes;
    } cases[] = {
        { QImage::Format_Indexed8, 1 },
        { QImage::Format_Grayscale8, 1 },
        { QImage::Format_RGB555, 2 },
        { QImage::Format_RGB16, 2 },
        { QImage::Format_BGR888, 3 },
        { QImage::Format_RGB888, 3 },
        { QImage::Format_RGB32, 4 },
        { QImage::Format_ARGB32, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesPerPixel(QImage(2, 2, c.format)), c.bytes) << c.format;
}

TEST(RotateBitmap90, RefusesBitmapsBelowAByteAPixel)
{
    QImage mono(3, 2, QImage::Format_Mono);
    mono.fill(1);
    EXPECT_THROW(RotateBitmap90(mono), InvalidPixelFormatError);
    EXPECT_EQ(mono.size(), QSize(3, 2)); // unchanged
    // A default-constructed QImage has no format at all, unlike the one-bit bitmap above.
    QImage none;
    try {
        RotateBitmap90(none);
        ADD_FAILURE();
    } catch (const InvalidPixelFormatError& e) {
        EXPECT_STREQ(e.what(), "Bitmap pixelformat is unknown.");
    }
}
