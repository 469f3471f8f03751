#pragma once
// One page with a picture and a line, drawn through any PrinterDevice and checked in the PDF that
// comes out: the picture must be embedded at its own pixel size without lossy compression and land,
// like the line, where it was asked for, within one device pixel.
#include <QImage>
#include <QRect>
#include <QString>

class PrinterDevice;

// 200 x 100: red, with a green top-left quarter to show which way round it landed.
QImage TestPagePicture();
// Canvas positions in device pixels, relative to the printable area.
inline const QRect kTestPictureDest(250, 400, 400, 200);
inline constexpr int kTestLineY = 700, kTestLineFromX = 0, kTestLineToX = 600;

void DrawTestPage(PrinterDevice& device);
// Checks Pdf as printed by a device of Dpi whose printable area starts Offset device pixels from
// the sheet's corner; failures are reported through gtest.
void CheckTestPage(const QString& pdf, int dpi, const QPoint& offset, const QString& workDir);
