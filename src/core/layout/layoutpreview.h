#pragma once
// The sheet preview's transform from mm on the paper to pixels of the preview panel, and the
// pixel rectangles of the page outlines and of each picture's controls. The preview rectangle
// takes the proportions of the printable area while the scale maps the whole paper onto it, so
// the horizontal and vertical scales may differ slightly. Positions are truncated toward zero.
#include "core/layout/formatsettings.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"

// A rectangle in panel pixels, as a widget's geometry is set.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

struct PreviewTransform {
    double ScaleX = 0; // panel pixels per mm (FScaleX); 0 when the paper size is unknown
    double ScaleY = 0; // FScaleY
    int Left = 0; // FPreviewLeft, FPreviewTop, FPreviewWidth, FPreviewHeight:
    int Top = 0; // the paper's rectangle in the panel
    int Width = 0;
    int Height = 0;
};

// The preview rectangle centred in a panel of PanelWidthPx x PanelHeightPx (6 pixels kept free
// on each side) with the proportions of the printable area, and the scale of the paper onto it.
// Pass the geometry just read from the printer, before placing anything, so that the slots and
// the page outlines of one refresh use the same paper size and scale.
PreviewTransform ComputePreviewScale(int panelWidthPx, int panelHeightPx, const PageGeometry& g);

// Position on the paper (mm) to panel pixel, and length (mm) to pixels. Results are held within
// +-1e9, so differences of two of them never overflow; a NaN gives 0.
int MMToPreviewX(const PreviewTransform& t, double mm);
int MMToPreviewY(const PreviewTransform& t, double mm);
int MMToPreviewW(const PreviewTransform& t, double mm);
int MMToPreviewH(const PreviewTransform& t, double mm);

// True unless all four coordinates are equal; outlines are moved only when they changed.
bool RectsDiffer(const PixelRect& a, const PixelRect& b);

// The three outlines of the page: the paper (ViewShape), the printable area (PrintShape) and
// the area inside the page margins (PageFrameShape).
struct PageShapeRects {
    PixelRect Paper;
    PixelRect Printable;
    PixelRect InsideMargins;
};
PageShapeRects PreviewPageShapes(
    const PreviewTransform& t, const PageGeometry& g, const PageMarginsMM& margins);

// Where a picture's four controls go. The outlines are one pixel larger than the truncated
// span so that their right and bottom lines stay inside the shape.
struct SlotPreviewRects {
    PixelRect Picture; // Preview: the thumbnail stretched to the picture
    PixelRect Frame; // FrameShape: picture plus frame band
    PixelRect Cell; // CellShape
    int NameLeft = 0; // NameLabel: inside the picture's lower-left corner
    int NameTop = 0;
};
SlotPreviewRects PreviewSlotRects(
    const PreviewTransform& t, const PictureLayout& picture, double frameMM, int nameLabelHeightPx);
