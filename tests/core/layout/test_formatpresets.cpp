/*
 * Checks the format menu and the arithmetic behind the format edits: preset tables, page margins,
 * the orientation swap, the ratio lock and the fit of a format to a picture. A test of a rule
 * fills a FormatSettings, passes it in and compares the returned settings with values worked out
 * by hand. Fields that a rule must leave alone start at conspicuous values, such as margins of 7
 * or a ratio of 1.25, so that an unwanted change shows. Presets also go through LayoutPictures,
 * which ties their millimetres to the pictures that fit on an A4 sheet.
 */
#include "a4geometry.h"
#include "core/layout/formatpresets.h"
#include "core/layout/pagelayout.h"
#include "core/pictures/fitting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{

// The braced margins in the tables below are in the order top, left, right, bottom, which is not
// the clockwise order of CSS.
void ExpectMargins(const PageMarginsMM& m, PageMarginsMM expected, const std::string& what)
{
    EXPECT_DOUBLE_EQ(m.Top, expected.Top) << what;
    EXPECT_DOUBLE_EQ(m.Left, expected.Left) << what;
    EXPECT_DOUBLE_EQ(m.Right, expected.Right) << what;
    EXPECT_DOUBLE_EQ(m.Bottom, expected.Bottom) << what;
}

// Looks a preset up by its menu text alone, which works because no two groups share a text. A
// misspelt text throws, so the test fails with the name instead of running on with another preset.
const FormatPreset& Preset(const std::string& menuText)
{
    for (const FormatPreset& p : FormatPresets())
        if (menuText == p.MenuText)
            return p;
    throw std::runtime_error("no preset " + menuText);
}

} // namespace

TEST(FormatPresets, MenuTable)
{
    using enum PresetFrame;
    using enum PresetMargins;
    // "13 x 18" is stored lying, 180 wide and 130 high, while the other "Standard" formats stand
    // upright. The order of the rows counts too, since they are compared by index.
    const FormatPreset expected[] = {
        { "Randlos", "8x (10 x 7)", 100, 70, Untick, Automatic },
        { "Randlos", "4x (10 x 14)", 100, 140, Untick, Automatic },
        { "Randlos", "2x (20 x 14)", 200, 140, Untick, Automatic },
        { "Randlos", "1x (20 x 28)", 200, 280, Untick, Automatic },
        { "Mit Rand", "8x (9,4 x 6,3)", 94, 63, Tick, Zero },
        { "Mit Rand", "4x (9,4 x 13,5)", 94, 135, Tick, Zero },
        { "Mit Rand", "2x (19,8 x 13,5)", 198, 135, Tick, Zero },
        { "Mit Rand", "1x (19,8 x 28,5)", 198, 285, Tick, Zero },
        { "Standard", "9 x 13", 90, 130, Leave, AutomaticUnlessFrameInUse },
        { "Standard", "10 x 15", 100, 150, Leave, AutomaticUnlessFrameInUse },
        { "Standard", "13 x 18", 180, 130, Leave, AutomaticUnlessFrameInUse },
        { "Standard", "18 x 24", 180, 240, Leave, AutomaticUnlessFrameInUse },
    };
    // Has to stop the test on a mismatch: the loop indexes both tables with the same i and would
    // run past the end of a shorter preset list.
    ASSERT_EQ(FormatPresets().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const FormatPreset& a = FormatPresets()[i];
        const FormatPreset& e = expected[i];
        EXPECT_STREQ(a.Group, e.Group) << i;
        EXPECT_STREQ(a.MenuText, e.MenuText) << i;
        EXPECT_EQ(a.WidthMM, e.WidthMM) << e.MenuText;
        EXPECT_EQ(a.HeightMM, e.HeightMM) << e.MenuText;
        EXPECT_EQ(a.Frame, e.Frame) << e.MenuText;
        EXPECT_EQ(a.Margins, e.Margins) << e.MenuText;
    }
}

TEST(MarginPresets, MenuTable)
{
    struct Entry {
        const char* text;
        double value;
    };
    // The value -1 is no length but the mark for automatic margins, which SetPageMargins works out
    // from the printer's borders. The uneven spacing in "5mm" and "10 mm" is part of the compared
    // text.
    const Entry expected[] = { { "Seitenrand Auto-Format", -1 }, { "Seitenrand 0mm", 0 },
        { "Seitenrand 5mm", 5 }, { "Seitenrand 10 mm", 10 } };
    ASSERT_EQ(MarginPresets().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(MarginPresets()[i].MenuText, expected[i].text);
        EXPECT_EQ(MarginPresets()[i].ValueMM, expected[i].value);
    }
}

// A value of 0 or more goes to all four sides as it is, even below the printer's border. With -1
// each side becomes its border less the frame width if the frame is on: 4 - 1.5 = 2.5. With a 3 mm
// border and a 5 mm frame the result is -2, which is kept at right and bottom but raised to 0 at
// top and left.
TEST(SetPageMargins, FixedAndAutomatic)
{
    PageGeometry uneven = A4Geometry(3);
    uneven.MarginLeftMM = 100 / (600 / 25.4); // 4.233...: rounded up to 4.3, never into the border
    uneven.MarginRightMM = 2.74;
    struct Case {
        const char* what;
        PageGeometry geometry;
        bool frameOn;
        double frame;
        double value;
        PageMarginsMM expected; // top, left, right, bottom
    };
    const Case cases[] = {
        { "all 5", A4Geometry(3), true, 5, 5, { 5, 5, 5, 5 } },
        { "all 0", A4Geometry(3), true, 5, 0, { 0, 0, 0, 0 } },
        { "automatic, no frame", A4Geometry(3), false, 5, -1, { 3, 3, 3, 3 } },
        { "automatic, frame wider than border", A4Geometry(3), true, 5, -1, { 0, 0, -2, -2 } },
        { "automatic, frame narrower", A4Geometry(4), true, 1.5, -1, { 2.5, 2.5, 2.5, 2.5 } },
        { "automatic, one decimal", uneven, false, 5, -1, { 3, 4.3, 2.8, 3 } },
    };
    for (const Case& c : cases) {
        FormatSettings f;
        f.FrameOn = c.frameOn;
        f.FrameWidthMM = c.frame;
        // None of the cases expects 7, so a side that was not set is noticed.
        f.Margins = { 7, 7, 7, 7 };
        FormatSettings out = SetPageMargins(f, c.value, c.geometry);
        ExpectMargins(out.Margins, c.expected, c.what);
        EXPECT_EQ(out.WidthMM, f.WidthMM) << c.what;
        EXPECT_EQ(out.FrameOn, f.FrameOn) << c.what;
    }
}

// The grid follows from format, frame and margins together. "9 x 13" with a 5 mm frame needs 100 x
// 140 mm per picture; margins of 7 leave 196 x 283 mm, hence one column and two rows. Without the
// frame, 4 mm margins leave 202 x 289 mm, enough for two columns of 90 mm.
TEST(ApplyFormatPreset, SetsFormatFrameAndMargins)
{
    struct Case {
        const char* preset;
        bool frameOnBefore;
        double frameBefore;
        double width, height;
        bool frameOn;
        PageMarginsMM margins;
        int cols, rows;
    };
    // A4 with 4 mm printer borders; the margins stand at 7 before each preset.
    const Case cases[] = {
        { "8x (10 x 7)", true, 5, 100, 70, false, { 4, 4, 4, 4 }, 2, 4 },
        { "1x (20 x 28)", false, 5, 200, 280, false, { 4, 4, 4, 4 }, 1, 1 },
        { "8x (9,4 x 6,3)", false, 5, 94, 63, true, { 0, 0, 0, 0 }, 2, 4 },
        { "1x (19,8 x 28,5)", false, 5, 198, 285, true, { 0, 0, 0, 0 }, 1, 1 },
        { "13 x 18", false, 5, 180, 130, false, { 4, 4, 4, 4 }, 1, 2 },
        { "9 x 13", true, 5, 90, 130, true, { 7, 7, 7, 7 }, 1, 2 }, // frame in use: margins kept
        { "9 x 13", false, 5, 90, 130, false, { 4, 4, 4, 4 }, 2, 2 },
        { "9 x 13", true, 0, 90, 130, true, { 4, 4, 4, 4 }, 2, 2 }, // a 0 mm frame is not in use
    };
    for (const Case& c : cases) {
        FormatSettings f;
        f.FrameOn = c.frameOnBefore;
        f.FrameWidthMM = c.frameBefore;
        f.Margins = { 7, 7, 7, 7 };
        // No preset has the ratio 1.25, so this shows that a preset sets width and height without
        // renewing the kept ratio, even while the lock is on.
        f.KeptRatio = 1.25;
        f.LockRatio = true;
        const PageGeometry g = A4Geometry(4);
        FormatSettings out = ApplyFormatPreset(f, Preset(c.preset), g);
        const std::string what = std::string(c.preset) + (c.frameOnBefore ? " framed" : "");
        EXPECT_EQ(out.WidthMM, c.width) << what;
        EXPECT_EQ(out.HeightMM, c.height) << what;
        EXPECT_EQ(out.FrameOn, c.frameOn) << what;
        // Presets tick or untick the frame but never change its width. The "Mit Rand" sizes count
        // on that: with 5 mm, 94 x 63 becomes 104 x 73, and two by four of these take 208 x 292
        // mm.
        EXPECT_EQ(out.FrameWidthMM, c.frameBefore) << what;
        ExpectMargins(out.Margins, c.margins, what);
        EXPECT_EQ(out.KeptRatio, 1.25) << what;
        EXPECT_TRUE(out.LockRatio) << what;
        // No pictures are passed; columns and rows come from the sheet and the format alone.
        LayoutResult r = LayoutPictures(LayoutInput { g, out, {} });
        EXPECT_EQ(r.Cols, c.cols) << what;
        EXPECT_EQ(r.Rows, c.rows) << what;
    }
}

// The kept ratio is neither inverted nor renewed by the swap. It starts at 90 / 70 while the
// format is 90.5 / 70, so a ratio worked out afresh would differ even after the second swap.
TEST(SwapFormatOrientation, TwiceGivesBackTheFormat)
{
    FormatSettings f;
    f.WidthMM = 70;
    f.HeightMM = 90.5;
    f.KeptRatio = 90.0 / 70;
    f.LockRatio = true;
    FormatSettings once = SwapFormatOrientation(f);
    EXPECT_EQ(once.WidthMM, 90.5);
    EXPECT_EQ(once.HeightMM, 70);
    EXPECT_EQ(once.KeptRatio, f.KeptRatio);
    EXPECT_TRUE(once.LockRatio);
    FormatSettings twice = SwapFormatOrientation(once);
    EXPECT_EQ(twice.WidthMM, 70);
    EXPECT_EQ(twice.HeightMM, 90.5);
}

// The kept ratio is height / width. Unlocked, a rule renews it from the two lengths, 90 / 80 in
// the second case, but not when it has just raised its own length to 1. Locked, the other length
// follows, rounded to one decimal: 71 x 90 / 70 = 91.29 gives 91.3, and back, 91.3 x 70 / 90 =
// 71.01 gives 71.
TEST(WidthAndHeightRules, LockAndLowerLimit)
{
    struct Case {
        const char* what;
        bool height; // height rule, else width rule
        double w, h, ratio;
        bool lock;
        double expectW, expectH, expectRatio;
        bool refresh;
    };
    const Case cases[] = {
        { "width below 1", false, 0.5, 90, 1.25, false, 1, 90, 1.25, true },
        { "width renews ratio", false, 80, 90, 1.25, false, 80, 90, 90.0 / 80, true },
        { "locked width carries height", false, 71, 90, 90.0 / 70, true, 71, 91.3, 90.0 / 70,
            true },
        { "height below 1", true, 70, 0.2, 1.25, false, 70, 1, 1.25, true },
        { "height raises width first", true, 0, 90, 1.25, false, 1, 90, 90, true },
        { "locked height carries width", true, 70, 91.3, 90.0 / 70, true, 71, 91.3, 90.0 / 70,
            true },
        { "tiny kept ratio is renewed", true, 70, 90, 0.0005, true, 70, 90, 90.0 / 70, true },
    };
    for (const Case& c : cases) {
        FormatSettings f;
        f.WidthMM = c.w;
        f.HeightMM = c.h;
        f.KeptRatio = c.ratio;
        f.LockRatio = c.lock;
        // The height rule also lifts the width to 1 before it divides by it, hence the ratio 90
        // for a width of 0. A kept ratio of 0.0005 is renewed instead of used, as it would ask for
        // a width of 180000 mm.
        FormatChange out = c.height ? ApplyHeightRule(f) : ApplyWidthRule(f);
        EXPECT_DOUBLE_EQ(out.Format.WidthMM, c.expectW) << c.what;
        EXPECT_DOUBLE_EQ(out.Format.HeightMM, c.expectH) << c.what;
        EXPECT_DOUBLE_EQ(out.Format.KeptRatio, c.expectRatio) << c.what;
        EXPECT_EQ(out.Refresh, c.refresh) << c.what;
    }
}

// Guards the division by a zero width, which would otherwise give an infinite ratio.
TEST(InitialKeptRatio, ZeroWidthGivesOne)
{
    EXPECT_DOUBLE_EQ(InitialKeptRatio(70, 90), 90.0 / 70);
    EXPECT_EQ(InitialKeptRatio(0, 90), 1.0);
}

// The format keeps its orientation and the picture is turned to suit: 3000 x 2000 in 70 x 90 gives
// 90 / 1.5 = 60 wide. For the A-series picture 90 / 1.414 = 63.65 becomes 63.6, and 63.6 x 1.414 =
// 89.93 becomes 89.9.
TEST(AutoFormatFromPicture, FitsFirstPictureIntoFormat)
{
    struct Case {
        const char* what;
        double w, h, pixelW, pixelH;
        double expectW, expectH;
    };
    const Case cases[] = {
        { "landscape picture, portrait format", 70, 90, 3000, 2000, 60, 90 },
        { "portrait picture, portrait format", 70, 90, 2000, 3000, 60, 90 },
        { "portrait picture, landscape format", 90, 70, 2000, 3000, 90, 60 },
        { "square picture", 70, 90, 500, 500, 70, 70 },
        // The width goes through its one-decimal edit before the height is fitted to it.
        { "A-series picture", 70, 90, 1000, 1414, 63.6, 89.9 },
    };
    for (const Case& c : cases) {
        FormatSettings f;
        f.WidthMM = c.w;
        f.HeightMM = c.h;
        f.KeptRatio = 2;
        f.LockRatio = true;
        AutoFormatResult r = AutoFormatFromPicture(f, OrientedRatio(c.pixelH, c.pixelW));
        ASSERT_TRUE(r.Done) << c.what;
        EXPECT_DOUBLE_EQ(r.Format.WidthMM, c.expectW) << c.what;
        EXPECT_DOUBLE_EQ(r.Format.HeightMM, c.expectH) << c.what;
        // Comes from the rounded lengths, not from the picture, and replaces the old ratio of 2
        // although the lock is on.
        EXPECT_DOUBLE_EQ(r.Format.KeptRatio, c.expectH / c.expectW) << c.what;
        EXPECT_TRUE(r.Format.LockRatio) << c.what;
    }
}

// Without a ratio the settings come back untouched, here with the default format of 70 x 90, and
// the message is what the user gets to read.
TEST(AutoFormatFromPicture, NeedsAPicture)
{
    FormatSettings f;
    f.KeptRatio = 2;
    AutoFormatResult r = AutoFormatFromPicture(f, std::nullopt);
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(r.Message, QString::fromUtf8("Es muß mindestens ein Bild geladen sein"));
    EXPECT_EQ(r.Format.WidthMM, 70);
    EXPECT_EQ(r.Format.HeightMM, 90);
    EXPECT_EQ(r.Format.KeptRatio, 2);
}

// A ratio of 0.0 is still a value, unlike nullopt, so the call counts as done and must not leave a
// format with a zero side.
TEST(AutoFormatFromPicture, UnloadedPictureKeepsAUsableFormat)
{
    FormatSettings f;
    AutoFormatResult r = AutoFormatFromPicture(f, 0.0);
    ASSERT_TRUE(r.Done);
    EXPECT_EQ(r.Format.WidthMM, 1); // the width rule's lower limit
    EXPECT_EQ(r.Format.HeightMM, 90);
}

// Halves go away from zero, judged by the exact binary value: 0.25 is a true half and gives 0.3,
// while 5.55 is stored slightly below and gives 5.5. Multiplying by ten first would round it to
// 55.5 and end at 5.6.
TEST(RoundToEditDecimal, MatchesTheOneDecimalEdit)
{
    struct Case {
        double value, expected;
    };
    const Case cases[] = { { 0.25, 0.3 }, { 1.25, 1.3 }, { 0.05, 0.1 }, { 5.55, 5.5 },
        { -0.25, -0.3 }, { 91.2857, 91.3 }, { 89.93, 89.9 }, { 4.2333, 4.2 }, { 2.675, 2.7 },
        { 123456.75, 123456.8 }, { 70, 70 }, { 0, 0 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToEditDecimal(c.value), c.expected) << c.value;
    // A small negative value keeps its sign as -0; callers that must not show "-0.0" have to
    // remove it themselves.
    EXPECT_TRUE(std::signbit(RoundToEditDecimal(-0.04)));
    EXPECT_EQ(RoundToEditDecimal(1e20), 1e20);
    EXPECT_TRUE(std::isnan(RoundToEditDecimal(std::numeric_limits<double>::quiet_NaN())));
}

// Rounding to the nearest tenth would turn 4.2333 into 4.2 and put the picture's edge into the
// unprintable strip.
TEST(AutomaticMarginsRounding, RoundUpSoPicturesStayPrintable)
{
    PageGeometry g;
    g.MarginLeftMM = 4.2333; // 100 px at 600 dpi
    g.MarginTopMM = 4.2; // exactly a tenth already
    g.MarginRightMM = 3.9667;
    g.MarginBottomMM = 0.04;
    const PageMarginsMM m = AutomaticMargins(g, 0);
    EXPECT_DOUBLE_EQ(m.Left, 4.3);
    EXPECT_DOUBLE_EQ(m.Top, 4.2);
    EXPECT_DOUBLE_EQ(m.Right, 4.0);
    EXPECT_DOUBLE_EQ(m.Bottom, 0.1);
    EXPECT_DOUBLE_EQ(AutomaticMargins(g, 5).Right, -1.0); // 3.9667 - 5 = -1.033 rounds up
    // A printer without unprintable strips: every margin is +0, never -0 ("-0.0" in the edits).
    const PageMarginsMM none = AutomaticMargins(PageGeometry(), 0);
    // Tested by sign bit because -0.0 == 0.0 holds and an ordinary comparison would miss it.
    for (double v : { none.Top, none.Left, none.Right, none.Bottom })
        EXPECT_FALSE(std::signbit(v)) << v;
}
