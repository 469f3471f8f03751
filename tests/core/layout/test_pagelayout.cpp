/*
 * Pins down how pictures are laid out on printed sheets, from the grid of cells to the page tab on
 * show. Format builds the settings, and Layout hands them with a list of side ratios to
 * LayoutPictures, on A4 unless told otherwise. The resulting page count feeds PageTabsFor, and the
 * tab chosen there goes to PageSlots, which yields the range of pictures to show. Most tests are
 * tables of cases worked out by hand; one sweeps many formats and checks bounds instead. Layout
 * needs ratios, not pixels, so no image is loaded.
 */
#include "a4geometry.h"
#include "core/layout/pagelayout.h"
#include "core/pictures/fitting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

// OrientedRatio takes the height first: 2000, 3000 describes a wide picture. Swapping the
// arguments would reverse the expected rotations below.
const double kLandscape = OrientedRatio(2000, 3000); // a 3000 x 2000 picture
const double kPortrait = OrientedRatio(3000, 2000);

// Margins are listed as top, left, right, bottom: { 3, 2, 0, 0 } puts the first cell 2 mm from the
// left and 3 mm from the top. The frame width is stored even when frameOn is false, so a case can
// show that an unticked frame takes no room.
FormatSettings Format(
    double w, double h, bool frameOn = false, double frame = 5, PageMarginsMM margins = {})
{
    FormatSettings f;
    f.WidthMM = w;
    f.HeightMM = h;
    f.FrameOn = frameOn;
    f.FrameWidthMM = frame;
    f.Margins = margins;
    return f;
}

LayoutResult Layout(const FormatSettings& f, const std::vector<double>& ratios,
    const PageGeometry& g = A4Geometry())
{
    return LayoutPictures(LayoutInput { g, f, ratios });
}

} // namespace

// A cell is the format plus the frame band on both sides, and the grid counts whole cells in the
// usable area. With a 5 mm frame 100 x 70 becomes 110 x 80, so 210 / 110 gives 1 column and 297 /
// 80 gives 3 rows; 9 pictures then need 3 pages. The page count rounds up, and an empty catalogue
// keeps its grid but has 0 pages.
TEST(LayoutPictures, GridAndPageCount)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        FormatSettings format;
        int pictures;
        int cols, rows, perPage, pages;
    };
    // Several cases sit on a limit. 94 x 63 with its band is 104 x 73, and 2 x 104 = 208 and 4 x
    // 73 = 292 just fit; 105 x 297 leaves no rest at all, so an exact fit must count. A frame of
    // -5 shrinks 10 x 10 to a cell of 0, which must not become a divisor. NaN compares false with
    // any number, so a plain "too small" check would let it through.
    const Case cases[] = {
        { "100 x 70, no frame", Format(100, 70), 9, 2, 4, 8, 2 },
        { "100 x 70, 5 mm frame", Format(100, 70, true, 5), 9, 1, 3, 3, 3 },
        { "frame width counts only when ticked", Format(100, 70, false, 5), 9, 2, 4, 8, 2 },
        { "17 pictures", Format(100, 70), 17, 2, 4, 8, 3 },
        { "16 pictures", Format(100, 70), 16, 2, 4, 8, 2 },
        { "empty catalogue", Format(100, 70), 0, 2, 4, 8, 0 },
        { "4 mm margins", Format(100, 70, false, 5, { 4, 4, 4, 4 }), 8, 2, 4, 8, 1 },
        { "94 x 63 with frame", Format(94, 63, true, 5), 8, 2, 4, 8, 1 },
        { "landscape 180 x 130", Format(180, 130), 3, 1, 2, 2, 2 },
        { "format exactly the usable width", Format(105, 297), 2, 2, 1, 2, 1 },
        // Nothing fits: the pictures keep their last places in the window.
        { "format larger than the page", Format(211, 70), 3, 0, 0, 0, 0 },
        { "zero format", Format(0, 0), 3, 0, 0, 0, 0 },
        { "zero width", Format(0, 90), 3, 0, 0, 0, 0 },
        { "negative format", Format(-10, -10), 3, 0, 0, 0, 0 },
        { "negative frame eats the cell", Format(10, 10, true, -5), 3, 0, 0, 0, 0 },
        { "not a number", Format(nan, 90), 3, 0, 0, 0, 0 },
        // Two negative counts must not multiply into a positive number of cells.
        { "margins larger than the paper", Format(70, 90, false, 5, { 300, 300, 300, 300 }), 3, 0,
            0, 0, 0 },
        { "margins leave no width", Format(70, 90, false, 5, { 0, 105, 105, 0 }), 3, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        std::vector<double> ratios(static_cast<size_t>(c.pictures), kPortrait);
        LayoutResult r = Layout(c.format, ratios);
        EXPECT_EQ(r.Cols, c.cols) << c.what;
        EXPECT_EQ(r.Rows, c.rows) << c.what;
        EXPECT_EQ(r.PerPage, c.perPage) << c.what;
        EXPECT_EQ(r.PageCount, c.pages) << c.what;
        EXPECT_EQ(r.Fits(), c.perPage > 0) << c.what;
        // When nothing fits, Pictures is empty although ratios were passed in, so Fits() has to be
        // asked before indexing.
        EXPECT_EQ(r.Pictures.size(), c.perPage > 0 ? ratios.size() : 0u) << c.what;
    }
}

TEST(LayoutPictures, TinyFormatKeepsCountsInRange)
{
    // 210 / 1e-300 is far beyond an int, and converting such a double is undefined in C++. The
    // counts, and their product, must therefore be limited before they become integers.
    LayoutResult r = Layout(Format(1e-300, 1e-300), { kPortrait, kLandscape });
    ASSERT_TRUE(r.Fits());
    EXPECT_GT(r.PerPage, 0);
    EXPECT_EQ(r.PageCount, 1);
    EXPECT_EQ(r.Pictures[1].Col, 1);
}

TEST(LayoutPictures, FillsRowsThenPages)
{
    LayoutResult r = Layout(Format(100, 70, false, 5, { 3, 2, 0, 0 }), std::vector(9, kLandscape));
    struct Case {
        int index, page, col, row;
        double left, top;
    };
    // Pages count from 1, columns and rows from 0. Picture 7 in two columns is column 7 % 2 = 1,
    // row 7 / 2 = 3, so it lies at 2 + 100 = 102 and 3 + 3 * 70 = 213.
    const Case cases[] = {
        { 0, 1, 0, 0, 2, 3 }, { 1, 1, 1, 0, 102, 3 }, { 3, 1, 1, 1, 102, 73 },
        { 7, 1, 1, 3, 102, 213 }, { 8, 2, 0, 0, 2, 3 }, // picture 8 starts page 2 at the top left
    };
    for (const Case& c : cases) {
        const PictureLayout& p = r.Pictures[static_cast<size_t>(c.index)];
        EXPECT_EQ(p.Page, c.page) << c.index;
        EXPECT_EQ(p.Col, c.col) << c.index;
        EXPECT_EQ(p.Row, c.row) << c.index;
        EXPECT_DOUBLE_EQ(p.Picture.Left, c.left) << c.index;
        EXPECT_DOUBLE_EQ(p.Picture.Top, c.top) << c.index;
        EXPECT_DOUBLE_EQ(p.Cell.Left, c.left) << c.index;
    }
}

// The picture is turned when its orientation differs from the format's, then fitted whole. A 2:3
// picture in 70 x 90 is limited by the height and becomes 60 x 90; centring shares the spare 10 mm
// as 5 on the left. With a 5 mm band the frame is 70 x 100 in a cell of 80 x 100, so centred it
// starts at 5 and the picture at 10. A ratio of 1.0 counts as portrait, hence the turn in a
// landscape format.
TEST(LayoutPictures, TurnsFitsAndPlacesEachPicture)
{
    struct Case {
        const char* what;
        FormatSettings format;
        bool centre;
        double ratio;
        bool rotated;
        RectMM picture;
        RectMM frame;
    };
    const Case cases[] = {
        { "landscape in portrait format, centred", Format(70, 90), true, kLandscape, true,
            { 5, 0, 60, 90 }, { 5, 0, 60, 90 } },
        { "portrait in portrait format", Format(70, 90), true, kPortrait, false, { 5, 0, 60, 90 },
            { 5, 0, 60, 90 } },
        { "landscape in portrait format, corner", Format(70, 90), false, kLandscape, true,
            { 0, 0, 60, 90 }, { 0, 0, 60, 90 } },
        { "portrait in landscape format", Format(90, 70), false, kPortrait, true, { 0, 0, 90, 60 },
            { 0, 0, 90, 60 } },
        { "landscape in landscape format", Format(90, 70), false, kLandscape, false,
            { 0, 0, 90, 60 }, { 0, 0, 90, 60 } },
        { "square picture in landscape format is turned", Format(90, 70), false, 1.0, true,
            { 0, 0, 70, 70 }, { 0, 0, 70, 70 } },
        { "square picture in square format", Format(80, 80), false, 1.0, false, { 0, 0, 80, 80 },
            { 0, 0, 80, 80 } },
        { "unloaded picture is never turned", Format(90, 70), false, 0.0, false, { 0, 0, 0, 70 },
            { 0, 0, 0, 70 } },
        { "frame, corner", Format(70, 90, true, 5), false, kLandscape, true, { 5, 5, 60, 90 },
            { 0, 0, 70, 100 } },
        { "frame, centred", Format(70, 90, true, 5), true, kLandscape, true, { 10, 5, 60, 90 },
            { 5, 0, 70, 100 } },
    };
    for (const Case& c : cases) {
        FormatSettings f = c.format;
        f.Centre = c.centre;
        LayoutResult r = Layout(f, { c.ratio });
        ASSERT_EQ(r.Pictures.size(), 1u) << c.what;
        const PictureLayout& p = r.Pictures[0];
        EXPECT_EQ(p.Rotated, c.rotated) << c.what;
        EXPECT_DOUBLE_EQ(p.Picture.Left, c.picture.Left) << c.what;
        EXPECT_DOUBLE_EQ(p.Picture.Top, c.picture.Top) << c.what;
        EXPECT_DOUBLE_EQ(p.Picture.Width, c.picture.Width) << c.what;
        EXPECT_DOUBLE_EQ(p.Picture.Height, c.picture.Height) << c.what;
        EXPECT_DOUBLE_EQ(p.Frame.Left, c.frame.Left) << c.what;
        EXPECT_DOUBLE_EQ(p.Frame.Top, c.frame.Top) << c.what;
        EXPECT_DOUBLE_EQ(p.Frame.Width, c.frame.Width) << c.what;
        EXPECT_DOUBLE_EQ(p.Frame.Height, c.frame.Height) << c.what;
    }
}

// Whatever the format, every picture and its frame stay inside their cell, and every cell
// inside the margins: what is printed never overlaps a neighbour or leaves the usable area.
TEST(LayoutPictures, PicturesStayInsideCellsAndMargins)
{
    // Both signs, extreme strips, squares and the unloaded 0.0 are mixed, so that either side of
    // the format becomes the limit in some case.
    const std::vector<double> ratios
        = { kLandscape, kPortrait, 1.0, -0.1, 0.1, 0.0, -1.0, 0.75, -0.75, 0.5, 2.0 / 3 };
    const PageMarginsMM margins = { 6.5, 4.2, 3.1, 12 };
    // Cell positions are sums of fractions such as 4.2 and 63.5, so an edge may miss its limit by
    // a rounding error.
    const double eps = 1e-9;
    for (double w : { 10.0, 63.5, 100.0, 180.0 }) {
        for (double h : { 10.0, 70.0, 135.0, 240.0 }) {
            // The two bits of mode switch the frame (1) and centring (2), giving the four
            // combinations.
            for (int mode = 0; mode < 4; ++mode) {
                FormatSettings f = Format(w, h, mode & 1, 4.5, margins);
                f.Centre = mode & 2;
                LayoutResult r = Layout(f, ratios);
                // Even the largest cell fits: 180 x 240 with the band is 189 x 249, against a
                // usable 202.7 x 278.5. Without this check an empty layout would pass the loop
                // below unnoticed.
                ASSERT_TRUE(r.Fits()) << w << " x " << h;
                for (const PictureLayout& p : r.Pictures) {
                    EXPECT_GE(p.Frame.Left, p.Cell.Left - eps);
                    EXPECT_GE(p.Frame.Top, p.Cell.Top - eps);
                    EXPECT_LE(p.Frame.Left + p.Frame.Width, p.Cell.Left + p.Cell.Width + eps);
                    EXPECT_LE(p.Frame.Top + p.Frame.Height, p.Cell.Top + p.Cell.Height + eps);
                    // The format bounds the picture alone; the band comes on top of it and is
                    // bounded by the cell.
                    EXPECT_LE(p.Picture.Width, w + eps);
                    EXPECT_LE(p.Picture.Height, h + eps);
                    EXPECT_GE(p.Cell.Left, margins.Left - eps);
                    EXPECT_GE(p.Cell.Top, margins.Top - eps);
                    EXPECT_LE(p.Cell.Left + p.Cell.Width, 210 - margins.Right + eps);
                    EXPECT_LE(p.Cell.Top + p.Cell.Height, 297 - margins.Bottom + eps);
                }
            }
        }
    }
}

// The expected tab count is the page count but at least 1, and the selection is the old one capped
// at the last tab: 2 pages with tab 2 chosen give min(2, 1) = 1.
TEST(PageTabsFor, FollowsThePageCount)
{
    struct Case {
        const char* what;
        int pages, tabs, selected;
        PageTabs expected;
    };
    const Case cases[] = {
        { "empty catalogue keeps one tab", 0, 3, 2, { 1, 0 } },
        { "one page", 1, 1, 0, { 1, 0 } },
        { "growing keeps the chosen tab", 3, 2, 1, { 3, 1 } },
        { "17 -> 16 pictures: tab 3 chosen moves to tab 2", 2, 3, 2, { 2, 1 } },
        { "shrinking below an earlier tab keeps it", 2, 3, 0, { 2, 0 } },
        { "same count changes nothing", 3, 3, 2, { 3, 2 } },
    };
    for (const Case& c : cases) {
        PageTabs t = PageTabsFor(c.pages, c.tabs, c.selected);
        EXPECT_EQ(t.TabCount, c.expected.TabCount) << c.what;
        EXPECT_EQ(t.Selected, c.expected.Selected) << c.what;
    }
}

// Tabs count from 0 and Last is one past the final picture. Tab 1 of nine pictures starts at 1 * 8
// = 8 and ends at 9, not 16; a tab without pictures gives the empty range 0, 0.
TEST(PageSlots, PicturesOfTheChosenPage)
{
    const LayoutResult nine = Layout(Format(100, 70), std::vector(9, kLandscape));
    const LayoutResult none = Layout(Format(0, 0), std::vector(9, kLandscape));
    struct Case {
        const char* what;
        // A reference, so the layouts must be declared before the table and outlive it.
        const LayoutResult& layout;
        int tab, first, last;
    };
    const Case cases[] = {
        { "first page", nine, 0, 0, 8 },
        { "last page, partly filled", nine, 1, 8, 9 },
        { "beyond the pages", nine, 2, 0, 0 },
        { "no tab chosen", nine, -1, 0, 0 },
        { "nothing fits", none, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SlotRange r = PageSlots(c.layout, c.tab);
        EXPECT_EQ(r.First, c.first) << c.what;
        EXPECT_EQ(r.Last, c.last) << c.what;
    }
}

// Removing the 17th picture at 8 per page drops the third sheet, and the chosen third tab
// gives way to the second.
TEST(LayoutPictures, SeventeenThenSixteenPictures)
{
    LayoutResult r17 = Layout(Format(100, 70), std::vector(17, kLandscape));
    PageTabs tabs = PageTabsFor(r17.PageCount, 1, 0);
    ASSERT_EQ(tabs.TabCount, 3);
    tabs.Selected = 2;
    EXPECT_EQ(PageSlots(r17, tabs.Selected).First, 16);

    LayoutResult r16 = Layout(Format(100, 70), std::vector(16, kLandscape));
    // The old tab count and selection go back in, as they would when the catalogue changes while
    // the third tab is open.
    tabs = PageTabsFor(r16.PageCount, tabs.TabCount, tabs.Selected);
    EXPECT_EQ(tabs.TabCount, 2);
    EXPECT_EQ(tabs.Selected, 1);
    SlotRange shown = PageSlots(r16, tabs.Selected);
    EXPECT_EQ(shown.First, 8);
    EXPECT_EQ(shown.Last, 16);
}
