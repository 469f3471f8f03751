#pragma once
// Shrinking a 24-bit bitmap (QImage::Format_BGR888) by area averaging: every new pixel is the
// exact average of the part of the picture it covers, proportions not kept. This is what the
// catalogue's thumbnails need, done in one pass on the calling thread without the conversions
// to 32 bits and the thread hand-offs of QImage::scaled. Sizes are in pixels.
#include <QImage>

// Source shrunk to Width x Height; a null image when Source is not 24-bit, when Width or Height
// is below 1, or when the picture is smaller than that on a side (enlarging is not averaging).
QImage ShrinkByArea(const QImage& source, int width, int height);
