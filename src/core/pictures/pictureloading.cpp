#include "core/pictures/pictureloading.h"

#include "core/pictures/areascaling.h"
#include "core/pictures/fitting.h"
#include "core/pictures/rotation.h"

CatalogueEntry LoadCatalogueEntry(const QString& path)
{
    // The thumbnail needs no more than 150 pixels a side, so a reduced decode is enough. Its
    // colours are converted to sRGB once it is small.
    DecodedPicture picture
        = ReadPicture(path, QSize(kThumbSize, kThumbSize), ColourHandling::AsStored);
    CatalogueEntry entry;
    entry.pixelSize = picture.fullSize;
    entry.warning = picture.warning;
    entry.colourSpace = picture.colourSpace;
    entry.colourNote = picture.colourNote;
    entry.thumb = ShrinkByArea(picture.image, kThumbSize, kThumbSize);
    if (entry.thumb.isNull()) // smaller than the thumbnail on a side: enlarged
        ScalePicture(picture.image, entry.thumb, kThumbSize, kThumbSize, kFitStretch);
    if (!picture.inSrgb)
        ConvertToSrgb(entry.thumb, picture.colourProfile);
    entry.thumbRotated = entry.thumb;
    RotateBitmap90(entry.thumbRotated);
    return entry;
}

QImage PreviewFromThumbnail(const QImage& thumbnail, QSize size)
{
    QImage result = ShrinkByArea(thumbnail, size.width(), size.height());
    if (result.isNull())
        ScalePicture(thumbnail, result, size.width(), size.height(), kFitStretch);
    return result;
}

QImage LoadPreviewPicture(const QString& path, QSize size, bool rotated)
{
    // Shrunk while still upright: turning the small bitmap costs less than the large one.
    const QSize upright = rotated ? size.transposed() : size;
    const DecodedPicture picture = ReadPicture(path, upright);
    QImage result = PreviewFromThumbnail(picture.image, upright);
    if (rotated)
        RotateBitmap90(result);
    return result;
}

QImage LoadFullPicture(const QString& path, QString* warning)
{
    DecodedPicture picture = ReadPicture(path);
    if (warning)
        *warning = picture.warning;
    return picture.image;
}
