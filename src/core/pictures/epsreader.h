#pragma once
// EPS pictures, drawn by Ghostscript in a child process: PostScript is a program, so it never
// runs inside Kelvora. The child runs in Ghostscript's safe mode (no file access beyond its own),
// with a clean environment, limited address space and processor time, and is killed when it
// takes longer than kEpsSeconds. The picture is drawn at the size the caller needs: a full read
// draws the bounding box at 300 dpi, within kMaxPicturePixels. Sizes are in pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>
#include <QSize>

constexpr int kEpsSeconds = 10;
constexpr int kEpsFullDpi = 300;

// True when Ghostscript is installed.
bool EpsReaderAvailable();

// The bounding box of the EPS file Data in points (1/72 inch); empty when it has none.
// A DOS EPS file (binary header) is looked into for its PostScript part.
QSizeF EpsBoundingBox(const QByteArray& data);

// The size a full read draws a bounding box of Box points at (invalid for an empty box): what
// ReadEps gives as the full size when it draws smaller.
QSize EpsFullSize(QSizeF box);

// Draws the EPS file Data. With MinSize valid it is drawn only as large as needed for MinSize.
ReaderOutcome ReadEps(const QByteArray& data, QSize minSize);
