#include "core/pictures/bmpreader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/interleave.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace
{

constexpr int kFileHeaderBytes = 14;

quint32 U16(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 U32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct BmpHeader {
    qint64 start = 0; // where the information header begins: after the file header, or 0
    qint64 pixelOffset = -1; // from the file header; -1 for a DIB without one
    quint32 size = 0; // of the information header
    qint64 width = 0, height = 0; // height negative: top row first
    quint32 planes = 1, bits = 0, compression = kRgb, colorsUsed = 0;
    quint32 masks[4] = {}; // red, green, blue, alpha
    qint64 masksBytes = 0; // masks behind a header of 40 bytes

    bool Os2() const { return size == 12; }
    int Rows() const { return int(std::min<qint64>(height < 0 ? -height : height, INT_MAX)); }
    int Columns() const { return int(std::min<qint64>(width, INT_MAX)); }
    bool TopFirst() const { return height < 0; }
    bool Indexed() const { return bits <= 8; }
    int PaletteEntries() const
    {
        if (!Indexed())
            return 0;
        const quint32 most = 1u << bits;
        return int(colorsUsed == 0 || colorsUsed > most ? most : colorsUsed);
    }
    int EntryBytes() const { return Os2() ? 3 : 4; }
    qint64 PaletteStart() const { return start + size + masksBytes; }
    qint64 DataStart() const
    {
        // An offset into the headers (or none, in a DIB) is no offset a writer meant: the pixels
        // follow the colour table.
        if (pixelOffset < start + qint64(size))
            return PaletteStart() + qint64(PaletteEntries()) * EntryBytes();
        return pixelOffset;
    }
    qint64 Stride() const { return (qint64(Columns()) * bits + 31) / 32 * 4; }
};

bool KnownHeaderSize(quint32 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The kinds this reader handles; the rest goes to MagickCore.
bool ReadsKind(const BmpHeader& h)
{
    if (h.planes != 1)
        return false;
    if (h.Os2())
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24;
    switch (h.compression) {
    case kRgb:
        return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16
            || h.bits == 24 || h.bits == 32;
    case kRle8:
        return h.bits == 8;
    case kRle4:
        return h.bits == 4;
    case kBitFields:
    case kAlphaBitFields:
        return h.bits == 16 || h.bits == 32;
    default:
        return false;
    }
}

// Parses the headers at Start (0 or 14); false when there are not enough bytes for them.
bool ParseInfoHeader(const uchar* d, qint64 size, BmpHeader& h)
{
    const uchar* p = d + h.start;
    if (h.start + 4 > size)
        return false;
    h.size = U32(p);
    if (!KnownHeaderSize(h.size))
        return true; // left to MagickCore
    if (h.start + h.size > size)
        return false;
    if (h.Os2()) {
        // MagickCore reads the OS/2 sizes as signed, as bitmaps of this kind are never larger.
        h.width = qint16(U16(p + 4));
        h.height = qint16(U16(p + 6));
        h.planes = U16(p + 8);
        h.bits = U16(p + 10);
        return true;
    }
    h.width = qint32(U32(p + 4));
    h.height = qint32(U32(p + 8));
    h.planes = U16(p + 12);
    h.bits = U16(p + 14);
    h.compression = U32(p + 16);
    h.colorsUsed = U32(p + 32);
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (fields || h.size > 40) {
        // Behind a header of 40 bytes the masks follow it; the later headers hold them.
        const qint64 count = h.compression == kAlphaBitFields || h.size >= 56 ? 4 : 3;
        if (h.size == 40)
            h.masksBytes = count * 4;
        if (h.start + 40 + count * 4 > size)
            return false;
        for (int i = 0; i < count; ++i)
            h.masks[i] = U32(p + 40 + 4 * i);
    }
    if (!fields) {
        // Uncompressed pixels have their fixed layout whatever masks a later header carries.
        h.masks[0] = h.bits == 16 ? 0x7c00u : 0x00ff0000u;
        h.masks[1] = h.bits == 16 ? 0x03e0u : 0x0000ff00u;
        h.masks[2] = h.bits == 16 ? 0x001fu : 0x000000ffu;
        h.masks[3] = h.bits == 32 ? 0xff000000u : 0u;
    }
    return true;
}

// One colour channel of a bit-field pixel in 8 bits. Channels of up to 8 bits repeat their bits
// (5 bits v become v << 3 | v >> 2, as MagickCore gives them); wider ones are rounded from the
// 16 bits they take in MagickCore.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(quint32 m = 0)
        : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::bit_width(m >> shift);
    }

    uchar Of(quint32 pixel) const
    {
        if (bits == 0)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        if (bits <= 8) {
            quint32 x = v << (32 - bits);
            for (int filled = bits; filled < 8; filled *= 2)
                x |= x >> filled;
            return uchar(x >> 24);
        }
        const quint32 wide = bits <= 16 ? v << (16 - bits) : v >> (bits - 16);
        return uchar(((wide + 128) - ((wide + 128) >> 8)) >> 8);
    }
};

// The colour table as 0xffRRGGBB for every index. Indices beyond it take index 0's colour, as
// MagickCore gives them, and are noted.
struct Palette {
    std::array<quint32, 256> rgb {};
    int entries = 0;
};

Palette ReadPalette(const BmpHeader& h, const uchar* d)
{
    Palette p;
    p.entries = h.PaletteEntries();
    const uchar* e = d + h.PaletteStart();
    for (int i = 0; i < p.entries; ++i, e += h.EntryBytes())
        p.rgb[size_t(i)] = 0xff000000u | quint32(e[2]) << 16 | quint32(e[1]) << 8 | e[0];
    for (int i = p.entries; i < 256; ++i)
        p.rgb[size_t(i)] = p.rgb[0];
    return p;
}

class PictureWriter
{
public:
    PictureWriter(QImage& image, const BmpHeader& h)
        : m_image(image)
        , m_rows(h.Rows())
        , m_topFirst(h.TopFirst())
        , m_alpha(image.format() == QImage::Format_ARGB32)
    {
    }

    // The picture's line of the Index-th row stored.
    uchar* Line(int index) { return m_image.scanLine(m_topFirst ? index : m_rows - 1 - index); }

    void Put(uchar* line, int x, quint32 argb) const { PutArgbPixel(line, x, argb, m_alpha); }

private:
    QImage& m_image;
    int m_rows;
    bool m_topFirst;
    bool m_alpha;
};

struct Decoded {
    int rows = 0; // rows decoded whole
    bool invalidIndex = false;
};

// Uncompressed rows: as many as the file holds whole.
Decoded ReadPlainRows(const BmpHeader& h, const uchar* d, qint64 size, const Palette& palette,
    QImage& image, bool alpha)
{
    const int width = h.Columns(), rows = h.Rows();
    const qint64 stride = h.Stride();
    const qint64 start = h.DataStart();
    const int available = start >= size ? 0 : int(std::min<qint64>(rows, (size - start) / stride));
    PictureWriter out(image, h);
    const Channel channels[4]
        = { Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2]), Channel(h.masks[3]) };
    Decoded result;
    for (int y = 0; y < available; ++y) {
        const uchar* in = d + start + y * stride;
        uchar* line = out.Line(y);
        if (h.bits == 24) {
            std::memcpy(line, in, size_t(width) * 3);
        } else if (h.Indexed()) {
            const int perByte = 8 / int(h.bits);
            const quint32 valueMask = (1u << h.bits) - 1;
            bool valid = true;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - int(h.bits) * (x % perByte + 1);
                const quint32 index = (in[x / perByte] >> shift) & valueMask;
                valid = valid && int(index) < palette.entries;
                out.Put(line, x, palette.rgb[index]);
            }
            result.invalidIndex = result.invalidIndex || !valid;
        } else {
            const int bytes = int(h.bits) / 8;
            for (int x = 0; x < width; ++x) {
                const uchar* p = in + x * bytes;
                const quint32 pixel = bytes == 2 ? U16(p) : U32(p);
                const quint32 a = alpha ? channels[3].Of(pixel) : 0xffu;
                out.Put(line, x,
                    a << 24 | quint32(channels[0].Of(pixel)) << 16
                        | quint32(channels[1].Of(pixel)) << 8 | channels[2].Of(pixel));
            }
        }
    }
    result.rows = available;
    return result;
}

// Run-length rows into a picture of indices that starts at index 0 everywhere: delta codes and an
// early end of the picture leave pixels at 0 as they are meant to. Runs are cut at the row's
// end. Returns the rows the data reached in whole: all of them when the end code or the last row
// was reached, otherwise up to the row in which the data ran out.
int DecodeRunLength(const BmpHeader& h, const uchar* d, qint64 size, std::vector<uchar>& indices)
{
    const int width = h.Columns(), rows = h.Rows();
    const bool four = h.compression == kRle4;
    qint64 pos = h.DataStart();
    int x = 0, y = 0;
    const auto put = [&](quint32 value) {
        if (x < width)
            indices[size_t(y) * size_t(width) + size_t(x++)] = uchar(value);
    };
    while (y < rows) {
        if (pos + 2 > size)
            return y;
        const uchar count = d[pos], value = d[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
            continue;
        }
        switch (value) {
        case 0: // end of the row
            x = 0;
            ++y;
            break;
        case 1: // end of the picture
            return rows;
        case 2: // move right and up
            if (pos + 2 > size)
                return y;
            x = std::min(x + d[pos], width);
            y += d[pos + 1];
            pos += 2;
            if (y >= rows)
                return rows;
            break;
        default: { // Value pixels as they are, padded to a whole word
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > size)
                return y;
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 == 0 ? d[pos + i / 2] >> 4 : d[pos + i / 2] & 0x0f) : d[pos + i]);
            pos += bytes + (bytes & 1);
            break;
        }
        }
    }
    return rows;
}

Decoded ReadRunLengthRows(
    const BmpHeader& h, const uchar* d, qint64 size, const Palette& palette, QImage& image)
{
    const int width = h.Columns();
    std::vector<uchar> indices(size_t(width) * size_t(h.Rows()), 0);
    Decoded result;
    result.rows = DecodeRunLength(h, d, size, indices);
    PictureWriter out(image, h);
    for (int y = 0; y < h.Rows(); ++y) {
        const uchar* in = indices.data() + size_t(y) * size_t(width);
        uchar* line = out.Line(y);
        bool valid = true;
        for (int x = 0; x < width; ++x) {
            valid = valid && in[x] < palette.entries;
            out.Put(line, x, palette.rgb[in[x]]);
        }
        result.invalidIndex = result.invalidIndex || !valid;
    }
    return result;
}

// 32-bit pixels under the first Windows header carry no alpha by definition, yet some writers
// put it in the fourth byte: as MagickCore does, a fourth byte that is not 0 somewhere means
// alpha.
bool FourthByteUsed(const BmpHeader& h, const uchar* d, qint64 size)
{
    const qint64 start = h.DataStart();
    const qint64 end = std::min(size, start + h.Stride() * h.Rows());
    for (qint64 at = start + 3; at < end; at += 4)
        if (d[at] != 0)
            return true;
    return false;
}

bool HasAlpha(const BmpHeader& h, const uchar* d, qint64 size)
{
    if (h.bits != 16 && h.bits != 32)
        return false;
    if (h.compression == kRgb)
        return h.bits == 32 && h.size == 40 && FourthByteUsed(h, d, size);
    return h.masks[3] != 0;
}

// Alpha that is 0 everywhere is no alpha a writer meant (the picture would not show at all): such
// a picture, and one opaque everywhere, is marked opaque.
void DropUniformAlpha(QImage& image)
{
    const uchar first = uchar(reinterpret_cast<const quint32*>(image.constScanLine(0))[0] >> 24);
    if (first != 0 && first != 0xff)
        return;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (uchar(p[x] >> 24) != first)
                return;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::optional<ReaderOutcome> ReadBmp(const QByteArray& data)
{
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const qint64 size = data.size();
    BmpHeader h;
    if (size >= 2 && d[0] == 'B' && d[1] == 'M') {
        if (size < kFileHeaderBytes + 4)
            return FailedOutcome(QStringLiteral("BMP: der Dateikopf ist unvollständig"));
        h.start = kFileHeaderBytes;
        h.pixelOffset = U32(d + 10);
    } else if (size < 4 || !KnownHeaderSize(U32(d))) {
        return std::nullopt;
    }
    if (!ParseInfoHeader(d, size, h))
        return FailedOutcome(QStringLiteral("BMP: der Dateikopf ist unvollständig"));
    if (!KnownHeaderSize(h.size) || !ReadsKind(h))
        return std::nullopt;
    if (h.width <= 0 || h.height == 0)
        return FailedOutcome(QStringLiteral("BMP: ungültige Bildgröße"));
    const QSize claimed(h.Columns(), h.Rows());
    if (qint64(claimed.width()) * claimed.height() > kMaxPicturePixels)
        return TooLargeOutcome(claimed);
    if (h.PaletteStart() + qint64(h.PaletteEntries()) * h.EntryBytes() > size)
        return FailedOutcome(QStringLiteral("BMP: die Farbtabelle reicht über das Dateiende "
                                            "hinaus"));
    // A file that holds less than a 256th of the pixels it claims (run-length data at their most
    // compact, MagickCore's measure too) is no picture but a header bomb.
    const qint64 claimedBytes
        = (qint64(claimed.width()) * std::max<quint32>(h.bits, 8) + 31) / 32 * 4 * claimed.height();
    if (claimedBytes / 256 > size)
        return FailedOutcome(QStringLiteral("BMP: die Datei ist viel kleiner, als die Bildgröße "
                                            "verlangt"));
    if (h.DataStart() >= size)
        return FailedOutcome(QStringLiteral("BMP: die Bilddaten fehlen (sie beginnen hinter dem "
                                            "Dateiende)"));

    const bool alpha = HasAlpha(h, d, size);
    QImage image(claimed, alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (image.isNull())
        return OutOfMemoryOutcome(claimed);
    AdviseHugePages(image.bits(), image.sizeInBytes());
    const Palette palette = ReadPalette(h, d);
    const bool runLength = h.compression == kRle8 || h.compression == kRle4;
    const Decoded decoded = runLength ? ReadRunLengthRows(h, d, size, palette, image)
                                      : ReadPlainRows(h, d, size, palette, image, alpha);
    if (decoded.rows == 0 && !runLength)
        return FailedOutcome(QStringLiteral("BMP: keine Zeile lesbar"));
    // Rows the file does not hold are white, the paper's colour.
    PictureWriter out(image, h);
    for (int y = runLength ? h.Rows() : decoded.rows; y < h.Rows(); ++y)
        std::memset(out.Line(y), 0xff, size_t(image.bytesPerLine()));
    if (alpha)
        DropUniformAlpha(image);
    QStringList reasons;
    if (decoded.rows < h.Rows())
        reasons << MissingRowsReason("BMP", h.Rows() - decoded.rows, h.Rows());
    if (decoded.invalidIndex)
        reasons << QStringLiteral("BMP: Farbnummern außerhalb der Farbtabelle");
    return LoadedOutcome(std::move(image), reasons.join(QStringLiteral("; ")));
}
