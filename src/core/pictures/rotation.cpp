/*
 * Turns an image by copying whole pixels into a second one with the sides swapped, which then
 * replaces the caller's.
 */
#include "core/pictures/rotation.h"

#include <algorithm>
#include <cstring>

int BytesPerPixel(const QImage& bitmap)
{
    const int depth = bitmap.depth();
    if (bitmap.format() == QImage::Format_Invalid || depth < 8 || depth % 8 != 0)
        throw InvalidPixelFormatError();
    return depth / 8;
}

void RotateBitmap90(QImage& bitmap)
{
    const int n = BytesPerPixel(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    QImage turned(h, w, bitmap.format());
    if (turned.isNull() && w > 0 && h > 0)
        throw std::bad_alloc();
    // Pixels are copied as raw bytes, so indexed ones keep their colours only with the same table.
    turned.setColorTable(bitmap.colorTable());
    turned.setDotsPerMeterX(bitmap.dotsPerMeterY());
    turned.setDotsPerMeterY(bitmap.dotsPerMeterX());
    // Source pixel (x, r) goes to row w-1-x, column r. Tiles keep both sides in the cache.
    uchar* const dst = turned.bits();
    const qsizetype dstLine = turned.bytesPerLine();
    constexpr int kTile = 64;
    for (int r0 = 0; r0 < h; r0 += kTile)
        for (int x0 = 0; x0 < w; x0 += kTile) {
            // Tiles at the edges are cut: a width of 100 gives 64 and 36.
            const int r1 = std::min(h, r0 + kTile), x1 = std::min(w, x0 + kTile);
            for (int r = r0; r < r1; ++r) {
                const uchar* src = bitmap.constScanLine(r);
                for (int x = x0; x < x1; ++x)
                    std::memcpy(dst + dstLine * (w - 1 - x) + qsizetype(n) * r,
                        src + qsizetype(n) * x, size_t(n));
            }
        }
    // Replaced only at the end, so a failed allocation leaves the caller's bitmap as it was; until
    // here both take memory.
    bitmap = turned;
}
