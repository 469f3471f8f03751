#pragma once
// Resizing a 24-bit bitmap (QImage::Format_BGR888) for the print with a Lanczos-3 filter: every
// new pixel is a weighted sum over three of its own widths on each side, which keeps fine detail
// sharp without the false patterns (moiré, jagged edges) of dropping pixels, and without the
// softness of a plain average. Separable, in fixed point, row by row: only as many filtered
// rows are held as the filter reaches over.
#include <QImage>

// Source brought to Width x Height (proportions not kept): a side that shrinks is filtered over
// each new pixel's footprint, a side that grows is interpolated. A null image when Source is not
// 24-bit or empty, or when Width or Height is below 1. Throws bad_alloc when memory runs out.
QImage ResizeLanczos(const QImage& source, int width, int height);
