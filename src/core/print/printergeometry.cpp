/*
 * Copies the device's capabilities into a PageGeometry, then divides the pixel offsets and sheet
 * sizes by the dots per mm to get margins and paper size in mm.
 */
#include "core/print/printergeometry.h"

#include "core/pictures/fitting.h"
#include "core/print/printerdevice.h"

bool ReadPrinterGeometry(const PrinterDevice& device, PageGeometry& g)
{
    g.PrintWidthMM = device.DeviceCaps(DeviceCap::HorzSize);
    g.PrintHeightMM = device.DeviceCaps(DeviceCap::VertSize);
    g.PageWidthPx = device.DeviceCaps(DeviceCap::PageWidth);
    g.PageHeightPx = device.DeviceCaps(DeviceCap::PageHeight);
    g.PageRatio = OrientedRatio(g.PageHeightPx, g.PageWidthPx);
    g.PaperWidthPx = device.DeviceCaps(DeviceCap::PhysicalWidth);
    g.PaperHeightPx = device.DeviceCaps(DeviceCap::PhysicalHeight);
    g.OffsetXPx = device.DeviceCaps(DeviceCap::PhysicalOffsetX);
    g.OffsetYPx = device.DeviceCaps(DeviceCap::PhysicalOffsetY);
    g.DotsPerMMX = device.DeviceCaps(DeviceCap::LogPixelsX) / 25.4;
    g.DotsPerMMY = device.DeviceCaps(DeviceCap::LogPixelsY) / 25.4;
    // By now the pixel fields, printable size and both densities are already overwritten; only the
    // margins and paper size in mm stay old.
    if (g.DotsPerMMX <= 0)
        return false;
    g.MarginLeftMM = g.OffsetXPx / g.DotsPerMMX;
    g.PaperWidthMM = g.PaperWidthPx / g.DotsPerMMX;
    if (g.DotsPerMMY <= 0)
        return false;
    g.MarginTopMM = g.OffsetYPx / g.DotsPerMMY;
    g.PaperHeightMM = g.PaperHeightPx / g.DotsPerMMY;
    // The remainder of the sheet: 210 wide, 202 printable and 4 at the left leave 4. Rounding in
    // the whole-mm printable width lands here.
    g.MarginRightMM = g.PaperWidthMM - g.PrintWidthMM - g.MarginLeftMM;
    g.MarginBottomMM = g.PaperHeightMM - g.PrintHeightMM - g.MarginTopMM;
    return true;
}
