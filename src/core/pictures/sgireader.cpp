#include "core/pictures/sgireader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/interleave.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

constexpr int kSgiHeaderBytes = 512;
constexpr int kSgiMagic = 474;

quint16 Be16(const uchar* p)
{
    return quint16(p[0] << 8 | p[1]);
}

quint32 Be32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// A 16-bit channel value in 8 bits, rounded to nearest (v * 255 / 65535), as MagickCore does.
uchar To8(unsigned v)
{
    return uchar((v + 128) / 257);
}

struct SgiHeader {
    int storage = 0; // 0 verbatim, 1 run-length
    int bytesPerChannel = 0;
    int dimension = 0;
    int width = 0, height = 0;
    int channels = 0; // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    quint32 colorMap = 0; // 0 normal; the others are obsolete dithered or palette kinds
};

SgiHeader HeaderOf(const uchar* d)
{
    SgiHeader h;
    h.storage = d[2];
    h.bytesPerChannel = d[3];
    h.dimension = Be16(d + 4);
    h.width = Be16(d + 6);
    h.height = Be16(d + 8);
    h.channels = Be16(d + 10);
    h.colorMap = Be32(d + 104);
    return h;
}

bool IsKindWeRead(const SgiHeader& h)
{
    return (h.storage == 0 || h.storage == 1) && (h.bytesPerChannel == 1 || h.bytesPerChannel == 2)
        && h.dimension >= 1 && h.dimension <= 3 && h.channels >= 1 && h.channels <= 4
        && h.colorMap == 0;
}

// Run-length decoding of one channel of one row, one byte a value. A count byte's low 7 bits
// say how many values; with the top bit set that many bytes follow as they are, otherwise the
// next byte repeats. A count of 0 ends the row. Returns false when a run reaches past the row or
// past the record, or the record ends before the row is full.
bool DecodeRun8(const uchar* in, qint64 length, uchar* out, int width)
{
    const uchar* end = in + length;
    int x = 0;
    while (x < width && in < end) {
        const int count = *in & 0x7f;
        const bool literal = (*in++ & 0x80) != 0;
        if (count == 0)
            break;
        if (count > width - x)
            return false;
        if (literal) {
            if (end - in < count)
                return false;
            std::memcpy(out + x, in, size_t(count));
            in += count;
        } else {
            if (in == end)
                return false;
            std::memset(out + x, *in++, size_t(count));
        }
        x += count;
    }
    return x == width;
}

// The same for two bytes a value: counts and values are 16-bit big-endian words. The values
// come out in 8 bits.
bool DecodeRun16(const uchar* in, qint64 length, uchar* out, int width)
{
    const uchar* end = in + (length & ~qint64(1));
    int x = 0;
    while (x < width && in < end) {
        const int count = in[1] & 0x7f;
        const bool literal = (in[1] & 0x80) != 0;
        in += 2;
        if (count == 0)
            break;
        if (count > width - x)
            return false;
        if (literal) {
            if ((end - in) / 2 < count)
                return false;
            for (int n = 0; n < count; ++n, in += 2)
                out[x + n] = To8(Be16(in));
        } else {
            if (in == end)
                return false;
            std::memset(out + x, To8(Be16(in)), size_t(count));
            in += 2;
        }
        x += count;
    }
    return x == width;
}

// Where the channel rows of the picture come from, and how many could not be read.
class ChannelRows
{
public:
    ChannelRows(const SgiHeader& h, const QByteArray& data)
        : h_(h)
        , bytes_(reinterpret_cast<const uchar*>(data.constData()))
        , size_(data.size())
        , planes_(size_t(h.channels) * size_t(h.width))
        , missing_(size_t(h.width), 0)
        , opaque_(size_t(h.width), 255)
    {
    }

    // Points Out[c] at channel c of row Y (counted from the bottom, as the file stores them).
    // A channel row that is missing or damaged reads as 0, an alpha channel row as opaque, so
    // what the other channels hold still shows. Returns false when any was.
    bool Fetch(int y, const uchar** out)
    {
        bool whole = true;
        for (int c = 0; c < h_.channels; ++c) {
            uchar* plane = planes_.data() + size_t(c) * size_t(h_.width);
            out[c] = h_.storage == 1 ? RunLengthRow(y, c, plane) : VerbatimRow(y, c, plane);
            if (out[c]) {
                ++readRows_;
            } else {
                whole = false;
                const bool alpha = c == h_.channels - 1 && (h_.channels == 2 || h_.channels == 4);
                out[c] = alpha ? opaque_.data() : missing_.data();
            }
        }
        return whole;
    }

    qint64 ReadChannelRows() const { return readRows_; }

private:
    // Verbatim: each channel's rows one after another, channel after channel.
    const uchar* VerbatimRow(int y, int c, uchar* plane) const
    {
        const qint64 rowBytes = qint64(h_.width) * h_.bytesPerChannel;
        const qint64 at = kSgiHeaderBytes + (qint64(c) * h_.height + y) * rowBytes;
        if (at + rowBytes > size_)
            return nullptr;
        if (h_.bytesPerChannel == 1)
            return bytes_ + at;
        const uchar* in = bytes_ + at;
        for (int x = 0; x < h_.width; ++x, in += 2)
            plane[x] = To8(Be16(in));
        return plane;
    }

    // Run-length: after the header a table of where each channel row starts, then one of how
    // long it is; both list row after row of the first channel, then the next channel.
    const uchar* RunLengthRow(int y, int c, uchar* plane) const
    {
        const qint64 index = qint64(c) * h_.height + y;
        const qint64 tableBytes = 4 * qint64(h_.height) * h_.channels;
        const qint64 start = Be32(bytes_ + kSgiHeaderBytes + 4 * index);
        const qint64 length = Be32(bytes_ + kSgiHeaderBytes + tableBytes + 4 * index);
        if (start < kSgiHeaderBytes || start > size_ || length > size_ - start)
            return nullptr;
        const bool ok = h_.bytesPerChannel == 1
            ? DecodeRun8(bytes_ + start, length, plane, h_.width)
            : DecodeRun16(bytes_ + start, length, plane, h_.width);
        return ok ? plane : nullptr;
    }

    const SgiHeader& h_;
    const uchar* bytes_;
    qint64 size_;
    std::vector<uchar> planes_;
    std::vector<uchar> missing_;
    std::vector<uchar> opaque_;
    qint64 readRows_ = 0;
};

ReaderOutcome Decode(const SgiHeader& h, const QByteArray& data)
{
    const bool alpha = h.channels == 2 || h.channels == 4;
    QImage image(h.width, h.height, alpha ? QImage::Format_RGBA8888 : QImage::Format_BGR888);
    if (image.isNull())
        return OutOfMemoryOutcome(QSize(h.width, h.height));
    AdviseHugePages(image.bits(), image.sizeInBytes());
    ChannelRows rows(h, data);
    const uchar* channel[4] = {};
    int damagedRows = 0;
    for (int y = 0; y < h.height; ++y) {
        // The file stores the bottom row first.
        if (!rows.Fetch(h.height - 1 - y, channel))
            ++damagedRows;
        InterleaveChannels(channel, h.channels, h.width, image.scanLine(y));
    }
    if (rows.ReadChannelRows() == 0)
        return FailedOutcome(QStringLiteral("SGI: keine Zeile lesbar"));
    return LoadedOutcome(std::move(image),
        damagedRows > 0 ? MissingRowsReason("SGI", damagedRows, h.height) : QString());
}

} // namespace

std::optional<ReaderOutcome> ReadSgi(const QByteArray& data)
{
    if (data.size() < kSgiHeaderBytes)
        return FailedOutcome(QStringLiteral("SGI: der Dateikopf ist unvollständig"));
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (Be16(bytes) != kSgiMagic)
        return FailedOutcome(QStringLiteral("SGI: kein SGI-Bild"));
    const SgiHeader h = HeaderOf(bytes);
    if (!IsKindWeRead(h))
        return std::nullopt;
    if (h.width < 1 || h.height < 1)
        return FailedOutcome(QStringLiteral("SGI: ungültige Bildgröße"));
    const qint64 pixels = qint64(h.width) * h.height;
    if (pixels > kMaxPicturePixels)
        return TooLargeOutcome(QSize(h.width, h.height));
    // A file with less than a byte for every 255 pixels cannot hold the picture its header
    // claims, even with long runs. MagickCore draws the same line, so no file it read is refused.
    const qint64 size = data.size();
    if (pixels / 255 > size)
        return FailedOutcome(QStringLiteral("SGI: die Bilddaten reichen über das Dateiende "
                                            "hinaus"));
    if (h.storage == 1 && kSgiHeaderBytes + 8 * qint64(h.height) * h.channels > size)
        return FailedOutcome(QStringLiteral("SGI: die Zeilentabellen reichen über das "
                                            "Dateiende hinaus"));
    return Decode(h, data);
}
