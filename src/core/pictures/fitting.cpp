/*
 * Fits pictures into boxes and renders them as 24-bit bitmaps. ScalePicture has FitRect compute
 * the target rectangle and the final box size, flattens the source with ToBitmap24, scales it and
 * copies it in row by row. The signed-ratio functions stand apart and use plain arithmetic.
 */
#include "core/pictures/fitting.h"

#include <QPainter>

#include <cstring>
#include <new>

double OrientedRatio(double height, double width)
{
    if (width > height)
        return -(height / width);
    if (height > 0)
        return width / height;
    return 0;
}

double FitWidth(double h, double w, double r)
{
    if (r >= 0)
        return h * r <= w ? h * r : w;
    // Landscape: the full width would need height -r * w. With h 100, w 200, r -0.75 that is 150,
    // so the height limits and the width becomes 133.3.
    return -r * w > h ? h / -r : w;
}

double FitHeight(double h, double w, double r)
{
    if (r < 0)
        return -r * w > h ? h : -r * w;
    return (r != 0 && h * r > w) ? w / r : h;
}

bool FitRect(QRect& rect, int& width, int& height, int picWidth, int picHeight, quint8 mode)
{
    if (width < 1 || height < 1 || picWidth < 1 || picHeight < 1)
        return false;
    const double p = double(picWidth) / picHeight;
    const double b = double(width) / height;
    int fw, fh;
    if (b < p) { // the box is narrower than the picture
        fw = width;
        // Truncates: a 1000 x 1 picture in a 100 x 100 box gets height 0.
        fh = int(width / p);
    } else {
        fh = height;
        fw = int(height * p);
    }
    if (mode == kFitShrinkBox) {
        width = fw;
        height = fh;
    } else if (mode == kFitStretch) {
        fw = width;
        fh = height;
    }
    // Must follow the mode step: a shrunk or stretched box equals the picture, so both offsets
    // become 0.
    const int x = (width - fw) / 2, y = (height - fh) / 2;
    rect = QRect(x, y, fw, fh);
    return true;
}

void ScalePicture(const QImage& source, QImage& dest, int width, int height, quint8 mode)
{
    if (source.isNull())
        return;
    QRect fitted;
    if (!FitRect(fitted, width, height, source.width(), source.height(), mode))
        return;
    QImage bitmap(width, height, QImage::Format_BGR888);
    if (bitmap.isNull())
        throw std::bad_alloc();
    // The other modes need no background, as the picture covers every pixel.
    if (mode == kFitWhite)
        bitmap.fill(Qt::white);
    else if (mode == kFitBlack)
        bitmap.fill(Qt::black);
    if (fitted.isEmpty()) {
        dest = bitmap;
        return;
    }
    QImage flat;
    ToBitmap24(source, flat);
    // Smooth scaling may return another pixel format, but the copy below relies on 3 bytes a
    // pixel.
    const QImage scaled = flat.size() == fitted.size()
        ? flat
        : flat.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_BGR888);
    // Pixel bytes only, without the row padding: 5 pixels take 15 bytes of a 16-byte row.
    const size_t rowBytes = size_t(3) * fitted.width();
    for (int y = 0; y < fitted.height(); ++y)
        std::memcpy(bitmap.scanLine(fitted.top() + y) + size_t(3) * fitted.left(),
            scaled.constScanLine(y), rowBytes);
    dest = bitmap;
}

bool ToBitmap24(const QImage& picture, QImage& bitmap)
{
    if (picture.format() == QImage::Format_BGR888) {
        bitmap = picture;
        return false;
    }
    if (!picture.hasAlphaChannel()) {
        bitmap = picture.convertToFormat(QImage::Format_BGR888);
        return true;
    }
    // Transparent parts become white, as on the paper.
    QImage canvas(picture.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    bitmap = canvas.convertToFormat(QImage::Format_BGR888);
    return true;
}
