#include "core/pictures/tgareader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/interleave.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{

constexpr int kHeaderBytes = 18;

int UInt16At(const uchar* p)
{
    return int(p[0]) | int(p[1]) << 8;
}

struct TgaHeader {
    int idLength = 0;
    int mapType = 0; // 0: no colour map
    int imageType = 0; // 1 mapped, 2 true colour, 3 grey; +8 run-length
    int mapFirst = 0, mapLength = 0, mapEntryBits = 0;
    int width = 0, height = 0;
    int pixelBits = 0;
    int descriptor = 0; // bits 0-3 alpha bits, 4 right to left, 5 top row first, 6-7 interleave

    int BaseType() const { return imageType & ~8; }
    bool RunLength() const { return (imageType & 8) != 0; }
    int AlphaBits() const { return descriptor & 0x0f; }
    bool RightToLeft() const { return (descriptor & 0x10) != 0; }
    bool TopFirst() const { return (descriptor & 0x20) != 0; }
    bool Interleaved() const { return (descriptor & 0xc0) != 0; }
    int PixelBytes() const { return (pixelBits + 7) / 8; }
    int MapEntryBytes() const { return (mapEntryBits + 7) / 8; }
    qint64 MapBytes() const { return mapType != 0 ? qint64(mapLength) * MapEntryBytes() : 0; }
};

TgaHeader HeaderOf(const uchar* p)
{
    TgaHeader h;
    h.idLength = p[0];
    h.mapType = p[1];
    h.imageType = p[2];
    h.mapFirst = UInt16At(p + 3);
    h.mapLength = UInt16At(p + 5);
    h.mapEntryBits = p[7];
    h.width = UInt16At(p + 12);
    h.height = UInt16At(p + 14);
    h.pixelBits = p[16];
    h.descriptor = p[17];
    return h;
}

bool IsColorDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The kinds this reader handles: colour-mapped and grey pictures of 8 bits per pixel, true
// colour of 15, 16, 24 and 32 bits, each stored plain or run-length compressed, rows in either
// order and from either end. MagickCore keeps the rest (interleaved rows, 16-bit indices, grey
// pictures with a colour map, ...).
bool ReadsKind(const TgaHeader& h)
{
    if (h.Interleaved())
        return false;
    const bool map = h.mapType != 0 && h.mapLength > 0;
    switch (h.imageType) {
    case 1:
    case 9:
        return h.pixelBits == 8 && IsColorDepth(h.mapEntryBits);
    case 2:
    case 10:
        return IsColorDepth(h.pixelBits) && !map;
    case 3:
    case 11:
        return h.pixelBits == 8 && !map;
    default:
        return false;
    }
}

// 5 bits of a 5-5-5 pixel to 8, rounded to nearest as MagickCore does.
constexpr std::array<uchar, 32> kFiveBits = [] {
    std::array<uchar, 32> t {};
    for (int v = 0; v < 32; ++v)
        t[size_t(v)] = uchar((v * 255 + 15) / 31);
    return t;
}();

// A 5-5-5 pixel (low byte first, red in the high bits) as 0xAARRGGBB; the top bit is the alpha
// bit when the descriptor gives the pixel one, otherwise padding.
quint32 Argb555(uchar lo, uchar hi, bool alphaBit)
{
    const quint32 r = kFiveBits[(hi >> 2) & 0x1f];
    const quint32 g = kFiveBits[((hi & 0x03) << 3) | (lo >> 5)];
    const quint32 b = kFiveBits[lo & 0x1f];
    const quint32 a = !alphaBit || (hi & 0x80) ? 0xffu : 0u;
    return a << 24 | r << 16 | g << 8 | b;
}

// The colour map as 0xAARRGGBB for every 8-bit index. Indices below the map's first entry are
// black; those past its end take index 0's colour, as MagickCore gives them, and are noted as
// invalid.
struct Palette {
    std::array<quint32, 256> argb {};
    std::array<bool, 256> valid {};
};

Palette MapPalette(const TgaHeader& h, const uchar* map)
{
    Palette p;
    p.argb.fill(0xff000000u);
    const int bytes = h.MapEntryBytes();
    for (int i = 0; i < h.mapLength && h.mapFirst + i < 256; ++i) {
        const uchar* e = map + qint64(i) * bytes;
        const int index = h.mapFirst + i;
        if (bytes == 2)
            p.argb[size_t(index)] = Argb555(e[0], e[1], false); // entries carry no alpha bit
        else
            p.argb[size_t(index)] = quint32(bytes == 4 ? e[3] : 0xff) << 24 | quint32(e[2]) << 16
                | quint32(e[1]) << 8 | e[0];
        p.valid[size_t(index)] = true;
    }
    for (int i = 0; i < std::min(h.mapFirst, 256); ++i)
        p.valid[size_t(i)] = true;
    for (int i = 0; i < 256; ++i)
        if (!p.valid[size_t(i)])
            p.argb[size_t(i)] = p.argb[0];
    return p;
}

Palette GreyPalette()
{
    Palette p;
    for (int i = 0; i < 256; ++i)
        p.argb[size_t(i)] = 0xff000000u | quint32(i) * 0x010101u;
    p.valid.fill(true);
    return p;
}

// Run-length packets may run on past the end of a row (files of the first Targa version do), so
// the open packet is carried from row to row.
struct RunState {
    int left = 0; // pixels still to come from the open packet
    bool repeat = false;
    std::array<uchar, 4> pixel {};
};

// Decodes Width pixels of PixelBytes each into Out. Returns how many pixels were decoded: fewer
// than Width when the data ends.
int DecodeRunRow(
    const uchar* data, qint64 size, qint64& pos, RunState& s, uchar* out, int width, int pixelBytes)
{
    int x = 0;
    while (x < width) {
        if (s.left == 0) {
            if (pos >= size)
                return x;
            const uchar packet = data[pos++];
            s.left = (packet & 0x7f) + 1;
            s.repeat = (packet & 0x80) != 0;
            if (s.repeat) {
                if (pos + pixelBytes > size)
                    return x;
                std::memcpy(s.pixel.data(), data + pos, size_t(pixelBytes));
                pos += pixelBytes;
            }
        }
        const int n = std::min(s.left, width - x);
        uchar* to = out + qint64(x) * pixelBytes;
        if (s.repeat) {
            for (int k = 0; k < n; ++k, to += pixelBytes)
                std::memcpy(to, s.pixel.data(), size_t(pixelBytes));
        } else {
            const qint64 bytes = qint64(n) * pixelBytes;
            if (pos + bytes > size)
                return x;
            std::memcpy(to, data + pos, size_t(bytes));
            pos += bytes;
        }
        x += n;
        s.left -= n;
    }
    return x;
}

// How the stored pixels of a row become the picture's: 24 and 32 bits are already the byte
// order of Format_BGR888 and Format_ARGB32 (blue first) and are copied.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit Targa pixels are copied as 0xAARRGGBB");
enum class RowKind { Copy, Rgb555, Indexed };

struct RowConverter {
    RowKind kind = RowKind::Copy;
    bool alpha = false; // the picture is Format_ARGB32, otherwise Format_BGR888
    bool alphaBit = false; // 5-5-5 pixels: the top bit is alpha
    Palette palette;
    bool invalidIndex = false;

    void Convert(const uchar* in, uchar* line, int width)
    {
        switch (kind) {
        case RowKind::Copy:
            if (in != line)
                std::memcpy(line, in, size_t(width) * (alpha ? 4 : 3));
            return;
        case RowKind::Rgb555:
            for (int x = 0; x < width; ++x)
                Put(line, x, Argb555(in[2 * x], in[2 * x + 1], alphaBit));
            return;
        case RowKind::Indexed:
            bool valid = true;
            for (int x = 0; x < width; ++x) {
                Put(line, x, palette.argb[in[x]]);
                valid = valid && palette.valid[in[x]];
            }
            invalidIndex = invalidIndex || !valid;
            return;
        }
    }

    void Put(uchar* line, int x, quint32 argb) const { PutArgbPixel(line, x, argb, alpha); }
};

void ReverseRow(uchar* line, int width, bool alpha)
{
    if (alpha) {
        auto* p = reinterpret_cast<quint32*>(line);
        std::reverse(p, p + width);
        return;
    }
    for (int l = 0, r = width - 1; l < r; ++l, --r)
        std::swap_ranges(line + 3 * l, line + 3 * l + 3, line + 3 * r);
}

// A picture whose alpha is the same everywhere carries none: all opaque, or all zero, which
// writers leave in the fourth byte when they mean no alpha at all (shown as it is, the picture
// would be invisible). Such a picture is marked opaque.
void DropUniformAlpha(QImage& image)
{
    const int width = image.width();
    uchar first = image.constScanLine(0)[3];
    if (first != 0 && first != 0xff)
        return;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (uchar(p[x] >> 24) != first)
                return;
    }
    if (first == 0)
        for (int y = 0; y < image.height(); ++y) {
            auto* p = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                p[x] |= 0xff000000u;
        }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

RowConverter ConverterFor(const TgaHeader& h, const uchar* map)
{
    RowConverter c;
    switch (h.BaseType()) {
    case 1:
        c.kind = RowKind::Indexed;
        c.alpha = h.mapEntryBits == 32;
        c.palette = MapPalette(h, map);
        break;
    case 3:
        c.kind = RowKind::Indexed;
        c.palette = GreyPalette();
        break;
    default:
        c.kind = h.pixelBits >= 24 ? RowKind::Copy : RowKind::Rgb555;
        c.alphaBit = h.pixelBits <= 16 && h.AlphaBits() > 0;
        c.alpha = h.pixelBits == 32 || c.alphaBit;
        break;
    }
    return c;
}

// The least number of bytes one row takes in the file.
qint64 LeastRowBytes(const TgaHeader& h)
{
    const qint64 width = h.width;
    return h.RunLength() ? (width + 127) / 128 * (1 + h.PixelBytes()) : width * h.PixelBytes();
}

// Reads the rows into Image; returns how many were read whole. Rows not read are left zero
// (transparent black), for the alpha test, until WhitenMissingRows.
int ReadRows(
    const TgaHeader& h, const uchar* data, qint64 size, qint64 pos, RowConverter& c, QImage& image)
{
    const int width = h.width, pixelBytes = h.PixelBytes();
    const qint64 rowBytes = qint64(width) * pixelBytes;
    std::vector<uchar> buffer(c.kind == RowKind::Copy ? 0 : size_t(rowBytes));
    RunState run;
    int rows = 0;
    for (; rows < h.height; ++rows) {
        uchar* line = image.scanLine(h.TopFirst() ? rows : h.height - 1 - rows);
        const uchar* in = nullptr;
        if (!h.RunLength()) {
            if (pos + rowBytes > size)
                break;
            in = data + pos;
            pos += rowBytes;
        } else {
            uchar* to = c.kind == RowKind::Copy ? line : buffer.data();
            if (DecodeRunRow(data, size, pos, run, to, width, pixelBytes) < width)
                break;
            in = to;
        }
        c.Convert(in, line, width);
        if (h.RightToLeft())
            ReverseRow(line, width, c.alpha);
    }
    for (int i = rows; i < h.height; ++i)
        std::memset(
            image.scanLine(h.TopFirst() ? i : h.height - 1 - i), 0, size_t(image.bytesPerLine()));
    return rows;
}

// Rows the file does not hold are white, the paper's colour, as in the other readers.
void WhitenMissingRows(const TgaHeader& h, int rows, QImage& image)
{
    for (int i = rows; i < h.height; ++i)
        std::memset(image.scanLine(h.TopFirst() ? i : h.height - 1 - i), 0xff,
            size_t(image.bytesPerLine()));
}

} // namespace

std::optional<ReaderOutcome> ReadTga(const QByteArray& data)
{
    if (data.size() < kHeaderBytes)
        return FailedOutcome(QStringLiteral("TGA: der Dateikopf ist unvollständig"));
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qint64 size = data.size();
    const TgaHeader h = HeaderOf(bytes);
    if ((h.imageType == 1 || h.imageType == 9) && h.mapType == 0)
        return FailedOutcome(QStringLiteral("TGA: die Farbtabelle fehlt"));
    // Targa knows no other depths; MagickCore would read such a file as something else, without
    // a word.
    if (h.pixelBits != 8 && !IsColorDepth(h.pixelBits))
        return FailedOutcome(
            QStringLiteral("TGA: %1 Bit je Bildpunkt gibt es nicht").arg(h.pixelBits));
    if (!ReadsKind(h))
        return std::nullopt;
    if (h.width < 1 || h.height < 1)
        return FailedOutcome(QStringLiteral("TGA: ungültige Bildgröße"));
    if (qint64(h.width) * h.height > kMaxPicturePixels)
        return TooLargeOutcome(QSize(h.width, h.height));
    const qint64 mapStart = kHeaderBytes + h.idLength;
    const qint64 pixelStart = mapStart + h.MapBytes();
    if (pixelStart > size)
        return FailedOutcome(QStringLiteral("TGA: die Farbtabelle reicht über das Dateiende "
                                            "hinaus"));
    if (pixelStart + LeastRowBytes(h) > size)
        return FailedOutcome(QStringLiteral("TGA: die Bilddaten fehlen"));

    RowConverter converter = ConverterFor(h, bytes + mapStart);
    QImage image(
        h.width, h.height, converter.alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (image.isNull())
        return OutOfMemoryOutcome(QSize(h.width, h.height));
    AdviseHugePages(image.bits(), image.sizeInBytes());
    const int rows = ReadRows(h, bytes, size, pixelStart, converter, image);
    if (rows == 0)
        return FailedOutcome(QStringLiteral("TGA: keine Zeile lesbar"));
    // Whether the alpha says anything is judged by the rows read, so after them the white.
    if (converter.alpha)
        DropUniformAlpha(image);
    WhitenMissingRows(h, rows, image);
    QStringList reasons;
    if (rows < h.height)
        reasons << MissingRowsReason("TGA", h.height - rows, h.height);
    if (converter.invalidIndex)
        reasons << QStringLiteral("TGA: Farbnummern außerhalb der Farbtabelle");
    return LoadedOutcome(std::move(image), reasons.join(QStringLiteral("; ")));
}
