#pragma once
// Reading the sheet, printable area and resolution of a printer into a PageGeometry.
#include "core/layout/pagegeometry.h"

class PrinterDevice;

// Refreshes Geometry from Device. False when a resolution is not positive: the mm fields that
// depend on it then keep their previous values, so nothing is ever divided by zero.
bool ReadPrinterGeometry(const PrinterDevice& device, PageGeometry& geometry);
