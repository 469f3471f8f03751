#pragma once
// PNG decoding through libpng, row by row, so that the memory a picture takes is that of the
// 24-bit result and not of the file's own depth: a 16-bit RGBA picture of 17000 x 17000 pixels
// would take 2.3 GB at full depth before it is even converted. Rows are reduced on the way by
// averaging blocks of Factor x Factor pixels; transparent parts become white, as on paper.
// Sizes in pixels.
#include "core/colourspace/iccprofiles.h"
#include "core/pictures/picturefaults.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

struct PngDecodeResult {
    PictureFault fault = PictureFault::None; // why the decode failed
    QImage image; // Format_BGR888
    QSize fullSize; // as stored in the file
    DeclaredColours colours; // iCCP, or sRGB, cHRM and gAMA
    PictureFault warningFault = PictureFault::None; // the picture decoded only in part
    QString libraryText; // libpng's words on the error (English)
};

// The size of the picture in File (header only); invalid when it is no readable PNG. Leaves
// the file position where it was found.
QSize PngSizeOf(std::FILE* file);

// Decodes File with every Factor x Factor block averaged into one pixel (Factor >= 1; the last
// row and column of blocks may be smaller). A picture above MaxPixels is refused before memory
// is taken for it.
PngDecodeResult DecodePng(std::FILE* file, int factor, qint64 maxPixels);
