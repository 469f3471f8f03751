/*
 * Builds encoded picture files in memory. EncodePicture chooses by extension: a fixed GIF, then
 * whatever EncodeOtherFormat returns, then Qt's writers through QtBytes. The functions that alter
 * a JPEG return a changed copy, two of them finding their place with JpegPieces, and the PNG
 * functions put chunks together from big-endian numbers and a CRC. Byte literals that hold NULs
 * are passed with their length, since a plain C string would end at the first one.
 */
#include "support/picturefiles.h"

#include "support/formatfiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cstring>

namespace
{

// Low byte first, as TGA wants it: 300 (0x012c) becomes 2c 01. Bits above the 16th are dropped.
void PutLe16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void PutBe32(QByteArray& b, quint32 v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xff));
}

quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= uchar(ch);
        // 0u - (crc & 1u) is all ones or all zeros, so the polynomial is applied just when the bit
        // shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray QtBytes(
    const QImage& image, const char* format, int quality = -1, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// Offsets of the JPEG segments: each SOS with its entropy data as one piece, up to EOI.
struct JpegPiece {
    qsizetype begin, end;
    uchar marker;
};

QList<JpegPiece> JpegPieces(const QByteArray& jpeg)
{
    QList<JpegPiece> pieces;
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && d[pos] == 0xff) {
        const uchar marker = d[pos + 1];
        if (marker == 0xd9)
            break;
        // The length field counts its own two bytes but not the marker: a length of 17 puts the
        // end at pos + 19.
        qsizetype end = pos + 2 + (d[pos + 2] << 8 | d[pos + 3]);
        // The scan's data has no length, so its end is searched for. ff 00 is a stuffed data byte
        // and ff d0 to ff d7 are restart markers inside the scan; another marker ends it.
        if (marker == 0xda)
            while (end + 1 < jpeg.size()
                && !(d[end] == 0xff && d[end + 1] != 0 && (d[end + 1] < 0xd0 || d[end + 1] > 0xd7)))
                ++end;
        pieces.append({ pos, end, marker });
        pos = end;
    }
    return pieces;
}

} // namespace

QImage Quarters(int width, int height)
{
    QImage img(width, height, QImage::Format_BGR888);
    QPainter p(&img);
    // The picture starts uninitialised, so the four rectangles must cover it. With an odd size the
    // right and bottom parts take the extra pixel: width 5 splits into 2 and 3.
    const int hw = width / 2, hh = height / 2;
    p.fillRect(0, 0, hw, hh, Qt::red);
    p.fillRect(hw, 0, width - hw, hh, Qt::green);
    p.fillRect(0, hh, hw, height - hh, Qt::blue);
    p.fillRect(hw, hh, width - hw, height - hh, Qt::white);
    return img;
}

QByteArray JpegBytes(const QImage& image, int quality, bool progressive)
{
    return QtBytes(image, "jpeg", quality, progressive);
}

QByteArray TgaBytes(const QImage& image, bool withFooter)
{
    QByteArray b;
    b.append("\0\0\x02", 3); // no id, no colour map, true colour
    b.append(QByteArray(9, '\0')); // colour map spec, origin
    PutLe16(b, image.width());
    PutLe16(b, image.height());
    b.append(char(24));
    b.append(char(0x20)); // top row first
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    // Copied row by row because QImage pads its rows to 4 bytes: at width 5, 15 of 16 bytes belong
    // in the file.
    for (int y = 0; y < bgr.height(); ++y)
        b.append(reinterpret_cast<const char*>(bgr.constScanLine(y)), 3 * bgr.width());
    if (withFooter) {
        b.append(QByteArray(8, '\0'));
        b.append("TRUEVISION-XFILE.\0", 18);
    }
    return b;
}

QByteArray EncodePicture(const QImage& image, const QString& ext)
{
    if (ext == QLatin1String("gif")) // 1 x 1, white: GIF89a, two-colour table, LZW code size 2
        return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
            35);
    // An empty result means the format is not handled there, and the choice goes on to Qt's
    // writers.
    if (QByteArray other = EncodeOtherFormat(image, ext); !other.isEmpty())
        return other;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpe") || ext == QLatin1String("jpeg")
        || ext == QLatin1String("jfif"))
        return JpegBytes(image);
    if (ext == QLatin1String("tif"))
        return QtBytes(image, "tiff");
    if (ext == QLatin1String("dib"))
        return QtBytes(image, "bmp");
    if (ext == QLatin1String("webp"))
        return QtBytes(image, "webp", 100);
    return QtBytes(image, ext.toLatin1().constData());
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("MM\0*", 4);
    PutBe32(tiff, 8); // first IFD right after the header
    tiff.append("\x00\x01", 2);
    tiff.append("\x01\x12\x00\x03", 4); // orientation, SHORT
    PutBe32(tiff, 1);
    tiff.append(char(0));
    tiff.append(char(orientation));
    tiff.append("\0\0", 2);
    PutBe32(tiff, 0); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The payload is 6 + 26 = 32 bytes, so the length field, which counts itself, holds 34.
    segment.append(char((payload.size() + 2) >> 8));
    segment.append(char((payload.size() + 2) & 0xff));
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray WithRepeatedScans(const QByteArray& jpeg, int scans)
{
    const QList<JpegPiece> pieces = JpegPieces(jpeg);
    int have = 0;
    JpegPiece last { 0, 0, 0 };
    for (const JpegPiece& p : pieces)
        if (p.marker == 0xda) {
            ++have;
            last = p;
        }
    // Cuts off the end marker, so that the copies follow the last scan; it is put back after them.
    // The file needs at least one segment. With 10 scans present and 12 asked for, two copies are
    // added; with 12 present, none.
    QByteArray out = jpeg.left(pieces.last().end);
    const QByteArray scan = jpeg.mid(last.begin, last.end - last.begin);
    for (int i = have; i < scans; ++i)
        out += scan;
    out += QByteArray("\xff\xd9", 2);
    return out;
}

QByteArray WithJpegSize(const QByteArray& jpeg, int width, int height)
{
    QByteArray out = jpeg;
    for (const JpegPiece& p : JpegPieces(jpeg))
        if (p.marker >= 0xc0 && p.marker <= 0xc2) {
            // Marker, length and precision take 5 bytes; height comes before width, each high byte
            // first, so 1000 is stored as 03 e8.
            out[p.begin + 5] = char(height >> 8);
            out[p.begin + 6] = char(height & 0xff);
            out[p.begin + 7] = char(width >> 8);
            out[p.begin + 8] = char(width & 0xff);
        }
    return out;
}

QByteArray PngChunk(const char type[4], const QByteArray& data)
{
    QByteArray b;
    PutBe32(b, quint32(data.size()));
    // The CRC covers type and data but not the length, which counts the data alone.
    const QByteArray body = QByteArray(type, 4) + data;
    b += body;
    PutBe32(b, Crc32(body));
    return b;
}

QByteArray PngHeader(quint32 width, quint32 height)
{
    QByteArray ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
}
