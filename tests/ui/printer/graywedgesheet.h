#pragma once
// A gray wedge printed into a PDF (by the PDF file printer or the test CUPS queue) and checked as
// a reader of the PDF sees it: the one picture, losslessly embedded, column for column the
// wedge's bitmap; the wedge's box on the rendered page within one device pixel of its place;
// the number as the page's only text.
#include "core/colour/colorcorrection.h"
#include "core/layout/pagegeometry.h"

#include <QPoint>
#include <QString>

// Pdf's first page, rendered at the device's Dpi, whose printable area starts Offset device
// pixels from the sheet's corner, holds the wedge for position N at OutputDpi through Correction.
void CheckGrayWedgePdf(const QString& pdf, int dpi, QPoint offset, const PageGeometry& g,
    int outputDpi, int n, const ColorCorrection& correction, const QString& workDir);
