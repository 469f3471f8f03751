/*
 * Checks the header and length of a picture held in memory before anything else, so that the
 * palette and pixel loops can read without bounds checks of their own, then builds an indexed
 * image.
 */
#include "core/pictures/celreader.h"

#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <algorithm>

namespace
{

// Low byte first; the caller makes sure that At + 1 lies within the data.
int UInt16At(const QByteArray& d, int at)
{
    return int(uchar(d[at])) | int(uchar(d[at + 1])) << 8;
}

} // namespace

ReaderOutcome ReadCel(const QByteArray& data)
{
    if (data.size() < kCelHeaderBytes || UInt16At(data, 0) != 0x9119)
        return FailedOutcome(QStringLiteral("CEL: kein Autodesk-Bild"));
    const int width = UInt16At(data, 2), height = UInt16At(data, 4);
    const int depth = uchar(data[10]), compression = uchar(data[11]);
    if (width < 1 || height < 1)
        return FailedOutcome(QStringLiteral("CEL: ungültige Bildgröße"));
    // Two 16-bit sides can multiply to more than an int holds, hence the 64-bit product.
    if (qint64(width) * height > kMaxPicturePixels)
        return TooLargeOutcome(QSize(width, height));
    if (depth != 8 || compression != 0)
        return FailedOutcome(QStringLiteral("CEL: nur unkomprimierte Bilder mit 8 Bit je Pixel "
                                            "werden gelesen"));
    const qint64 pixelStart = kCelHeaderBytes + kCelPaletteBytes;
    if (pixelStart + qint64(width) * height > data.size())
        return FailedOutcome(QStringLiteral("CEL: die Bilddaten reichen über das Dateiende "
                                            "hinaus"));

    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const uchar* palette = bytes + kCelHeaderBytes;
    // Animator's palettes hold 0..63; a file with larger values has 8 bits per channel.
    bool sixBits = true;
    for (int i = 0; i < kCelPaletteBytes; ++i)
        sixBits = sixBits && palette[i] < 64;
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i) {
        int c[3];
        // Adding 31 rounds to nearest: 32 gives 8191 / 63 = 130, and 63 gives 255.
        for (int k = 0; k < 3; ++k)
            c[k] = sixBits ? (palette[3 * i + k] * 255 + 31) / 63 : palette[3 * i + k];
        colors[i] = qRgb(c[0], c[1], c[2]);
    }
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return OutOfMemoryOutcome(QSize(width, height));
    image.setColorTable(colors);
    // Copied row by row because QImage pads its lines to 4 bytes, while the file's rows follow
    // each other without gaps.
    for (int y = 0; y < height; ++y)
        std::copy_n(bytes + pixelStart + qint64(y) * width, width, image.scanLine(y));
    return LoadedOutcome(std::move(image));
}
