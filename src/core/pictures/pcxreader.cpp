#include "core/pictures/pcxreader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/interleave.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr int kHeaderBytes = 128;
constexpr int kPaletteBytes = 768; // the 256-colour palette after the pixels
constexpr uchar kPaletteMark = 0x0c; // the byte before it

int UInt16At(const uchar* d, int at)
{
    return int(d[at]) | int(d[at + 1]) << 8;
}

enum class Kind {
    Mono, // 1 bit, 1 plane: black and white
    Planar16, // 1 bit, 4 planes: 16 colours of the header's palette
    Nibble16, // 4 bits, 1 plane: 16 colours of the header's palette
    Indexed256, // 8 bits, 1 plane: the palette after the pixels, or grey without one
    Rgb, // 8 bits, 3 planes
    Rgba, // 8 bits, 4 planes, the fourth the opacity
};

std::optional<Kind> KindOf(int bits, int planes)
{
    if (bits == 1 && planes == 1)
        return Kind::Mono;
    if (bits == 1 && planes == 4)
        return Kind::Planar16;
    if (bits == 4 && planes == 1)
        return Kind::Nibble16;
    if (bits == 8 && planes == 1)
        return Kind::Indexed256;
    if (bits == 8 && planes == 3)
        return Kind::Rgb;
    if (bits == 8 && planes == 4)
        return Kind::Rgba;
    return std::nullopt;
}

// The pixel bytes as one stream: every row holds planes * bytesPerLine bytes, the planes of a
// row one after the other. A byte with both top bits set repeats the next byte as many times
// as its low six bits say; a run may go on into the next plane or the next row. Uncompressed
// files hold the stream as it is.
class PixelStream
{
public:
    PixelStream(const uchar* data, qint64 begin, qint64 end, bool runLength)
        : data_(data)
        , pos_(begin)
        , end_(end)
        , runLength_(runLength)
    {
    }

    // Fills Out with the next Count bytes (Keep false: only goes past them); Out holds Count + 8
    // bytes. False when the file ends first.
    template <bool Keep> bool Next(uchar* out, qint64 count)
    {
        qint64 done = std::min<qint64>(runLeft_, count); // what is left of the last run
        if constexpr (Keep)
            std::memset(out, runValue_, size_t(done));
        runLeft_ -= int(done);
        if (!runLength_) {
            const qint64 n = std::min(count - done, end_ - pos_);
            if constexpr (Keep)
                std::memcpy(out + done, data_ + pos_, size_t(n));
            pos_ += n;
            return done + n == count;
        }
        const uchar* in = data_;
        qint64 pos = pos_;
        const qint64 end = end_;
        if constexpr (Keep) {
            // While two bytes are left, without a branch on the kind of byte, which a photo's
            // bytes would mostly mispredict: one store of eight covers a single byte and a short
            // run (Out has eight bytes to spare).
            while (done < count && pos + 1 < end) {
                const uchar b = in[pos], next = in[pos + 1];
                const bool run = b >= 0xc0;
                const uchar value = run ? next : b;
                const int n = run ? b & 0x3f : 1;
                pos += run ? 2 : 1;
                const quint64 eight = value * 0x0101010101010101ull;
                std::memcpy(out + done, &eight, sizeof eight);
                const qint64 k = std::min<qint64>(n, count - done);
                if (k > 8)
                    std::memset(out + done, value, size_t(k));
                done += k;
                runLeft_ = n - int(k);
                runValue_ = value;
            }
        }
        while (done < count && pos < end) {
            const uchar b = in[pos++];
            if (b < 0xc0) {
                if constexpr (Keep)
                    out[done] = b;
                ++done;
                continue;
            }
            if (pos >= end)
                break;
            const uchar value = in[pos++];
            const int n = b & 0x3f; // a run of 0 repeats nothing
            const qint64 k = std::min<qint64>(n, count - done);
            if constexpr (Keep)
                for (qint64 i = 0; i < k; ++i)
                    out[done + i] = value;
            done += k;
            runLeft_ = n - int(k);
            runValue_ = value;
        }
        pos_ = pos;
        return done == count;
    }

    // Where the stream's bytes end in the file (a run longer than the picture is cut there).
    qint64 Position() const { return pos_; }

private:
    const uchar* data_;
    qint64 pos_, end_;
    bool runLength_;
    int runLeft_ = 0;
    uchar runValue_ = 0;
};

struct PcxHeader {
    int width = 0, height = 0;
    int bits = 0, planes = 0, bytesPerLine = 0, encoding = 0;
    bool coordinatesSwapped = false;
};

PcxHeader HeaderOf(const uchar* d)
{
    PcxHeader h;
    h.encoding = d[2];
    h.bits = d[3];
    const int left = UInt16At(d, 4), top = UInt16At(d, 6);
    const int right = UInt16At(d, 8), bottom = UInt16At(d, 10);
    h.coordinatesSwapped = right < left || bottom < top;
    h.width = right - left + 1;
    h.height = bottom - top + 1;
    h.planes = d[65];
    h.bytesPerLine = UInt16At(d, 66);
    return h;
}

// Colours by index, blue, green, red as Format_BGR888 holds them.
using Palette = std::vector<uchar>;

Palette PaletteOf(const uchar* rgb, int colors)
{
    Palette p(size_t(colors) * 3);
    for (int i = 0; i < colors; ++i) {
        p[3 * i] = rgb[3 * i + 2];
        p[3 * i + 1] = rgb[3 * i + 1];
        p[3 * i + 2] = rgb[3 * i];
    }
    return p;
}

struct Colors {
    Palette palette;
    QString problem; // not empty when the palette is cut off
};

// The 256 colours of an 8-bit picture stand after the pixels, marked by a byte 12: right
// where the pixels end, or at 769 bytes before the end of the file when something lies
// between. A file without them is a grey picture.
Colors ColorsAfterPixels(const uchar* d, qint64 size, qint64 pixelsEnd)
{
    Colors c;
    qint64 at = -1;
    if (pixelsEnd < size && d[pixelsEnd] == kPaletteMark)
        at = pixelsEnd;
    else if (size - 1 - kPaletteBytes >= pixelsEnd && d[size - 1 - kPaletteBytes] == kPaletteMark)
        at = size - 1 - kPaletteBytes;
    if (at < 0) {
        c.palette.resize(256 * 3);
        for (int i = 0; i < 256; ++i)
            c.palette[3 * i] = c.palette[3 * i + 1] = c.palette[3 * i + 2] = uchar(i);
        return c;
    }
    uchar rgb[kPaletteBytes] = {};
    const qint64 available = std::min<qint64>(kPaletteBytes, size - at - 1);
    std::memcpy(rgb, d + at + 1, size_t(available));
    if (available < kPaletteBytes)
        c.problem = QStringLiteral("PCX: die Farbtabelle ist unvollständig");
    c.palette = PaletteOf(rgb, 256);
    return c;
}

inline void PutColor(uchar* out, const uchar* palette, int index)
{
    const uchar* c = palette + 3 * index;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

// Replaces the colour indices at the start of Line by the colours they stand for; from the
// end, so that no index is overwritten before it is read.
void ColorRowInPlace(uchar* line, int width, const uchar* palette)
{
    for (int x = width - 1; x >= 0; --x)
        PutColor(line + 3 * x, palette, line[x]);
}

// Turns one decoded row into pixels of the picture's row Out.
void ConvertRow(Kind kind, const PcxHeader& h, const uchar* row, const Palette& palette, uchar* out)
{
    const int w = h.width, bpl = h.bytesPerLine;
    switch (kind) {
    case Kind::Mono:
        for (int x = 0; x < w; ++x) {
            const uchar v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
        }
        break;
    case Kind::Planar16:
        for (int x = 0; x < w; ++x) {
            const int shift = 7 - (x & 7), at = x >> 3;
            const int index = ((row[at] >> shift) & 1) | ((row[bpl + at] >> shift) & 1) << 1
                | ((row[2 * bpl + at] >> shift) & 1) << 2 | ((row[3 * bpl + at] >> shift) & 1) << 3;
            PutColor(out + 3 * x, palette.data(), index);
        }
        break;
    case Kind::Nibble16:
        for (int x = 0; x < w; ++x)
            PutColor(out + 3 * x, palette.data(), (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4);
        break;
    case Kind::Indexed256: // coloured once the palette after the pixels is found
        break;
    case Kind::Rgb:
    case Kind::Rgba: {
        const bool alpha = kind == Kind::Rgba;
        const uchar* planes[] = { row, row + bpl, row + 2 * bpl, alpha ? row + 3 * bpl : row };
        InterleaveChannels(planes, h.planes, w, out);
        break;
    }
    }
}

// The rows the file holds, checked against its size before memory is taken; missing rows are
// white, the paper's colour.
ReaderOutcome DecodePixels(const uchar* d, qint64 size, const PcxHeader& h, Kind kind)
{
    const qint64 rowBytes = qint64(h.planes) * h.bytesPerLine;
    const bool runLength = h.encoding == 1;
    // Two bytes give at most 63: a file shorter than that cannot hold the whole picture. It is
    // gone through once first, so that memory is taken only when it holds a row at all.
    const qint64 wholeBytes = rowBytes * h.height;
    const qint64 leastBytes = runLength ? 2 * ((wholeBytes + 62) / 63) : wholeBytes;
    const QString noRow = QStringLiteral("PCX: die Bilddaten reichen über das Dateiende hinaus");
    if (size - kHeaderBytes < leastBytes) {
        PixelStream skim(d, kHeaderBytes, size, runLength);
        if (!skim.Next<false>(nullptr, rowBytes))
            return FailedOutcome(noRow);
    }

    const bool alpha = kind == Kind::Rgba, indexed = kind == Kind::Indexed256;
    QImage image(h.width, h.height, alpha ? QImage::Format_RGBA8888 : QImage::Format_BGR888);
    if (image.isNull())
        return OutOfMemoryOutcome(QSize(h.width, h.height));
    AdviseHugePages(image.bits(), image.sizeInBytes());
    Palette palette;
    if (kind == Kind::Planar16 || kind == Kind::Nibble16)
        palette = PaletteOf(d + 16, 16);
    std::vector<uchar> row(static_cast<size_t>(rowBytes + 8));
    PixelStream stream(d, kHeaderBytes, size, runLength);
    int rows = 0;
    for (; rows < h.height && stream.Next<true>(row.data(), rowBytes); ++rows) {
        uchar* line = image.scanLine(rows);
        if (indexed) // the colours stand after the pixels
            std::memcpy(line, row.data(), size_t(h.width));
        else
            ConvertRow(kind, h, row.data(), palette, line);
    }
    if (rows == 0)
        return FailedOutcome(noRow);
    QString reason;
    if (indexed) {
        const Colors c = ColorsAfterPixels(d, size, stream.Position());
        for (int y = 0; y < rows; ++y)
            ColorRowInPlace(image.scanLine(y), h.width, c.palette.data());
        reason = c.problem;
    }
    if (rows < h.height) {
        const qsizetype bpl = image.bytesPerLine();
        std::memset(image.scanLine(rows), 0xff, size_t(bpl * (h.height - rows)));
        reason = MissingRowsReason("PCX", h.height - rows, h.height);
    }
    return LoadedOutcome(std::move(image), reason);
}

} // namespace

std::optional<ReaderOutcome> ReadPcx(const QByteArray& data)
{
    if (data.isEmpty() || uchar(data[0]) != 0x0a)
        return std::nullopt; // not ours to judge: MagickCore names what it found
    if (data.size() < kHeaderBytes)
        return FailedOutcome(QStringLiteral("PCX: der Dateikopf ist unvollständig"));
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const qint64 size = data.size();
    const PcxHeader h = HeaderOf(d);
    // The size first: MagickCore refuses these whatever the kind.
    if (h.coordinatesSwapped)
        return FailedOutcome(QStringLiteral("PCX: ungültige Bildgröße"));
    if (qint64(h.width) * h.height > kMaxPicturePixels)
        return TooLargeOutcome(QSize(h.width, h.height));
    const std::optional<Kind> kind = KindOf(h.bits, h.planes);
    // Other depths, plane counts and encodings are left to MagickCore, and so are rows too
    // short for the width, which it reads its own way.
    if (!kind || h.encoding > 1 || qint64(h.bytesPerLine) * 8 < qint64(h.width) * h.bits)
        return std::nullopt;

    return DecodePixels(d, size, h, *kind);
}
