#pragma once
// A4 sheets for the layout tests, built field by field as a printer would report them.
#include "core/layout/pagegeometry.h"
#include "core/pictures/fitting.h"

// A4 portrait (210 x 297 mm) with unprintable borders of BorderMM on every side, at 600 dpi.
inline PageGeometry A4Geometry(double borderMM = 0)
{
    PageGeometry g;
    g.PaperWidthMM = 210;
    g.PaperHeightMM = 297;
    g.MarginLeftMM = g.MarginTopMM = g.MarginRightMM = g.MarginBottomMM = borderMM;
    g.PrintWidthMM = 210 - 2 * borderMM;
    g.PrintHeightMM = 297 - 2 * borderMM;
    g.DotsPerMMX = g.DotsPerMMY = 600 / 25.4;
    g.PaperWidthPx = 4961;
    g.PaperHeightPx = 7016;
    g.PageWidthPx = static_cast<int>(g.PrintWidthMM * g.DotsPerMMX);
    g.PageHeightPx = static_cast<int>(g.PrintHeightMM * g.DotsPerMMY);
    g.OffsetXPx = g.OffsetYPx = static_cast<int>(borderMM * g.DotsPerMMX);
    g.PageRatio = OrientedRatio(g.PageHeightPx, g.PageWidthPx);
    return g;
}
