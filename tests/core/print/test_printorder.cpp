// The checks before printing as findings, in the order the user meets them, and the pictures
// to print taken from the one layout result.
#include "core/print/printorder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A4 at 600 dpi with 4 mm unprintable strips, and a layout of PerPage pictures over Pages.
PrintCheckInput Input(int pictures, int perPage = 8)
{
    PrintCheckInput in;
    in.PictureCount = pictures;
    in.Geometry.PaperWidthMM = 210;
    in.Geometry.PaperHeightMM = 297;
    in.Geometry.PrintWidthMM = 202;
    in.Geometry.PrintHeightMM = 289;
    in.Geometry.MarginLeftMM = 4;
    in.Geometry.MarginTopMM = 4;
    in.Layout.FormatWidthMM = 100;
    in.Layout.FormatHeightMM = 70;
    in.Layout.PerPage = perPage;
    // Rounded up to whole sheets: 20 pictures at 8 per page give (20 + 7) / 8 = 3. With perPage 0
    // the count is set to 0 instead of dividing by zero.
    in.Layout.PageCount = perPage > 0 ? (pictures + perPage - 1) / perPage : 0;
    // 1 mm inside the 4 mm strips on the left and top, so a row has to move the picture before the
    // border check speaks.
    in.FirstPictureShown = RectMM { 5, 5, 100, 70 };
    // 1 TiB, enough to keep the space check silent until a row lowers it. The cast comes before
    // the shift because a 32-bit int cannot be shifted by 40.
    in.TemporaryFreeBytes = qint64(1) << 40;
    return in;
}

TEST(PrintOrder, FindingsInTheOrderTheUserMeetsThem)
{
    using F = PrintFinding;
    struct Row {
        const char* what;
        PrintCheckInput in;
        std::vector<F> expected;
    };
    std::vector<Row> rows;
    rows.push_back({ "ready", Input(3), {} });
    rows.push_back({ "no pictures", Input(0), { F::NoPictures } });
    PrintCheckInput border = Input(3);
    border.FirstPictureShown = RectMM { 3.9, 5, 100, 70 };
    rows.push_back({ "first picture in the left border", border, { F::PicturesInBorder } });
    border.FirstPictureShown = RectMM { 5, 3.9, 100, 70 };
    rows.push_back({ "first picture in the top border", border, { F::PicturesInBorder } });
    // Nothing fits on the sheet (PerPage 0), while the format keeps its 100 x 70 mm, so the sheet
    // is the reason and not a missing size.
    PrintCheckInput large = Input(3, 0);
    rows.push_back({ "format larger than the sheet", large, { F::FormatLargerThanSheet } });
    large.FirstPictureShown.reset();
    rows.push_back({ "nothing ever laid out", large, { F::FormatLargerThanSheet } });
    // The top edge is still at 3.9 from the row before, so border and size are both wrong here;
    // only the border finding is expected.
    border.Layout.PerPage = 0;
    rows.push_back({ "border before size", border, { F::PicturesInBorder } });
    // A template's width of 0, "nan" or "1e400" reads as 0: that is the reason, not the sheet.
    for (const double side : { 0.0, -0.0, -5.0, std::nan("") }) {
        // PerPage is 0 here too, yet the missing size must be the one finding. NaN needs care in
        // the check, since any ordered comparison with it is false.
        PrintCheckInput empty = Input(3, 0);
        empty.Layout.FormatWidthMM = side;
        rows.push_back({ "format without width", empty, { F::FormatWithoutSize } });
        empty = Input(3, 4); // a frame makes cells of a format without height fit
        empty.Layout.FormatHeightMM = side;
        rows.push_back({ "format without height", empty, { F::FormatWithoutSize } });
    }
    // 20 pictures fill three sheets, for which 1000 bytes are too few. Unlike the findings above,
    // short space does not end the list: the names question follows it.
    PrintCheckInput space = Input(20);
    space.TemporaryFreeBytes = 1000;
    space.Names = true;
    rows.push_back({ "space, then names", space, { F::TemporarySpaceShort, F::AskNames } });
    space.TemporaryFreeBytes = -1; // unknown: asked
    space.Names = false;
    rows.push_back({ "free space unknown", space, { F::TemporarySpaceShort } });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CheckPrint(r.in), r.expected);
    }
}

TEST(PrintOrder, TemporarySpaceIsOneBytePerPixelOfEachSheetPlusFivePercent)
{
    PageGeometry g;
    g.PrintWidthMM = 25.4;
    g.PrintHeightMM = 50.8;
    // At 100 dpi the area of 25.4 x 50.8 mm is 100 x 200 pixels; two sheets take 40000 bytes, and
    // five percent more makes 42000.
    EXPECT_EQ(TemporarySpaceEstimate(2, 100, g), 2 * 100 * 200 * 105 / 100);
}

TEST(PrintOrder, EveryFindingHasItsText)
{
    EXPECT_EQ(PrintFindingText(PrintFinding::NoPictures),
        QStringLiteral("Keine Bilder zum Drucken ausgewählt, Abbruch"));
    EXPECT_EQ(PrintFindingText(PrintFinding::AskNames),
        QStringLiteral("Bildnamen tatsächlich mit drucken ?"));
    for (PrintFinding f : { PrintFinding::PicturesInBorder, PrintFinding::FormatLargerThanSheet,
             PrintFinding::TemporarySpaceShort })
        EXPECT_FALSE(PrintFindingText(f).isEmpty());
    EXPECT_EQ(PrintFindingText(PrintFinding::FormatWithoutSize),
        QStringLiteral("Fehler: Bildformat ohne Breite oder Höhe (0 mm), Abbruch"));
}

TEST(PrintOrder, PicturesComeFromTheLayout)
{
    Catalogue catalogue(false);
    LayoutResult layout;
    EXPECT_TRUE(PrintPicturesFor(catalogue, layout).empty());
    // The layout now claims two pictures while the catalogue was given none.
    layout.Pictures.resize(2);
    EXPECT_TRUE(PrintPicturesFor(catalogue, layout).empty()); // never beyond the catalogue
}
} // namespace
