#pragma once
// Loading a picture file for the catalogue and for the print. The catalogue keeps of each
// picture its full pixel size and a 150 x 150 thumbnail, upright and turned; the print reads the
// whole picture again. Both see the picture as the camera meant it (EXIF orientation applied).
// Sizes are in pixels; bitmaps are 24-bit (QImage::Format_BGR888).
#include "core/pictures/picturereaders.h" // PictureError

#include <QImage>
#include <QSize>
#include <QString>

constexpr int kThumbSize = 150; // side of a catalogue thumbnail

struct CatalogueEntry {
    QSize pixelSize; // full size, upright
    QImage thumb; // 150 x 150: the whole picture stretched over the square
    QImage thumbRotated; // the thumbnail turned 90 degrees counter-clockwise
    QString warning; // German; not empty when the file decoded only with warnings
    QString colourSpace; // the picture's colour space, shown in the list
    QString colourNote; // German; not empty when the file's colour profile is not used
};

// Reads Path for a catalogue slot. Throws PictureError with a German message that names the
// file and the reason.
CatalogueEntry LoadCatalogueEntry(const QString& path);

// Reads Path for the sheet preview at Size, the picture's place on the screen in its pixels:
// stretched over it as the thumbnails are, and turned 90 degrees counter-clockwise with Rotated
// as the turned thumbnail is. Only as much of the file is decoded as the size needs. Throws
// PictureError.
QImage LoadPreviewPicture(const QString& path, QSize size, bool rotated);
// The same from a thumbnail of the orientation wanted, for a place no larger than a thumbnail:
// the thumbnail averaged down to Size (stretched up where a side is larger).
QImage PreviewFromThumbnail(const QImage& thumbnail, QSize size);

// Reads Path at full size for the print. Warning (when given) receives the German warning text,
// empty when the file decoded cleanly. Throws PictureError.
QImage LoadFullPicture(const QString& path, QString* warning = nullptr);
