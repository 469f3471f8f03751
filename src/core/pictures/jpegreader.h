#pragma once
// JPEG decoding through libjpeg for the picture readers. libjpeg's errors become a failed result
// instead of ending the process, its warnings that mean lost picture data (a damaged or cut-off
// file still decodes, partly grey) are counted, and the number of scans is capped so that a
// crafted progressive file cannot keep the decoder busy for many seconds. Sizes are in pixels,
// as stored in the file (before the EXIF orientation is applied).
#include "core/colourspace/iccprofiles.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

struct JpegDecodeResult {
    enum class Status { Ok, Failed, TooLarge, OutOfMemory };
    Status status = Status::Failed;
    QImage image; // Format_BGR888, possibly reduced by DCT scaling; as stored
    QSize storedSize; // full size as stored in the file
    int orientation = 1; // EXIF orientation 1..8 (1 = as stored)
    DeclaredColours colours; // the ICC profile of the APP2 markers, the EXIF colour space
    bool scansSkipped = false; // reading stopped early: too many scans (see DecodeJpeg)
    int lastScan = 0;
    int warnings = 0; // libjpeg warnings of lost picture data: damaged or incomplete
    QString firstWarning; // libjpeg's text of the first warning (English)
    int firstWarningCode = 0; // its libjpeg message code
    QString error; // libjpeg's text of the error that stopped the decode (English)
    int errorCode = 0; // its libjpeg message code
};

// Decodes File. With MinSize valid, decodes at the smallest DCT scale (1/8 .. 8/8) whose output is
// at least MinSize in both directions once the orientation is applied (MinSize is upright).
// The output never takes more than MaxOutputBytes: a larger picture comes out at the largest
// DCT scale below that. Pictures above MaxPixels are refused before they use memory; of a file
// with more scans than MaxScans (fewer for very large pictures, a number given by the file's
// size alone) the picture of the scans read so far is returned, with ScansSkipped set.
JpegDecodeResult DecodeJpeg(std::FILE* file, QSize minSize, qint64 maxPixels, int maxScans,
    qint64 maxOutputBytes = qint64(1) << 62);

// EXIF orientation (1..8) from the payload of an APP1 segment ("Exif\0\0" and a TIFF block);
// 1 when the segment holds none or is malformed.
int ExifOrientationOf(const QByteArray& app1);

// Turns Image as stored into the picture as the camera meant it, for EXIF Orientation 1..8.
QImage ApplyExifOrientation(const QImage& image, int orientation);
// True when Orientation swaps width and height.
inline bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}
