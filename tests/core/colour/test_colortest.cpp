// The arithmetic of the "Farbtest" window: stepping, the scale between fitted and full picture,
// the selection frame, the full-resolution crop and the probe's place on the saturation graph.
#include "core/colour/colortest.h"
#include "core/pictures/fitting.h"
#include "support/qstringprinter.h"

#include <gtest/gtest.h>

TEST(ColorTest, ArrowsStepWithinTheCatalogue)
{
    // Index -1 stands for no catalogue picture, and both arrows lead from it to the first entry.
    // An index beyond the end falls back to the last one: 7 with three entries gives 2. An empty
    // catalogue gives -1.
    struct Case {
        int index;
        bool next;
        int count;
        int result;
    } cases[] = {
        { -1, true, 3, 0 }, // the first "Testbild"
        { -1, false, 3, 0 },
        { 0, true, 3, 1 },
        { 2, true, 3, 2 }, // stops at the last entry
        { 0, false, 3, 0 }, // and at the first
        { 7, false, 3, 2 }, // the catalogue shrank meanwhile
        { 0, true, 0, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepTestIndex(c.index, c.next, c.count), c.result)
            << c.index << (c.next ? " next " : " previous ") << c.count;
    // The label shows the file name without its folder and counts from 1, so index 2 reads "(3)".
    EXPECT_EQ(TestPictureLabel(QStringLiteral("/home/anna/urlaub.jpg"), 2),
        QStringLiteral("urlaub.jpg (3)"));
}

TEST(ColorTest, SelectionIsThePanelInPicturePixels)
{
    // The frame is the 290 x 320 panel times the ratio of fitted to full width. At 0.5 that is 145
    // x 160; at 290/6000 it is 14.02 x 15.47, giving 14 x 15. A width of 0 makes the ratio 1,
    // which avoids a division by zero.
    struct Case {
        int fitWidth, fullWidth;
        double ratio;
        QSize frame;
    } cases[] = {
        { 290, 6000, 290.0 / 6000, QSize(14, 15) }, // 24-megapixel photo: a small frame
        { 290, 580, 0.5, QSize(145, 160) },
        { 290, 100, 2.9, QSize(841, 928) }, // enlarged small picture: the frame is larger
        { 0, 100, 1.0, QSize(290, 320) },
        { 290, 0, 1.0, QSize(290, 320) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullWidth);
        EXPECT_DOUBLE_EQ(DisplayRatio(c.fitWidth, c.fullWidth), c.ratio);
        EXPECT_EQ(SelectionSize(c.ratio), c.frame);
    }
}

TEST(ColorTest, FitHasTheSizeOfTheWholePictureFitted)
{
    // Wide, tall, odd-sided and tiny pictures, where rounding of the shorter side could differ
    // between the two ways of scaling.
    const QSize sizes[]
        = { { 6000, 4000 }, { 4001, 2999 }, { 3000, 9001 }, { 1200, 800 }, { 100, 50 }, { 1, 1 } };
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        QImage full(size, QImage::Format_BGR888);
        // One flat colour survives scaling unchanged, so the middle pixel can be compared exactly.
        full.fill(QColor(30, 140, 220));
        QImage direct;
        ScalePicture(full, direct, kTestPanelWidth, kTestPanelHeight, kFitShrinkBox);
        const QImage fit = FitTestPicture(full);
        ASSERT_EQ(fit.size(), direct.size());
        EXPECT_EQ(fit.format(), QImage::Format_BGR888);
        EXPECT_EQ(fit.pixel(fit.width() / 2, fit.height() / 2), qRgb(30, 140, 220));
    }
    EXPECT_TRUE(FitTestPicture(QImage()).isNull());
}

TEST(ColorTest, CropShowsFullPixelsUnderTheClickAndBlackBeyond)
{
    // 600 x 400, every pixel its own colour.
    QImage full(600, 400, QImage::Format_BGR888);
    // Blue holds the multiples of 256 that red and green lose: pixel (599, 399) is (87, 143, 129).
    // A crop shifted by 256 pixels would therefore be noticed.
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            full.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256)));
    const double ratio = 0.5;
    const QImage topLeft = TestCrop(full, QPoint(0, 0), ratio);
    ASSERT_EQ(topLeft.size(), QSize(290, 320));
    EXPECT_EQ(topLeft, full.copy(0, 0, 290, 320));

    const QImage edge = TestCrop(full, QPoint(200, 100), ratio); // from (400, 200)
    EXPECT_EQ(edge.pixel(0, 0), full.pixel(400, 200));
    // From (400, 200) only 200 x 200 pixels of the picture are left, so (199, 199) shows its last
    // pixel and column 200 and row 200 are black.
    EXPECT_EQ(edge.pixel(199, 199), full.pixel(599, 399));
    EXPECT_EQ(edge.pixel(200, 0), qRgb(0, 0, 0));
    EXPECT_EQ(edge.pixel(0, 200), qRgb(0, 0, 0));
    // A ratio of 0 is taken as 1: the crop starts at (-5, -5), so its pixel (5, 5) is the
    // picture's first.
    EXPECT_EQ(TestCrop(full, QPoint(-5, -5), 0.0).pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(TestCrop(full, QPoint(-5, -5), 0.0).pixel(5, 5), full.pixel(0, 0));
    // A null picture still gives a black panel that can be painted, not a null image.
    EXPECT_EQ(TestCrop(QImage(), QPoint(0, 0), 1.0).pixel(0, 0), qRgb(0, 0, 0));
}

TEST(ColorTest, ProbeMarkerLiesInsideTheGraphOnly)
{
    // The column is the hue times 300 and the row falls from 0 at full lightness to 200 at none.
    // Pure green has hue 1/3 and lightness 1/2, hence (100, 100). Column 300 and row 200 already
    // lie outside.
    struct Case {
        QRgb color;
        std::optional<QPoint> marker;
    } cases[] = {
        { qRgb(255, 0, 0), QPoint(0, 100) }, { qRgb(0, 255, 0), QPoint(100, 100) },
        { qRgb(0, 0, 255), QPoint(200, 100) }, { qRgb(255, 255, 255), QPoint(0, 0) },
        { qRgb(0, 0, 0), std::nullopt }, // lightness 0 would be row 200
        { qRgb(255, 0, 1), std::nullopt }, // a hue just below 1 would be column 300
    };
    // qRgb sets the alpha byte to 255; the mask removes it, leaving the plain 24-bit colour.
    for (const Case& c : cases)
        EXPECT_EQ(GraphMarkerFor(c.color & 0xFFFFFFu), c.marker) << std::hex << c.color;

    // Its pixels are never set, as only the size matters here: the last point inside 290 x 193 is
    // (289, 192).
    const QImage picture(290, 193, QImage::Format_BGR888);
    EXPECT_TRUE(ProbeInside(picture, QPoint(289, 192)));
    EXPECT_FALSE(ProbeInside(picture, QPoint(289, 193)));
    EXPECT_FALSE(ProbeInside(picture, QPoint(-1, 0)));
    EXPECT_FALSE(ProbeInside(QImage(), QPoint(0, 0)));
}
