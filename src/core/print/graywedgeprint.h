#pragma once
// Printing one gray wedge (core/colour/graywedge.h) on a printer device: a document of one page
// with the wedge's number and its bitmap. Units as there: device pixels, dots per inch.
#include "core/colour/graywedge.h"

class PrinterDevice;

struct GrayWedgeResult {
    bool Printed = false;
    QString Reason; // German, when not printed
    // German, when printed into a PDF file: the wedge and where the file went, for the window.
    QString Written;
};

// Prints one wedge as a document of one page: the number N at (0, Top) in 15 pt black, then the
// bitmap stretched into (Left, Top, Right, Bottom). Nothing reaches the device when the wedge is
// refused; once the document is open it is ended on every way out, an exception included. A
// user who declines to replace a chosen PDF file gets "Graukeil nicht gedruckt".
GrayWedgeResult PrintGrayWedge(PrinterDevice& device, const PageGeometry& page, int dpi, int n,
    const ColorCorrection& correction);
