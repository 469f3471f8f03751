/*
 * Passes a picture to a printer as a converted bitmap, or to a painter unchanged, and leaves the
 * scaling to the target in both cases.
 */
#include "core/print/stretchpicture.h"

#include "core/pictures/fitting.h"
#include "core/print/printerdevice.h"

#include <QPainter>

void StretchPicture(PrinterDevice& device, const QRect& rect, const QImage& picture)
{
    if (rect.isEmpty() || picture.isNull())
        return;
    QImage bitmap;
    ToBitmap24(picture, bitmap);
    device.StretchDIBits(rect, bitmap);
}

void StretchPicture(QPainter& canvas, const QRect& rect, const QImage& picture)
{
    if (rect.isEmpty() || picture.isNull())
        return;
    canvas.drawImage(rect, picture);
}
