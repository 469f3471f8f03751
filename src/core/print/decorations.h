#pragma once
// A picture's decorations: cut marks at the corners of its frame and its file name, inside the
// picture on white or, when the frame band is wide enough, in the band below it. The print
// draws them on the printer, the preview on its panel at the preview's scale: one routine, so
// the preview shows them where the paper has them. Rectangles in the canvas's pixels.
#include "core/print/printjob.h"

class PrinterDevice;

// An angle of two strokes of Length pixels at each corner of Frame, along its edges.
void DrawCutMarks(PrinterDevice& device, const EdgeRect& frame, int length);

// The name goes inside the picture unless the frame band is wider than the text height plus
// 0.6 mm; below the picture it starts 0.5 mm under it.
bool NameInsidePicture(const PrintSettings& settings);

// File Name's last part at Picture's lower-left corner (inside) or below it, FontHeightPx high;
// DotsPerMMY converts the 0.5 mm gap.
void DrawName(PrinterDevice& device, double dotsPerMMY, int fontHeightPx,
    const PrintSettings& settings, const EdgeRect& picture, const QString& fileName);
