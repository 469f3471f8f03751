#pragma once
// One-click settings of the picture format and the page margins: the twelve format presets of
// the "Bildformat" menu, the margin presets of the "Druckseite" menu, automatic margins, the
// landscape/portrait swap and the automatic picture format. Each is a function from the
// current FormatSettings to the new ones; the window writes the result into its controls and
// refreshes the layout. Lengths in mm; every length that goes into an edit comes back rounded
// to the edit's one decimal, so the struct holds what the controls will hold.
#include "core/layout/formatsettings.h"
#include "core/layout/pagegeometry.h"

#include <QString>

#include <optional>
#include <span>

// What a preset does with the "Rand" box.
enum class PresetFrame { Untick, Tick, Leave };
// What a preset does with the page margins afterwards.
enum class PresetMargins {
    Automatic,
    Zero,
    AutomaticUnlessFrameInUse, // a frame is in use when "Rand" is ticked and its width is not 0
};

struct FormatPreset {
    const char* Group; // menu heading: "Randlos", "Mit Rand", "Standard"
    const char* MenuText; // entry as the menu shows it, e.g. "8x (10 x 7)"
    double WidthMM;
    double HeightMM;
    PresetFrame Frame;
    PresetMargins Margins;
};

// The twelve presets in menu order: four "Randlos", four "Mit Rand", four "Standard".
std::span<const FormatPreset> FormatPresets();

struct MarginPreset {
    const char* MenuText; // e.g. "Seitenrand 5mm"
    double ValueMM; // the SetPageMargins argument; negative means automatic
};

// The four entries of the "Druckseite" menu, automatic first.
std::span<const MarginPreset> MarginPresets();

// Automatic margins: the picture inside its frame band starts where the printer can print.
// Top and left never go below 0; right and bottom go negative when the frame band is wider
// than the printer's border there (the band then lies in the unprintable strip).
PageMarginsMM AutomaticMargins(const PageGeometry& g, double frameMM);

// Value >= 0 sets all four margins to it; a negative value sets the automatic margins for the
// frame band in use. Pass the geometry just read from the printer.
FormatSettings SetPageMargins(FormatSettings f, double valueMM, const PageGeometry& g);

// A format preset: width and height, the "Rand" box, then the margins. The kept ratio and the
// lock stay as they were.
FormatSettings ApplyFormatPreset(
    FormatSettings f, const FormatPreset& preset, const PageGeometry& g);

// "Quer <-> Hoch": width and height change places; the kept ratio stays, so with the lock down
// the next width or height change applies the ratio kept from before the swap.
FormatSettings SwapFormatOrientation(FormatSettings f);

// The kept ratio at the main window's first activation: H / W, or 1 for a width of 0.
double InitialKeptRatio(double widthMM, double heightMM);

// Result of a width or height change: whether the layout must be refreshed.
struct FormatChange {
    FormatSettings Format;
    bool Refresh = false;
};

// Leaving or spinning "Breite": a width of 1 mm or less becomes 1 (ratio kept); otherwise the
// lock carries the height along (H = W x kept ratio), or without the lock the ratio is renewed.
// Either way the layout is refreshed, so the preview always shows what will print.
FormatChange ApplyWidthRule(FormatSettings f);
// Leaving or spinning "Höhe": the width is raised to 1 mm if needed; a height of 1 mm or less
// becomes 1 (ratio kept); otherwise the lock (with a kept ratio above 0.001) carries the width
// along, or the ratio is renewed. The layout is refreshed either way.
FormatChange ApplyHeightRule(FormatSettings f);

// "Bild Auto-Format": the largest rectangle with the first picture's proportions, in the
// current format's orientation, that fits in the current format; the ratio is renewed from it.
// The lock stays as it was. Without a picture nothing changes and Message says why.
struct AutoFormatResult {
    bool Done = false;
    QString Message; // German text for the user when not Done
    FormatSettings Format;
};
AutoFormatResult AutoFormatFromPicture(
    const FormatSettings& f, std::optional<double> firstPictureRatio);
