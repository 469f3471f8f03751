#include "core/layout/formatpresets.h"

#include "core/pictures/fitting.h"

#include <array>
#include <cmath>

namespace
{

using enum PresetFrame;
using enum PresetMargins;

// "13 x 18" is a landscape cell (180 x 130), two to an A4 sheet; the other standard sizes are
// portrait. The "Mit Rand" sizes plus a 5 mm band give cells that tile A4 exactly.
constexpr std::array<FormatPreset, 12> kFormatPresets { {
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
} };

constexpr std::array<MarginPreset, 4> kMarginPresets { {
    { "Seitenrand Auto-Format", -1 },
    { "Seitenrand 0mm", 0 },
    { "Seitenrand 5mm", 5 },
    { "Seitenrand 10 mm", 10 },
} };

double MaxOfZero(double v)
{
    return MaxOf(0, v);
}

} // namespace

std::span<const FormatPreset> FormatPresets()
{
    return kFormatPresets;
}

std::span<const MarginPreset> MarginPresets()
{
    return kMarginPresets;
}

// The margin edits hold one decimal. Rounded to the nearest tenth, a printer border of 4.233 mm
// would become 4.2 and the pictures would start 0.03 mm inside the unprintable strip, so the
// print would refuse the very margins it was given: automatic margins round up instead.
static double UpToEditDecimal(double mm)
{
    const double tenths = std::ceil(mm * 10 - 1e-6); // a tenth computed as 4.2000000001 stays 4.2
    // A margin of exactly 0 comes out of the ceiling as -0, which the edit would show as "-0.0".
    return RoundToEditDecimal(tenths / 10) + 0.0;
}

PageMarginsMM AutomaticMargins(const PageGeometry& g, double frameMM)
{
    PageMarginsMM m;
    m.Top = UpToEditDecimal(MaxOfZero(g.MarginTopMM - frameMM));
    m.Left = UpToEditDecimal(MaxOfZero(g.MarginLeftMM - frameMM));
    m.Bottom = UpToEditDecimal(g.MarginBottomMM - frameMM);
    m.Right = UpToEditDecimal(g.MarginRightMM - frameMM);
    return m;
}

FormatSettings SetPageMargins(FormatSettings f, double valueMM, const PageGeometry& g)
{
    if (valueMM >= 0) {
        const double v = RoundToEditDecimal(valueMM);
        f.Margins = { v, v, v, v };
    } else {
        f.Margins = AutomaticMargins(g, f.EffectiveFrameMM());
    }
    return f;
}

FormatSettings ApplyFormatPreset(
    FormatSettings f, const FormatPreset& preset, const PageGeometry& g)
{
    f.WidthMM = RoundToEditDecimal(preset.WidthMM);
    f.HeightMM = RoundToEditDecimal(preset.HeightMM);
    if (preset.Frame == Untick)
        f.FrameOn = false;
    else if (preset.Frame == Tick)
        f.FrameOn = true;
    switch (preset.Margins) {
    case Automatic:
        return SetPageMargins(f, -1, g);
    case Zero:
        return SetPageMargins(f, 0, g);
    case AutomaticUnlessFrameInUse:
        if (f.FrameWidthMM == 0 || !f.FrameOn)
            return SetPageMargins(f, -1, g);
        return f;
    }
    return f;
}

FormatSettings SwapFormatOrientation(FormatSettings f)
{
    const double w = f.WidthMM;
    f.WidthMM = f.HeightMM;
    f.HeightMM = w;
    return f;
}

double InitialKeptRatio(double widthMM, double heightMM)
{
    return widthMM != 0 ? heightMM / widthMM : 1.0;
}

FormatChange ApplyWidthRule(FormatSettings f)
{
    if (f.WidthMM <= 1) {
        f.WidthMM = 1;
        return { f, true }; // the sheets change with it: the preview shows the 1 mm now
    }
    if (f.LockRatio)
        f.HeightMM = RoundToEditDecimal(f.WidthMM * f.KeptRatio);
    else
        f.KeptRatio = f.HeightMM / f.WidthMM;
    return { f, true };
}

FormatChange ApplyHeightRule(FormatSettings f)
{
    if (f.WidthMM <= 1)
        f.WidthMM = 1;
    if (f.HeightMM <= 1) {
        f.HeightMM = 1;
        return { f, true };
    }
    if (f.LockRatio && f.KeptRatio > 0.001)
        f.WidthMM = RoundToEditDecimal(f.HeightMM / f.KeptRatio);
    else
        f.KeptRatio = f.HeightMM / f.WidthMM;
    return { f, true };
}

AutoFormatResult AutoFormatFromPicture(
    const FormatSettings& f, std::optional<double> firstPictureRatio)
{
    AutoFormatResult out;
    out.Format = f;
    if (!firstPictureRatio) {
        out.Message = QString::fromUtf8("Es muß mindestens ein Bild geladen sein");
        return out;
    }
    FormatSettings& g = out.Format;
    double r = std::fabs(*firstPictureRatio);
    if (OrientedRatio(g.HeightMM, g.WidthMM) < 0)
        r = -r;
    // The new width goes through its edit before the height is fitted to it.
    g.WidthMM = RoundToEditDecimal(FitWidth(g.HeightMM, g.WidthMM, r));
    g.HeightMM = RoundToEditDecimal(FitHeight(g.HeightMM, g.WidthMM, r));
    // The width rule runs with the lock released, so it renews the ratio from the new format.
    g.LockRatio = false;
    g = ApplyWidthRule(g).Format;
    g.LockRatio = f.LockRatio;
    out.Done = true;
    return out;
}
