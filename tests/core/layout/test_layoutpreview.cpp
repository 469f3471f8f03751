/*
 * Checks how millimetres on the sheet become pixels in the preview panel. ComputePreviewScale fits
 * the sheet into the panel and yields a PreviewTransform; the MMToPreview functions apply it to
 * single positions and lengths, and PreviewPageShapes and PreviewSlotRects use it for whole
 * outlines. The transform therefore has to be computed before anything is placed. The last test
 * runs the chain with a real layout.
 */
#include "a4geometry.h"
#include "core/layout/layoutpreview.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

// RectsDiffer only answers yes or no, so both rectangles are written out on failure.
void ExpectRect(const PixelRect& actual, const PixelRect& expected, const char* what)
{
    EXPECT_FALSE(RectsDiffer(actual, expected))
        << what << ": got " << actual.Left << "," << actual.Top << " " << actual.Width << "x"
        << actual.Height << ", expected " << expected.Left << "," << expected.Top << " "
        << expected.Width << "x" << expected.Height;
}

} // namespace

// The size is rounded to whole pixels first and each axis gets its own scale from it, so 210 mm
// span exactly 197 pixels. The box is 12 pixels smaller than the panel, and centring counts 2
// pixels more than the size: (209 - 199) / 2 = 5.
TEST(ComputePreviewScale, CentresPrintableProportionsInPanel)
{
    struct Case {
        int panelW, panelH;
        PreviewTransform expected;
    };
    // A4 without borders: the 197 pixels of the box width limit, 197 / (210/297) = 278.6.
    const Case cases[] = {
        { 209, 400, { 197.0 / 210, 279.0 / 297, 5, 60, 197, 279 } }, // (400-281)/2 = 59.5 -> 60
        { 209, 398, { 197.0 / 210, 279.0 / 297, 5, 58, 197, 279 } }, // 58.5 -> 58: half to even
        // A wide panel: the 288 pixels of the box height limit, 288 x 210/297 = 203.6.
        { 400, 300, { 204.0 / 210, 288.0 / 297, 97, 5, 204, 288 } },
    };
    for (const Case& c : cases) {
        PreviewTransform t = ComputePreviewScale(c.panelW, c.panelH, A4Geometry());
        EXPECT_EQ(t.Width, c.expected.Width) << c.panelW << " x " << c.panelH;
        EXPECT_EQ(t.Height, c.expected.Height) << c.panelW << " x " << c.panelH;
        EXPECT_EQ(t.Left, c.expected.Left) << c.panelW << " x " << c.panelH;
        EXPECT_EQ(t.Top, c.expected.Top) << c.panelW << " x " << c.panelH;
        EXPECT_DOUBLE_EQ(t.ScaleX, c.expected.ScaleX) << c.panelW << " x " << c.panelH;
        EXPECT_DOUBLE_EQ(t.ScaleY, c.expected.ScaleY) << c.panelW << " x " << c.panelH;
    }
}

// With a scale of 0 every position falls on the transform's origin, so an unknown paper needs no
// special case when drawing.
TEST(ComputePreviewScale, UnknownPaperOrTinyPanelGivesEmptyPreview)
{
    PreviewTransform t = ComputePreviewScale(209, 400, PageGeometry {});
    EXPECT_EQ(t.ScaleX, 0);
    EXPECT_EQ(t.ScaleY, 0);
    EXPECT_EQ(MMToPreviewX(t, 100), t.Left);

    PageGeometry noPaper = A4Geometry();
    noPaper.PaperWidthMM = 0;
    noPaper.PaperHeightMM = -1;
    t = ComputePreviewScale(209, 400, noPaper);
    EXPECT_EQ(t.ScaleX, 0);
    EXPECT_EQ(t.ScaleY, 0);

    // Smaller than the 12 pixels taken off for the box: the size must stop at 0, not turn
    // negative.
    t = ComputePreviewScale(5, 0, A4Geometry());
    EXPECT_EQ(t.Width, 0);
    EXPECT_EQ(t.Height, 0);
}

// Positions add the origin, lengths do not. Results are held within 1000000000 either way and NaN
// gives 0, because converting a double that does not fit an int is undefined in C++.
TEST(MMToPreview, TruncatesTowardZeroAndStaysInRange)
{
    const PreviewTransform t { 2.5, 0.5, 5, 7, 100, 100 };
    EXPECT_EQ(MMToPreviewX(t, 10), 30);
    EXPECT_EQ(MMToPreviewX(t, 0.39), 5); // 5.975
    EXPECT_EQ(MMToPreviewX(t, -2.1), 0); // -0.25 truncates up to 0, not down to -1
    EXPECT_EQ(MMToPreviewX(t, -2.5), -1); // -1.25
    EXPECT_EQ(MMToPreviewY(t, 3), 8); // 8.5
    EXPECT_EQ(MMToPreviewY(t, -17), -1); // -1.5
    EXPECT_EQ(MMToPreviewW(t, 3.9), 9); // 9.75
    EXPECT_EQ(MMToPreviewW(t, -3.9), -9);
    EXPECT_EQ(MMToPreviewH(t, 3.9), 1); // 1.95
    EXPECT_EQ(MMToPreviewX(t, 1e300), 1000000000);
    EXPECT_EQ(MMToPreviewX(t, -1e300), -1000000000);
    EXPECT_EQ(MMToPreviewW(t, std::numeric_limits<double>::infinity()), 1000000000);
    EXPECT_EQ(MMToPreviewH(t, std::numeric_limits<double>::quiet_NaN()), 0);
}

// ExpectRect relies on this: a coordinate ignored here would go unchecked in the tests below.
TEST(RectsDiffer, AnyCoordinateCounts)
{
    const PixelRect a { 1, 2, 3, 4 };
    EXPECT_FALSE(RectsDiffer(a, a));
    EXPECT_TRUE(RectsDiffer(a, { 0, 2, 3, 4 }));
    EXPECT_TRUE(RectsDiffer(a, { 1, 0, 3, 4 }));
    EXPECT_TRUE(RectsDiffer(a, { 1, 2, 0, 4 }));
    EXPECT_TRUE(RectsDiffer(a, { 1, 2, 3, 0 }));
}

// Margins count from the paper's edge, not from the printable area: left is 5 + 12 = 17, and the
// width is 210 - 12 - 8 = 190.
TEST(PreviewPageShapes, PaperPrintableAreaAndMargins)
{
    const PreviewTransform t { 1, 1, 5, 7, 210, 297 };
    PageShapeRects r = PreviewPageShapes(t, A4Geometry(4), { 10, 12, 8, 20 });
    ExpectRect(r.Paper, { 5, 7, 210, 297 }, "paper");
    ExpectRect(r.Printable, { 9, 11, 202, 289 }, "printable area");
    ExpectRect(r.InsideMargins, { 17, 17, 190, 267 }, "inside the margins");
}

// Cell and frame are one pixel larger than their scaled size, 80 x 2 + 1 = 161; the picture is
// not.
TEST(PreviewSlotRects, PictureFrameCellAndName)
{
    const PreviewTransform t { 2, 2, 3, 4, 420, 594 };
    PictureLayout p;
    p.Cell = { 0, 0, 80, 100 };
    p.Picture = { 10, 5, 60, 90 };
    // The frame's 5 is in millimetres and gets scaled, the text height of 13 is already in pixels.
    // The name thus ends at the picture's lower edge.
    SlotPreviewRects r = PreviewSlotRects(t, p, 5, 13);
    ExpectRect(r.Cell, { 3, 4, 161, 201 }, "cell");
    ExpectRect(r.Picture, { 23, 14, 120, 180 }, "picture");
    // Left and top one band (10 px) outside the picture, right and bottom likewise, plus one.
    ExpectRect(r.Frame, { 13, 4, 141, 201 }, "frame");
    EXPECT_EQ(r.NameLeft, 23);
    EXPECT_EQ(r.NameTop, 14 + 180 - 13);
}

// The preview and the layout agree: with the scale computed first, a picture placed from the
// layout lands inside its page outline on the same refresh.
TEST(PreviewSlotRects, SlotsLieOnTheDrawnPaper)
{
    const PageGeometry g = A4Geometry(3);
    const PreviewTransform t = ComputePreviewScale(300, 420, g);
    FormatSettings f;
    f.WidthMM = 100;
    f.HeightMM = 70;
    const std::vector<double> ratios(8, -0.75);
    // Layout and preview must get the same geometry, or the slots would be scaled for another
    // sheet.
    LayoutResult layout = LayoutPictures(LayoutInput { g, f, ratios });
    const PageShapeRects page = PreviewPageShapes(t, g, f.Margins);
    for (const PictureLayout& p : layout.Pictures) {
        SlotPreviewRects r = PreviewSlotRects(t, p, layout.FrameMM, 10);
        EXPECT_GE(r.Cell.Left, page.Paper.Left);
        EXPECT_GE(r.Cell.Top, page.Paper.Top);
        // Right and bottom are checked on the picture, as the cell's outline has the extra pixel.
        EXPECT_LE(r.Picture.Right(), page.Paper.Right());
        EXPECT_LE(r.Picture.Bottom(), page.Paper.Bottom());
    }
}
