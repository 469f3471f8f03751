/*
 * Draws the cut marks and the file name through PrinterDevice. DrawName asks NameInsidePicture
 * where the name goes, so a caller that lays out the page can ask the same question and get the
 * same answer.
 */
#include "core/print/decorations.h"

#include "core/base/filenames.h"
#include "core/print/printerdevice.h"

#include <cmath>

void DrawCutMarks(PrinterDevice& device, const EdgeRect& f, int length)
{
    const int l = f.Left, t = f.Top, r = f.Right, b = f.Bottom, L = length;
    // Each row is one stroke through three points with the corner in the middle: l = 10, t = 20, L
    // = 5 gives (10,25), (10,20), (15,20).
    const int corners[4][6] = { { l, t + L, l, t, l + L, t }, { r, t + L, r, t, r - L, t },
        { r, b - L, r, b, r - L, b }, { l, b - L, l, b, l + L, b } };
    device.SetPen(Qt::black);
    for (const auto& c : corners) {
        device.MoveTo(c[0], c[1]);
        device.LineTo(c[2], c[3]);
        device.LineTo(c[4], c[5]);
    }
}

bool NameInsidePicture(const PrintSettings& s)
{
    // With 3 mm text, a 5 mm frame leaves room below the picture, a 2 mm frame does not.
    return s.NameSizeMM + 0.6 >= s.FrameMM;
}

void DrawName(PrinterDevice& device, double dotsPerMMY, int fontHeightPx, const PrintSettings& s,
    const EdgeRect& picture, const QString& fileName)
{
    const QString name = ReadableBaseName(fileName);
    // The font is set before TextExtent, since the white box takes its size from the measured
    // text.
    device.SetFontHeight(fontHeightPx, Qt::black);
    if (NameInsidePicture(s)) {
        // Inside the picture's lower-left corner, on white.
        const QSize extent = device.TextExtent(name);
        device.SetPen(Qt::white);
        device.SetBrush(Qt::white, true);
        device.Rectangle(picture.Left, picture.Bottom - extent.height(),
            picture.Left + extent.width(), picture.Bottom);
        device.TextOut(picture.Left, picture.Bottom - extent.height(), name);
        device.SetPen(Qt::black);
    } else {
        // In the white band below the picture.
        device.SetBrush(Qt::white, false);
        device.TextOut(picture.Left, picture.Bottom + int(std::nearbyint(0.5 * dotsPerMMY)), name);
    }
    device.SetBrush(Qt::white, false);
}
