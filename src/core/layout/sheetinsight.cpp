/*
 * Derives figures and German texts from a sheet layout. EffectivePpis produces the list that
 * SummariseSheets searches for its smallest value, and SummaryText words that summary. Separately,
 * FindBetterArrangement lays out changed copies of the input, counts their sheets and returns the
 * best one for ArrangementText. An empty optional means there is nothing to report, so callers
 * test it before asking for a text.
 */
#include "core/layout/sheetinsight.h"

#include "core/layout/formatpresets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMMPerInch = 25.4;

// Pictures of a layout with PerPage places each need this many sheets.
int SheetsFor(int count, int perPage)
{
    // Rounds up: 23 pictures at 8 per sheet give (23 + 7) / 8 = 3. PerPage is 0 when the format
    // fits nowhere, which must not reach the division.
    return perPage > 0 ? (count + perPage - 1) / perPage : 0;
}

// Sheets the pictures need with Input; 0 when the format fits nowhere.
int SheetsWith(const LayoutInput& input, int count)
{
    LayoutInput grid = input;
    grid.Ratios = {}; // the grid alone: the pictures' places are not needed to count sheets
    // Without ratios the layout's own PageCount is 0, so the sheets are worked out from PerPage
    // and the caller's count.
    return SheetsFor(count, LayoutPictures(grid).PerPage);
}

QString Percent(double fraction)
{
    return QString::number(std::lround(fraction * 100));
}
} // namespace

std::optional<double> EffectivePpi(QSize pixels, const PictureLayout& place)
{
    // Written as !(x > 0) so that a NaN length is turned away too.
    if (pixels.width() <= 0 || pixels.height() <= 0 || !(place.Picture.Width > 0)
        || !(place.Picture.Height > 0))
        return std::nullopt;
    // Pixels describe the upright picture, the place describes it as printed, so a turned picture
    // needs its sides swapped first. 3000 x 2000 pixels turned onto 100 x 150 mm count as 2000 x
    // 3000, and both sides give 508 ppi; unswapped, the smaller side would give about 339.
    const QSize shown = place.Rotated ? pixels.transposed() : pixels;
    return std::min(shown.width() / (place.Picture.Width / kMMPerInch),
        shown.height() / (place.Picture.Height / kMMPerInch));
}

std::vector<std::optional<double>> EffectivePpis(
    const LayoutResult& layout, std::span<const QSize> pixels)
{
    std::vector<std::optional<double>> ppis(pixels.size());
    if (!layout.Fits())
        return ppis;
    // The lists may differ in length: the result has one entry per pixel size, and those without a
    // place stay empty.
    const std::size_t n = std::min(pixels.size(), layout.Pictures.size());
    for (std::size_t i = 0; i < n; ++i)
        ppis[i] = EffectivePpi(pixels[i], layout.Pictures[i]);
    return ppis;
}

QString PpiText(double ppi)
{
    // Rounded down so that a value under kLowPpi is not shown as having reached it: 149.6 reads
    // 149, not 150.
    return QString::number(std::floor(ppi), 'f', 0);
}

QString LowResolutionText(double ppi, const RectMM& picture)
{
    return QStringLiteral("nur %1 ppi bei %2 x %3 mm — für gute Drucke mindestens %4 ppi "
                          "(besser 300)")
        .arg(PpiText(ppi))
        .arg(std::lround(picture.Width))
        .arg(std::lround(picture.Height))
        .arg(int(kLowPpi));
}

QString PaperName(double widthMM, double heightMM)
{
    struct Sheet {
        const char* name;
        double shortMM, longMM;
    };
    static constexpr Sheet sheets[] = { { "A3", 297, 420 }, { "A4", 210, 297 }, { "A5", 148, 210 },
        { "A6", 105, 148 }, { "Letter", 215.9, 279.4 }, { "Legal", 215.9, 355.6 },
        { "10 x 15 cm", 101.6, 152.4 }, { "13 x 18 cm", 127, 177.8 } };
    // Comparing short side with short and long with long matches either orientation with one entry
    // per sheet. The tolerance of 1.5 mm lets 216 x 279 pass as Letter. The fallback text keeps
    // the sides in the order given.
    const double s = std::min(widthMM, heightMM);
    const double l = std::max(widthMM, heightMM);
    for (const Sheet& sheet : sheets)
        if (std::abs(s - sheet.shortMM) <= 1.5 && std::abs(l - sheet.longMM) <= 1.5)
            return QString::fromLatin1(sheet.name);
    return QStringLiteral("%1 x %2 mm").arg(std::lround(widthMM)).arg(std::lround(heightMM));
}

std::optional<SheetSummary> SummariseSheets(const LayoutResult& layout,
    const PageGeometry& geometry, std::span<const std::optional<double>> ppis)
{
    if (!layout.Fits() || layout.Pictures.empty() || layout.PageCount <= 0)
        return std::nullopt;
    SheetSummary s;
    s.Pictures = int(layout.Pictures.size());
    s.Sheets = layout.PageCount;
    s.PerSheet = layout.PerPage;
    s.Paper = PaperName(geometry.PaperWidthMM, geometry.PaperHeightMM);
    double printed = 0;
    for (const PictureLayout& p : layout.Pictures)
        printed += p.Frame.Width * p.Frame.Height;
    // The paper of all sheets counts, including the unfilled part of the last one. Eight frames of
    // 50 x 70 mm on one A4 sheet use 28000 / 62370, about 0.45.
    const double paper = geometry.PaperWidthMM * geometry.PaperHeightMM * s.Sheets;
    s.PaperUsed = paper > 0 ? std::clamp(printed / paper, 0.0, 1.0) : 0;
    // Unknown resolutions are skipped, and the strict comparison keeps the first picture on a tie.
    // The index counts in ppis, so that list must be in the layout's picture order for
    // SmallestIndex to name the right picture.
    for (std::size_t i = 0; i < ppis.size(); ++i)
        if (ppis[i] && (!s.SmallestPpi || *ppis[i] < *s.SmallestPpi)) {
            s.SmallestPpi = ppis[i];
            s.SmallestIndex = int(i);
        }
    return s;
}

QString SummaryText(const SheetSummary& s, const QString& smallestName)
{
    QString text = QStringLiteral("%1 %2 auf %3 Blatt %4 · %5 je Blatt · Papier genutzt %6 %")
                       .arg(s.Pictures)
                       .arg(s.Pictures == 1 ? QStringLiteral("Bild") : QStringLiteral("Bilder"))
                       .arg(s.Sheets)
                       .arg(s.Paper)
                       .arg(s.PerSheet)
                       .arg(Percent(s.PaperUsed));
    if (s.SmallestPpi)
        text += QStringLiteral(" · kleinste Auflösung %1 ppi (%2)")
                    .arg(PpiText(*s.SmallestPpi), smallestName);
    return text;
}

PageGeometry TurnedSheet(const PageGeometry& g)
{
    PageGeometry t = g;
    std::swap(t.PrintWidthMM, t.PrintHeightMM);
    std::swap(t.PaperWidthMM, t.PaperHeightMM);
    // A quarter turn counter-clockwise: the old top edge becomes the left one and the old right
    // edge the top. The values are read from g because t is already partly changed.
    t.MarginLeftMM = g.MarginTopMM;
    t.MarginTopMM = g.MarginRightMM;
    t.MarginRightMM = g.MarginBottomMM;
    t.MarginBottomMM = g.MarginLeftMM;
    std::swap(t.DotsPerMMX, t.DotsPerMMY);
    std::swap(t.PageWidthPx, t.PageHeightPx);
    std::swap(t.PaperWidthPx, t.PaperHeightPx);
    t.OffsetXPx = g.OffsetYPx;
    // The new top strip is the old right one, which has no field in pixels and is what remains of
    // the paper's width: 4960 - 4760 - 80 = 120.
    t.OffsetYPx = g.PaperWidthPx - g.PageWidthPx - g.OffsetXPx;
    // The sign of the ratio carries the orientation, so turning the sheet flips it.
    t.PageRatio = -g.PageRatio;
    return t;
}

std::optional<BetterArrangement> FindBetterArrangement(
    const LayoutInput& now, int count, bool paperCanTurn)
{
    const int sheetsNow = SheetsWith(now, count);
    // One sheet cannot be bettered, and 0 means the present format fits nowhere, which leaves
    // nothing to compare with.
    if (count <= 0 || sheetsNow <= 1)
        return std::nullopt;
    std::optional<BetterArrangement> best;
    auto consider = [&](Arrangement change, const LayoutInput& input, bool landscape) {
        const int sheets = SheetsWith(input, count);
        // Zero sheets would look like the best result but means that nothing fits. A later
        // candidate has to be strictly better, so the order of the calls below decides ties.
        if (sheets > 0 && sheets < sheetsNow && (!best || sheets < best->Sheets))
            best = BetterArrangement { change, sheets, sheetsNow, landscape };
    };
    if (paperCanTurn) {
        LayoutInput turned = now;
        turned.Geometry = TurnedSheet(now.Geometry);
        consider(Arrangement::PaperTurned, turned,
            turned.Geometry.PaperWidthMM > turned.Geometry.PaperHeightMM);
    }
    // Each candidate starts from a fresh copy of now, so the changes are tried singly and never
    // combined.
    LayoutInput swapped = now;
    swapped.Format = SwapFormatOrientation(now.Format);
    consider(Arrangement::FormatTurned, swapped, swapped.Format.WidthMM > swapped.Format.HeightMM);
    // Automatic margins only where they are smaller: larger ones cannot save a sheet, and a
    // user who typed small margins on purpose is not offered the printer's.
    LayoutInput automatic = now;
    automatic.Format = SetPageMargins(now.Format, -1, now.Geometry);
    const PageMarginsMM& a = automatic.Format.Margins;
    const PageMarginsMM& m = now.Format.Margins;
    // One larger margin rules the change out, even when the other three shrink.
    if (a.Top <= m.Top && a.Left <= m.Left && a.Right <= m.Right && a.Bottom <= m.Bottom)
        consider(Arrangement::AutomaticMargins, automatic, false);
    return best;
}

QString ArrangementText(const BetterArrangement& b)
{
    QString change;
    switch (b.Change) {
    case Arrangement::PaperTurned:
        change
            = b.ToLandscape ? QStringLiteral("Mit Papier quer") : QStringLiteral("Mit Papier hoch");
        break;
    case Arrangement::FormatTurned:
        change = b.ToLandscape ? QStringLiteral("Mit Bildformat quer")
                               : QStringLiteral("Mit Bildformat hoch");
        break;
    // ToLandscape plays no part here; FindBetterArrangement passes false for it.
    case Arrangement::AutomaticMargins:
        change = QStringLiteral("Mit Seitenrand Auto-Format");
        break;
    }
    return QStringLiteral("%1: %2 statt %3 Blatt").arg(change).arg(b.Sheets).arg(b.SheetsNow);
}
