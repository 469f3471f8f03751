#include "core/pictures/pcxreader.h"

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

    // Fills Out with the next Count bytes (or only skips them when Out is null). False when the
    // file ends first.
    bool Next(uchar* out, qint64 count)
    {
        qint64 done = 0;
        while (done < count) {
            if (runLeft_ > 0) {
                const qint64 n = std::min<qint64>(runLeft_, count - done);
                if (out)
                    std::memset(out + done, runValue_, size_t(n));
                runLeft_ -= int(n);
                done += n;
                continue;
            }
            if (!runLength_) {
                const qint64 n = std::min(count - done, end_ - pos_);
                if (n <= 0)
                    return false;
                if (out)
                    std::memcpy(out + done, data_ + pos_, size_t(n));
                pos_ += n;
                done += n;
                continue;
            }
            if (pos_ >= end_)
                return false;
            const uchar b = data_[pos_++];
            if ((b & 0xc0) != 0xc0) {
                if (out)
                    out[done] = b;
                ++done;
                continue;
            }
            if (pos_ >= end_)
                return false;
            runValue_ = data_[pos_++];
            runLeft_ = b & 0x3f; // a run of 0 repeats nothing
        }
        return true;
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

Palette PaletteOf(const uchar* rgb, int colours)
{
    Palette p(size_t(colours) * 3);
    for (int i = 0; i < colours; ++i) {
        p[3 * i] = rgb[3 * i + 2];
        p[3 * i + 1] = rgb[3 * i + 1];
        p[3 * i + 2] = rgb[3 * i];
    }
    return p;
}

struct Colours {
    Palette palette;
    QString problem; // not empty when the palette is cut off
};

// The 256 colours of an 8-bit picture stand after the pixels, marked by a byte 12: right
// where the pixels end, or at 769 bytes before the end of the file when something lies
// between. A file without them is a grey picture.
Colours ColoursAfterPixels(const uchar* d, qint64 size, qint64 pixelsEnd)
{
    Colours c;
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

inline void PutColour(uchar* out, const uchar* palette, int index)
{
    const uchar* c = palette + 3 * index;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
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
            PutColour(out + 3 * x, palette.data(), index);
        }
        break;
    case Kind::Nibble16:
        for (int x = 0; x < w; ++x)
            PutColour(out + 3 * x, palette.data(), (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4);
        break;
    case Kind::Indexed256:
        for (int x = 0; x < w; ++x)
            PutColour(out + 3 * x, palette.data(), row[x]);
        break;
    case Kind::Rgb: {
        const uchar *r = row, *g = row + bpl, *b = row + 2 * bpl;
        for (int x = 0; x < w; ++x) {
            out[3 * x] = b[x];
            out[3 * x + 1] = g[x];
            out[3 * x + 2] = r[x];
        }
        break;
    }
    case Kind::Rgba: {
        const uchar *r = row, *g = row + bpl, *b = row + 2 * bpl, *a = row + 3 * bpl;
        for (int x = 0; x < w; ++x) {
            out[4 * x] = r[x];
            out[4 * x + 1] = g[x];
            out[4 * x + 2] = b[x];
            out[4 * x + 3] = a[x];
        }
        break;
    }
    }
}

ReaderOutcome OkOutcome(const QImage& image, const QString& reason)
{
    ReaderOutcome r;
    r.status = ReaderOutcome::Status::Ok;
    r.image = image;
    r.fullSize = image.size();
    r.reason = reason;
    return r;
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

    // A first pass over the pixel bytes, without keeping them, finds the rows the file holds
    // and where they end, before any memory is taken for the picture.
    const qint64 rowBytes = qint64(h.planes) * h.bytesPerLine;
    const bool runLength = h.encoding == 1;
    int rows = 0;
    qint64 pixelsEnd = 0;
    {
        PixelStream skim(d, kHeaderBytes, size, runLength);
        while (rows < h.height && skim.Next(nullptr, rowBytes))
            ++rows;
        pixelsEnd = skim.Position();
    }
    if (rows == 0)
        return FailedOutcome(QStringLiteral("PCX: die Bilddaten reichen über das Dateiende "
                                            "hinaus"));

    Palette palette;
    QString reason;
    if (*kind == Kind::Planar16 || *kind == Kind::Nibble16) {
        palette = PaletteOf(d + 16, 16);
    } else if (*kind == Kind::Indexed256) {
        Colours c = ColoursAfterPixels(d, size, pixelsEnd);
        palette = std::move(c.palette);
        reason = c.problem;
    }

    const bool alpha = *kind == Kind::Rgba;
    QImage image(h.width, h.height, alpha ? QImage::Format_RGBA8888 : QImage::Format_BGR888);
    if (image.isNull()) {
        ReaderOutcome r;
        r.status = ReaderOutcome::Status::OutOfMemory;
        r.fullSize = QSize(h.width, h.height);
        return r;
    }
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    PixelStream stream(d, kHeaderBytes, size, runLength);
    for (int y = 0; y < rows; ++y) {
        stream.Next(row.data(), rowBytes);
        ConvertRow(*kind, h, row.data(), palette, image.scanLine(y));
    }
    if (rows < h.height) {
        const qsizetype bpl = image.bytesPerLine();
        std::memset(image.scanLine(rows), 0, size_t(bpl * (h.height - rows)));
        reason = QStringLiteral("PCX: %1 von %2 Zeilen fehlen").arg(h.height - rows).arg(h.height);
    }
    return OkOutcome(image, reason);
}
