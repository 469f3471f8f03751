/*
 * Checks the figures and advice derived from a print layout: effective resolution, the summary
 * line, paper names and arrangements that save sheets. Layouts come from LayoutPictures, or are
 * built by hand where a single resolution is tested. EffectivePpis gives an optional figure per
 * picture, SummariseSheets combines such figures with the layout, and SummaryText puts the result
 * into German. FindBetterArrangement starts from the settings and a picture count instead. An
 * unknown resolution or absent advice is an empty optional, not a zero.
 */
#include "core/layout/a4geometry.h"
#include "core/layout/sheetinsight.h"

#include <gtest/gtest.h>

namespace
{
// A frame width above 0 also ticks the frame. One margin serves all four sides.
FormatSettings Format(double w, double h, double margin = 0, double frame = 0)
{
    FormatSettings f;
    f.WidthMM = w;
    f.HeightMM = h;
    f.FrameOn = frame > 0;
    f.FrameWidthMM = frame;
    f.Margins = { margin, margin, margin, margin };
    return f;
}

// Fills in just the turn and the printed size, which is what the resolution cases vary; position
// plays no part in them.
PictureLayout Place(double w, double h, bool rotated)
{
    PictureLayout p;
    p.Rotated = rotated;
    p.Picture = { 0, 0, w, h };
    return p;
}
} // namespace

// Pixels are divided by inches (mm / 25.4) for each side, and the lower figure counts. 1200 pixels
// over 101.6 mm are 1200 / 4 = 300, while over 50.8 mm they would be 600. For a turned picture the
// pixel sides change places first: 640 x 480 gives 480 / 5 = 96 across 127 mm.
TEST(EffectivePpi, SmallerSideAtThePrintedSizeTurnedWithThePicture)
{
    struct Case {
        QSize pixels;
        PictureLayout place;
        std::optional<double> ppi;
    } cases[] = {
        { { 1200, 1800 }, Place(101.6, 152.4, false), 300.0 }, // 4 x 6 in
        { { 1800, 1200 }, Place(101.6, 152.4, true), 300.0 }, // landscape turned into portrait
        { { 1200, 1200 }, Place(101.6, 50.8, false), 300.0 }, // the width limits
        { { 640, 480 }, Place(127, 127 * 4 / 3.0, true), 96.0 }, // a phone shot 13 cm wide
        { { 0, 0 }, Place(100, 100, false), std::nullopt }, // not loaded
        { { 100, 100 }, Place(0, 100, false), std::nullopt },
    };
    for (const Case& c : cases) {
        const auto ppi = EffectivePpi(c.pixels, c.place);
        // Has to stop the test on a mismatch, because *c.ppi is read below whenever ppi holds a
        // value.
        ASSERT_EQ(ppi.has_value(), c.ppi.has_value()) << c.pixels.width();
        if (ppi) {
            EXPECT_NEAR(*ppi, *c.ppi, 1e-9) << c.pixels.width();
        }
    }
}

TEST(EffectivePpi, FromTheLayoutTheFrameBandDoesNotCount)
{
    // 100 x 150 mm with a 5 mm band: the picture itself is printed at 100 x 150.
    const std::vector<double> ratios { OrientedRatio(1772, 1181), OrientedRatio(1181, 1772) };
    const LayoutResult layout = LayoutPictures({ A4Geometry(), Format(100, 150, 0, 5), ratios });
    ASSERT_TRUE(layout.Fits());
    const QSize pixels[] = { { 1181, 1772 }, { 1772, 1181 } };
    // Measured over the 110 mm wide frame, 1181 pixels would give only about 273 ppi, well outside
    // the tolerance of 0.5.
    const auto ppis = EffectivePpis(layout, pixels);
    ASSERT_EQ(ppis.size(), 2u);
    EXPECT_NEAR(*ppis[0], 300, 0.5);
    EXPECT_NEAR(*ppis[1], 300, 0.5); // turned into the portrait format
    // The text cuts the fraction off, 96.4 to 96.
    EXPECT_EQ(LowResolutionText(96.4, { 0, 0, 130, 180 }),
        QStringLiteral("nur 96 ppi bei 130 x 180 mm — für gute Drucke mindestens 150 ppi "
                       "(besser 300)"));
}

TEST(SheetSummary, FiguresOfTheSheetsUsed)
{
    // Nine 100 x 70 mm pictures, 8 to an A4 sheet: 2 sheets, 9 x 7000 mm² of 2 x 62370 mm².
    const std::vector<double> ratios(9, OrientedRatio(700, 1000));
    const LayoutResult layout = LayoutPictures({ A4Geometry(), Format(100, 70), ratios });
    std::vector<std::optional<double>> ppis(9, 400.0);
    // The lowest known figure, so index 4 must be found; the empty entry at 7 must be skipped, not
    // taken as 0.
    ppis[4] = 212.6;
    ppis[7] = std::nullopt; // not known
    const auto summary = SummariseSheets(layout, A4Geometry(), ppis);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->SmallestIndex, 4);
    // 63000 / 124740 is 50.5 %, rounded to 51, whereas 212.6 ppi is cut to 212, so the resolution
    // is never shown better than it is.
    EXPECT_EQ(SummaryText(*summary, QStringLiteral("IMG_0042.jpg")),
        QStringLiteral("9 Bilder auf 2 Blatt A4 · 8 je Blatt · Papier genutzt 51 % · kleinste "
                       "Auflösung 212 ppi (IMG_0042.jpg)"));

    const std::vector<double> one { OrientedRatio(700, 1000) };
    const LayoutResult single = LayoutPictures({ A4Geometry(), Format(100, 70), one });
    const std::optional<double> unknown[] = { std::nullopt };
    // With no known resolution the last part of the line is dropped, and one picture takes the
    // singular "Bild". 7000 / 62370 gives the 11 %.
    EXPECT_EQ(SummaryText(*SummariseSheets(single, A4Geometry(), unknown), QString()),
        QStringLiteral("1 Bild auf 1 Blatt A4 · 8 je Blatt · Papier genutzt 11 %"));

    // A format that fits nowhere, or no pictures: no summary.
    EXPECT_FALSE(SummariseSheets(
        LayoutPictures({ A4Geometry(), Format(300, 70), one }), A4Geometry(), unknown));
    EXPECT_FALSE(
        SummariseSheets(LayoutPictures({ A4Geometry(), Format(100, 70), {} }), A4Geometry(), {}));
}

// Sizes are matched with some tolerance, as 297.4 x 209.6 still counts as A4, and the order of the
// sides does not matter.
TEST(PaperName, CommonSheetsInEitherOrientationOtherwiseTheSize)
{
    EXPECT_EQ(PaperName(210, 297), QStringLiteral("A4"));
    EXPECT_EQ(PaperName(297.4, 209.6), QStringLiteral("A4"));
    EXPECT_EQ(PaperName(215.9, 279.4), QStringLiteral("Letter"));
    EXPECT_EQ(PaperName(101.6, 152.4), QStringLiteral("10 x 15 cm"));
    EXPECT_EQ(PaperName(100, 100), QStringLiteral("100 x 100 mm"));
}

// A change is offered only if it lowers the sheet count. Turning the paper and turning the format
// both give 2 sheets for eight 130 x 90, and the paper wins the tie if it can turn. For four 90 x
// 130 with 20 mm margins either turn would need 2 sheets, so the automatic margins with 1 win.
TEST(BetterArrangement, FewestSheetsAmongWhatAUserCouldSetByHand)
{
    struct Case {
        const char* what;
        FormatSettings format;
        int count;
        bool paperCanTurn;
        std::optional<Arrangement> change;
        int sheets;
        QString text;
    } cases[] = {
        // 130 x 90 on A4 portrait: 1 x 3 per sheet; turned 2 x 2.
        { "paper turned", Format(130, 90), 8, true, Arrangement::PaperTurned, 2,
            "Mit Papier quer: 2 statt 3 Blatt" },
        { "format turned where the paper cannot", Format(130, 90), 8, false,
            Arrangement::FormatTurned, 2, "Mit Bildformat hoch: 2 statt 3 Blatt" },
        // 20 mm margins leave room for one 90 x 130; the printer's 4 mm for four.
        { "automatic margins", Format(90, 130, 20), 4, true, Arrangement::AutomaticMargins, 1,
            "Mit Seitenrand Auto-Format: 1 statt 4 Blatt" },
        { "nothing saves a sheet", Format(100, 70), 9, true, std::nullopt, 0, {} },
        { "one sheet already", Format(130, 90), 3, true, std::nullopt, 0, {} },
        // 300 x 90 would fit the sheet turned; with nothing fitting now the window says why.
        { "fits nowhere now", Format(300, 90), 3, true, std::nullopt, 0, {} },
        { "no pictures", Format(130, 90), 0, true, std::nullopt, 0, {} },
    };
    for (const Case& c : cases) {
        // The ratios stay empty: the picture count is passed separately, since the grid depends on
        // the format alone.
        const LayoutInput input { A4Geometry(4), c.format, {} };
        const auto better = FindBetterArrangement(input, c.count, c.paperCanTurn);
        ASSERT_EQ(better.has_value(), c.change.has_value()) << c.what;
        if (!better)
            continue;
        EXPECT_EQ(better->Change, *c.change) << c.what;
        EXPECT_EQ(better->Sheets, c.sheets) << c.what;
        EXPECT_EQ(ArrangementText(*better), c.text) << c.what;
    }
}

// The four strips differ in width, so one lost or doubled would change the sum of 24. Turning
// twice must bring the right strip to the left; a mere swap there and back would restore 3 instead
// of 4.
TEST(BetterArrangement, TurnedSheetSwapsSidesAndKeepsTheStripsWithTheirEdges)
{
    PageGeometry g = A4Geometry();
    g.MarginLeftMM = 3;
    g.MarginTopMM = 5;
    g.MarginRightMM = 4;
    g.MarginBottomMM = 12;
    const PageGeometry t = TurnedSheet(g);
    EXPECT_EQ(t.PaperWidthMM, 297);
    EXPECT_EQ(t.PaperHeightMM, 210);
    EXPECT_EQ(t.PageRatio, -g.PageRatio);
    // Turned a quarter: the four strips go round, none is lost or doubled.
    EXPECT_EQ(t.MarginLeftMM + t.MarginTopMM + t.MarginRightMM + t.MarginBottomMM, 24);
    EXPECT_EQ(TurnedSheet(t).MarginLeftMM, g.MarginRightMM); // half a turn
}
