#pragma once
// The sheet layout: how many pictures of the chosen format fit on one sheet, how many sheets the
// catalogue needs, and where each picture lies on its sheet and whether it is turned. Everything
// in mm on the paper, origin at the paper's top-left corner. The preview and the print both use
// this one result; nothing else computes picture positions.
#include "core/layout/formatsettings.h"
#include "core/layout/pagegeometry.h"

#include <span>
#include <vector>

struct RectMM {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

struct LayoutInput {
    PageGeometry Geometry; // the grid uses the paper size only; margins count from its edges
    FormatSettings Format;
    // Oriented ratio of each catalogue picture, list order (PreviewSlot::Ratio). Not owned:
    // it must outlive the call.
    std::span<const double> Ratios;
};

struct PictureLayout {
    int Page = 0; // sheet holding the picture, counting from 1
    int Col = 0; // cell on that sheet, counting from 0
    int Row = 0;
    bool Rotated = false; // turned by 90 degrees to match the format's orientation
    RectMM Picture; // PicLeft, PicTop, PicWidth, PicHeight
    RectMM Frame; // picture plus its white frame band
    RectMM Cell; // the whole cell: format plus frame band on all four sides
};

struct LayoutResult {
    double FrameMM = 0; // frame band actually used (0 when "Rand" is off)
    double FormatWidthMM = 0; // the picture format laid out
    double FormatHeightMM = 0;
    double CellWidthMM = 0;
    double CellHeightMM = 0;
    int Cols = 0;
    int Rows = 0;
    int PerPage = 0; // Cols x Rows; 0 when not even one cell fits
    int PageCount = 0; // sheets needed; 0 for an empty catalogue or when nothing fits
    std::vector<PictureLayout> Pictures; // one per ratio, same order; empty when nothing fits

    // False: the format does not fit the usable area even once. The preview then shows an
    // empty page, the page tabs keep their last state and the pictures keep their last places.
    bool Fits() const { return PerPage >= 1; }
    // False: the format has no width or no height (0, negative, or no number at all, as a
    // template's unreadable length reads); nothing can be printed in it.
    bool HasFormat() const { return FormatWidthMM > 0 && FormatHeightMM > 0; }
};

// Divides the area inside the margins into cells of format plus frame, fills them row by row,
// page by page, turns each picture whose orientation differs from the format's and fits it
// into the format, centred in its cell or at the frame's inner top-left corner.
// A cell that is not positive in width or height, or margins that leave no positive width or
// height, fit nothing (never a division by zero, never a grid of two negative counts).
LayoutResult LayoutPictures(const LayoutInput& input);

// The page tabs after a layout with PageCount pages, from TabCount tabs with tab Selected
// chosen (indices from 0). At least one tab ("1") always remains; when the pages shrink below
// the chosen tab, the last page is chosen. Not to be applied when the layout does not fit: the
// tabs then keep their last state.
struct PageTabs {
    int TabCount = 1; // captions "1" .. TabCount
    int Selected = 0;
};
PageTabs PageTabsFor(int pageCount, int tabCount, int selected);

// Catalogue indices First .. Last-1 shown on the tab with index SelectedTab; empty when
// nothing fits or the tab holds no picture. All other slots are hidden and deselected.
struct SlotRange {
    int First = 0;
    int Last = 0;
    bool Contains(int index) const { return index >= First && index < Last; }
};
SlotRange PageSlots(const LayoutResult& layout, int selectedTab);

// Whether a picture of oriented ratio PictureRatio is turned in a format of FormatRatio: exactly
// one of them is landscape. Squares count as portrait; a ratio of 0 is never turned.
bool PictureIsRotated(double pictureRatio, double formatRatio);
