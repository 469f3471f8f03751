#pragma once
// What a layout means on paper before any is spent: the effective resolution of every picture
// at its place, a summary of the sheets (pictures, sheets, paper used, the smallest resolution)
// and the arrangement a user could set by hand that needs fewer sheets for the same pictures at
// the same size. All from the one layout result; nothing here changes it.
#include "core/layout/pagelayout.h"

#include <QSize>
#include <QString>

#include <optional>
#include <span>
#include <vector>

// Below this a print looks soft at reading distance; 300 is what photo printers resolve.
inline constexpr double kLowPpi = 150;

// Pixels per inch of a picture of Pixels (upright) printed at Place: the smaller of its two
// sides, turned where the layout turns it; the frame band does not count. Nothing for a picture
// whose size is not known (zero, not loaded) or a place of no size.
std::optional<double> EffectivePpi(QSize pixels, const PictureLayout& place);
// The effective resolution of every picture of Layout (pixel sizes in list order); nothing
// where it is not known, and for all when the layout fits nowhere.
std::vector<std::optional<double>> EffectivePpis(
    const LayoutResult& layout, std::span<const QSize> pixels);
// "nur 96 ppi bei 130 x 180 mm — für gute Drucke mindestens 150 ppi (besser 300)"
QString LowResolutionText(double ppi, const RectMM& picture);
// The figure shown in the list's "ppi" column: whole pixels per inch.
QString PpiText(double ppi);

// The common name of a sheet of that size in either orientation ("A4", "Letter", "10 x 15 cm"),
// or its size in mm.
QString PaperName(double widthMM, double heightMM);

struct SheetSummary {
    int Pictures = 0;
    int Sheets = 0;
    int PerSheet = 0;
    QString Paper; // PaperName of the sheet
    double PaperUsed = 0; // printed pictures with their frames over the sheets used, 0..1
    std::optional<double> SmallestPpi;
    int SmallestIndex = -1; // the picture of SmallestPpi
};
// Nothing for a layout that fits nowhere or an empty catalogue.
std::optional<SheetSummary> SummariseSheets(const LayoutResult& layout,
    const PageGeometry& geometry, std::span<const std::optional<double>> ppis);
// "23 Bilder auf 3 Blatt A4 · 8 je Blatt · Papier genutzt 81 % · kleinste Auflösung 212 ppi
// (IMG_0042.jpg)"; SmallestName is the file name of the summary's SmallestIndex.
QString SummaryText(const SheetSummary& summary, const QString& smallestName);

// The changes a user can make by hand that keep the pictures and their size.
enum class Arrangement {
    PaperTurned, // the sheet turned in "Drucker einrichten" (Hoch/Quer)
    FormatTurned, // "Quer <-> Hoch"
    AutomaticMargins, // "Seitenrand Auto-Format" instead of larger typed margins
};
struct BetterArrangement {
    Arrangement Change;
    int Sheets = 0; // with the change
    int SheetsNow = 0;
    bool ToLandscape = false; // the sheet or format after the change is landscape
};
// The arrangement among the alternatives that needs the fewest sheets for Count pictures, when
// it needs fewer than Now; the first in the order above on a tie. PaperCanTurn: the printer
// can print the sheet turned. Never one that fits nowhere.
std::optional<BetterArrangement> FindBetterArrangement(
    const LayoutInput& now, int count, bool paperCanTurn);
// "Mit Papier quer: 2 statt 3 Blatt"
QString ArrangementText(const BetterArrangement& better);
// The sheet of Geometry turned by a quarter: width and height, printable size and the
// unprintable strips change places.
PageGeometry TurnedSheet(const PageGeometry& geometry);
