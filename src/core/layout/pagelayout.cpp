#include "core/layout/pagelayout.h"

#include "core/pictures/fitting.h"

#include <cmath>

namespace
{

// Caps each grid count so that Cols x Rows stays an int even for an absurdly small format read
// from a template; no sheet of paper comes near it.
constexpr int kMaxCellsAcross = 40000;

// Whole cells of CellMM in AvailMM. A cell or an area that is not positive (or not a number)
// holds none: dividing two negatives would otherwise give a positive count.
int WholeCells(double availMM, double cellMM)
{
    if (!(cellMM > 0) || !(availMM > 0))
        return 0;
    double n = std::trunc(availMM / cellMM);
    if (!(n >= 1))
        return 0;
    return n > kMaxCellsAcross ? kMaxCellsAcross : static_cast<int>(n);
}

} // namespace

bool PictureIsRotated(double pictureRatio, double formatRatio)
{
    return pictureRatio * formatRatio < 0;
}

LayoutResult LayoutPictures(const LayoutInput& input)
{
    const FormatSettings& f = input.Format;
    const PageMarginsMM& m = f.Margins;
    LayoutResult out;
    const double t = f.EffectiveFrameMM();
    const double w = f.WidthMM;
    const double h = f.HeightMM;
    out.FrameMM = t;
    out.FormatWidthMM = w;
    out.FormatHeightMM = h;
    out.CellWidthMM = 2 * t + w;
    out.CellHeightMM = 2 * t + h;

    const double availW = (input.Geometry.PaperWidthMM - m.Left) - m.Right;
    const double availH = (input.Geometry.PaperHeightMM - m.Top) - m.Bottom;
    out.Cols = WholeCells(availW, out.CellWidthMM);
    out.Rows = WholeCells(availH, out.CellHeightMM);
    if (out.Cols < 1 || out.Rows < 1) {
        out.Cols = out.Rows = 0;
        return out;
    }
    out.PerPage = out.Cols * out.Rows;

    const long long n = static_cast<long long>(input.Ratios.size());
    out.PageCount = static_cast<int>((n + out.PerPage - 1) / out.PerPage);

    const double formatRatio = OrientedRatio(h, w);
    out.Pictures.resize(input.Ratios.size());
    for (size_t i = 0; i < input.Ratios.size(); ++i) {
        PictureLayout& p = out.Pictures[i];
        const int k = static_cast<int>(i % static_cast<size_t>(out.PerPage));
        p.Page = static_cast<int>(i / static_cast<size_t>(out.PerPage)) + 1;
        p.Col = k % out.Cols;
        p.Row = k / out.Cols;

        const double ratio = input.Ratios[i];
        p.Rotated = PictureIsRotated(ratio, formatRatio);
        // Turning keeps the proportions and swaps the orientation, hence the sign change.
        const double r = p.Rotated ? -ratio : ratio;
        p.Picture.Width = FitWidth(h, w, r);
        p.Picture.Height = FitHeight(h, w, r);

        p.Cell = { p.Col * out.CellWidthMM + m.Left, p.Row * out.CellHeightMM + m.Top,
            out.CellWidthMM, out.CellHeightMM };
        if (f.Centre) {
            p.Picture.Left = p.Cell.Left + (out.CellWidthMM - p.Picture.Width) / 2;
            p.Picture.Top = p.Cell.Top + (out.CellHeightMM - p.Picture.Height) / 2;
        } else {
            p.Picture.Left = p.Cell.Left + t;
            p.Picture.Top = p.Cell.Top + t;
        }
        p.Frame = { p.Picture.Left - t, p.Picture.Top - t, p.Picture.Width + 2 * t,
            p.Picture.Height + 2 * t };
    }
    return out;
}

PageTabs PageTabsFor(int pageCount, int tabCount, int selected)
{
    if (pageCount <= 1)
        return { 1, 0 };
    if (pageCount == tabCount)
        return { tabCount, selected };
    return { pageCount, selected > pageCount - 1 ? pageCount - 1 : selected };
}

SlotRange PageSlots(const LayoutResult& layout, int selectedTab)
{
    const long long n = static_cast<long long>(layout.Pictures.size());
    if (!layout.Fits() || selectedTab < 0)
        return {};
    const long long first = static_cast<long long>(selectedTab) * layout.PerPage;
    if (first >= n)
        return {};
    const long long last = first + layout.PerPage < n ? first + layout.PerPage : n;
    return { static_cast<int>(first), static_cast<int>(last) };
}
