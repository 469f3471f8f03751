#pragma once
// A sheet printed by the print loop and checked in the PDF that comes out, for any device that
// ends in a PDF (the PDF file printer, the test CUPS queue): every picture's rectangle within one
// device pixel of the layout's millimetres, the cut marks at the frame corners, and the name
// inside the picture on white or in the border below it.
#include "core/layout/pagegeometry.h"
#include "core/print/printjob.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <vector>

// Count solid-coloured PNG pictures of 60 x 45 pixels in Dir, four to a sheet in a 2 x 2 grid of
// 60 x 45 mm cells starting 12 mm from the sheet's corner, 10 mm apart.
std::vector<PrintPicture> SheetPictures(const QString& dir, int count);
QColor SheetColor(int picture);

// Checks the first page of Pdf, rendered at the device's Dpi, whose printable area starts Offset
// device pixels from the sheet's corner, for the first Shown pictures of Pictures.
void CheckSheet(const QString& pdf, int dpi, QPoint offset, const PageGeometry& g,
    const std::vector<PrintPicture>& pictures, int shown, const PrintSettings& settings,
    const QString& workDir);
