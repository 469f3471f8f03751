#pragma once
// The gray wedge: a 9 mm high ramp from black to white through the three tone curves of a colour
// correction, printed across the printable width less 5 mm on each side, n x 10 mm below the
// printable area's top edge, with n printed at its left. Sheets fed through the printer again
// take the next wedge 10 mm lower, so the settings can be compared on the printer's own paper.
//
// Units: positions and the target rectangle in device pixels relative to the printable area's
// top-left corner; the bitmap's size in pixels at the output resolution (dots per inch).
#include "core/colour/colorcorrection.h"
#include "core/layout/pagegeometry.h"

#include <QImage>
#include <QString>

// Where one wedge goes. Every length is rounded to the nearest integer, halves to even; kept as
// 64-bit integers so that an absurd resolution or position is refused instead of overflowing.
struct GrayWedgeGeometry {
    qint64 Left = 0; // 5 mm
    qint64 Top = 0; // n x 10 mm
    qint64 Right = 0; // the printable width less 5 mm
    qint64 Bottom = 0; // Top + 9 mm
    qint64 Width = 0; // bitmap: the printable width at the output resolution, less 5 pixels
    qint64 Height = 0; // bitmap: 9 mm at the output resolution
};

// The wedge for position N (in steps of 10 mm) at Dpi on the printer of Page.
GrayWedgeGeometry ComputeGrayWedgeGeometry(const PageGeometry& page, int dpi, int n);

// The wedge's Width x Height 24-bit bitmap (QImage::Format_BGR888): column x has the level
// x / Width passed through each channel's curve of Correction; the first and the last column are
// black, a thin border. Every row is alike. A null image when the size is not positive or the
// memory is not there.
QImage GrayWedgeBitmap(const ColorCorrection& correction, int width, int height);

// Why the wedge for N at Dpi cannot be printed on Page (German, ending in ", Abbruch"), or an
// empty string when it can: a resolution that gives no bitmap or one beyond the picture limit,
// a position that puts the wedge outside the printable area.
QString GrayWedgeRefusal(const PageGeometry& page, int dpi, int n);
