#pragma once
// Drawing a bitmap stretched into a rectangle of a canvas: the printer or a painter.
#include <QImage>
#include <QRect>

class PrinterDevice;
class QPainter;

// Draws Picture stretched into Rect (width = right - left): on a printer as a 24-bit bitmap that
// the device scales, on a painter with the painter's own render hints. An empty Rect or a null
// picture draws nothing.
void StretchPicture(PrinterDevice& device, const QRect& rect, const QImage& picture);
void StretchPicture(QPainter& canvas, const QRect& rect, const QImage& picture);
