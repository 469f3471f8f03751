/*
 * Turns millimetres on the paper into pixels of the preview panel. ComputePreviewScale fits the
 * page into the panel and yields a PreviewTransform; the MMToPreview functions apply it, and the
 * page outlines and slot rectangles are built from their results. The transform therefore has to
 * be computed first. Positions add the paper's offset within the panel, lengths do not. No state
 * is kept between calls.
 */
#include "core/layout/layoutpreview.h"

#include "core/pictures/fitting.h"

#include <cmath>

namespace
{

// Pixel positions stay within this bound so that the difference of two never overflows an int.
constexpr double kPixelLimit = 1e9;

int ClampToPixel(double v)
{
    // Both comparisons below are false for a NaN, and converting one to int is undefined, so it is
    // caught first.
    if (std::isnan(v))
        return 0;
    if (v > kPixelLimit)
        return static_cast<int>(kPixelLimit);
    if (v < -kPixelLimit)
        return -static_cast<int>(kPixelLimit);
    return static_cast<int>(v); // truncates toward zero
}

// Round half to even, as the preview rectangle is sized.
int RoundToPixel(double v)
{
    return ClampToPixel(std::nearbyint(v));
}

double ScaleOf(int previewPx, double paperMM)
{
    // An unknown paper size gives scale 0 instead of a division by zero; every finite position
    // then falls on the transform's Left or Top.
    return paperMM > 0 ? previewPx / paperMM : 0.0;
}

PixelRect FromEdges(int left, int top, int right, int bottom)
{
    return { left, top, right - left, bottom - top };
}

} // namespace

PreviewTransform ComputePreviewScale(int panelWidthPx, int panelHeightPx, const PageGeometry& g)
{
    PreviewTransform t;
    // A panel of 12 pixels or fewer gives a box of 0, not a negative one.
    const double boxH = panelHeightPx > 12 ? panelHeightPx - 12.0 : 0.0;
    const double boxW = panelWidthPx > 12 ? panelWidthPx - 12.0 : 0.0;
    t.Width = RoundToPixel(FitWidth(boxH, boxW, g.PageRatio));
    t.Height = RoundToPixel(FitHeight(boxH, boxW, g.PageRatio));
    // The extra 2 puts the rectangle one pixel left of and above the exact centre: a page 400 wide
    // in a panel of 412 gets Left 5, not 6.
    t.Left = RoundToPixel((static_cast<double>(panelWidthPx) - t.Width - 2) / 2);
    t.Top = RoundToPixel((static_cast<double>(panelHeightPx) - t.Height - 2) / 2);
    t.ScaleX = ScaleOf(t.Width, g.PaperWidthMM);
    t.ScaleY = ScaleOf(t.Height, g.PaperHeightMM);
    return t;
}

int MMToPreviewX(const PreviewTransform& t, double mm)
{
    // The offset is added before truncating, which matters left of the paper: -0.5 + 5 gives 4,
    // while truncating the product first would give 5.
    return ClampToPixel(mm * t.ScaleX + t.Left);
}

int MMToPreviewY(const PreviewTransform& t, double mm)
{
    return ClampToPixel(mm * t.ScaleY + t.Top);
}

int MMToPreviewW(const PreviewTransform& t, double mm)
{
    return ClampToPixel(mm * t.ScaleX);
}

int MMToPreviewH(const PreviewTransform& t, double mm)
{
    return ClampToPixel(mm * t.ScaleY);
}

bool RectsDiffer(const PixelRect& a, const PixelRect& b)
{
    return a.Left != b.Left || a.Top != b.Top || a.Width != b.Width || a.Height != b.Height;
}

PageShapeRects PreviewPageShapes(
    const PreviewTransform& t, const PageGeometry& g, const PageMarginsMM& m)
{
    PageShapeRects r;
    r.Paper = { t.Left, t.Top, t.Width, t.Height };
    const int printLeft = MMToPreviewX(t, g.MarginLeftMM);
    const int printTop = MMToPreviewY(t, g.MarginTopMM);
    r.Printable = { printLeft, printTop, MMToPreviewW(t, g.PrintWidthMM),
        MMToPreviewH(t, g.PrintHeightMM) };
    const int innerLeft = MMToPreviewX(t, m.Left);
    const int innerTop = MMToPreviewY(t, m.Top);
    r.InsideMargins = { innerLeft, innerTop, MMToPreviewW(t, g.PaperWidthMM - m.Left - m.Right),
        MMToPreviewH(t, g.PaperHeightMM - m.Top - m.Bottom) };
    return r;
}

SlotPreviewRects PreviewSlotRects(
    const PreviewTransform& t, const PictureLayout& p, double frameMM, int nameLabelHeightPx)
{
    SlotPreviewRects r;
    const RectMM& c = p.Cell;
    const RectMM& pic = p.Picture;
    const int cx = MMToPreviewX(t, c.Left);
    const int cy = MMToPreviewY(t, c.Top);
    // Both edges are truncated as positions and then subtracted, so that a neighbouring cell
    // starts where this one ends. Edges at 10.6 and 20.4 become 10 and 20 + 1, a width of 11, and
    // adjacent outlines share one pixel line; scaling the width alone would give 9.
    r.Cell = FromEdges(
        cx, cy, MMToPreviewX(t, c.Left + c.Width) + 1, MMToPreviewY(t, c.Top + c.Height) + 1);

    const int px = MMToPreviewX(t, pic.Left);
    const int py = MMToPreviewY(t, pic.Top);
    r.Picture = FromEdges(
        px, py, MMToPreviewX(t, pic.Left + pic.Width), MMToPreviewY(t, pic.Top + pic.Height));

    // The frame's extent is measured from the picture's corner over two band widths, so that
    // its right and bottom lines land one band width beyond the picture like its left and top.
    const int fw = MMToPreviewX(t, pic.Left + pic.Width + 2 * frameMM) - px;
    const int fh = MMToPreviewY(t, pic.Top + pic.Height + 2 * frameMM) - py;
    r.Frame = { MMToPreviewX(t, pic.Left - frameMM), MMToPreviewY(t, pic.Top - frameMM), fw + 1,
        fh + 1 };

    r.NameLeft = px;
    // The label's lower edge rests on the picture's; a label taller than the picture starts above
    // it.
    r.NameTop = r.Picture.Bottom() - nameLabelHeightPx;
    return r;
}
