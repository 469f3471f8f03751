/*
 * Checks the header and row table of an RLA file against the file's size, then decodes the picture
 * row by row. ReadRla refuses through HeaderOf's fields whatever it cannot read, and only then
 * allocates the image. For each row the offset table gives the place of its records, DecodeChannel
 * unpacks them one channel after another into a shared plane buffer, and the planes are
 * interleaved into the image row once all of them have decoded. A bad row is counted and skipped,
 * so the others still load.
 */
#include "core/pictures/rlareader.h"

#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <vector>

namespace
{

// Big-endian and signed, since window edges may be negative: FF FE gives -2. The caller makes sure
// that both bytes exist.
int Int16At(const QByteArray& d, int at)
{
    return qint16(quint16(uchar(d[at])) << 8 | uchar(d[at + 1]));
}

quint32 UInt32At(const QByteArray& d, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    // Each byte is widened before the shift; as an int, a first byte of 128 or more would
    // overflow.
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Decodes one channel of one row: a count byte below 128 repeats the next byte count + 1 times,
// any other count is followed by 256 - count bytes as they are. Returns false when the record
// ends inside a run or does not fill the row.
bool DecodeChannel(const uchar* in, qint64 length, uchar* out, int width)
{
    qint64 pos = 0;
    int x = 0;
    while (pos < length && x < width) {
        const uchar count = in[pos++];
        if (count < 128) {
            if (pos >= length)
                return false;
            const uchar value = in[pos++];
            // For example 2, 9 writes three nines. A run longer than the row is cut at its end and
            // still counts as good.
            for (int n = 0; n <= count && x < width; ++n)
                out[x++] = value;
        } else {
            for (int n = 0; n < 256 - count && x < width; ++n) {
                if (pos >= length)
                    return false;
                out[x++] = in[pos++];
            }
        }
    }
    return x == width;
}

struct RlaHeader {
    int width = 0, height = 0;
    int colorChannels = 0, matteChannels = 0;
    int channelBits = 0, matteBits = 0;
};

// Needs kRlaHeaderBytes of data, as no offset is checked here; ReadRla does that first.
RlaHeader HeaderOf(const QByteArray& d)
{
    RlaHeader h;
    // The active window: the part of the frame that holds pixels.
    const int left = Int16At(d, 8), right = Int16At(d, 10);
    const int bottom = Int16At(d, 12), top = Int16At(d, 14);
    // Both edges are inclusive: left 0 and right 639 give 640. Swapped edges give a size below 1,
    // which ReadRla refuses.
    h.width = right - left + 1;
    h.height = top - bottom + 1;
    h.colorChannels = Int16At(d, 20);
    h.matteChannels = Int16At(d, 22);
    h.channelBits = Int16At(d, 658);
    h.matteBits = Int16At(d, 662);
    return h;
}

} // namespace

ReaderOutcome ReadRla(const QByteArray& data)
{
    if (data.size() < kRlaHeaderBytes)
        return FailedOutcome(QStringLiteral("RLA: der Dateikopf ist unvollständig"));
    const RlaHeader h = HeaderOf(data);
    if (h.width < 1 || h.height < 1)
        return FailedOutcome(QStringLiteral("RLA: ungültige Bildgröße"));
    if (qint64(h.width) * h.height > kMaxPicturePixels)
        return TooLargeOutcome(QSize(h.width, h.height));
    if ((h.colorChannels != 1 && h.colorChannels != 3) || h.matteChannels < 0)
        return FailedOutcome(
            QStringLiteral("RLA: %1 Farbkanäle werden nicht gelesen").arg(h.colorChannels));
    if (h.channelBits != 8)
        return FailedOutcome(
            QStringLiteral("RLA: nur 8 Bit je Kanal werden gelesen, nicht %1").arg(h.channelBits));
    const qint64 size = data.size();
    // Makes the unchecked table reads of the row loop stay inside the file.
    if (kRlaHeaderBytes + 4 * qint64(h.height) > size)
        return FailedOutcome(QStringLiteral("RLA: die Zeilentabelle reicht über das Dateiende "
                                            "hinaus"));

    // A matte of another depth is ignored and the picture comes out opaque.
    const bool matte = h.matteChannels > 0 && h.matteBits == 8;
    const int channels = h.colorChannels + (matte ? 1 : 0);
    // A run covers at most 128 pixels in two bytes, and every channel of a row has its length:
    // a file shorter than that cannot hold the picture its header claims.
    const qint64 leastRowBytes = channels * (2 + 2 * ((qint64(h.width) + 127) / 128));
    // With 640 pixels and three channels a row needs at least 3 * (2 + 2 * 5) = 36 bytes.
    if (kRlaHeaderBytes + 4 * qint64(h.height) + leastRowBytes * h.height > size)
        return FailedOutcome(QStringLiteral("RLA: die Bilddaten reichen über das Dateiende "
                                            "hinaus"));
    QImage image(h.width, h.height, matte ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return OutOfMemoryOutcome(QSize(h.width, h.height));
    // Skipped rows keep this fill, so with a matte they are transparent rather than black.
    image.fill(matte ? Qt::transparent : Qt::black);
    // Reused for every row; a failed row may leave old values here, which is why it must not reach
    // the interleaving below.
    std::vector<uchar> planes(size_t(channels) * size_t(h.width));
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    int damagedRows = 0;
    for (int y = 0; y < h.height; ++y) {
        // The offset table lists the rows from the bottom up.
        qint64 pos = UInt32At(data, kRlaHeaderBytes + 4 * qint64(h.height - 1 - y));
        bool ok = true;
        for (int c = 0; c < channels && ok; ++c) {
            if (pos < kRlaHeaderBytes || pos + 2 > size) {
                ok = false;
                break;
            }
            const qint64 length = quint16(uchar(bytes[pos]) << 8 | bytes[pos + 1]);
            pos += 2;
            if (pos + length > size)
                ok = false;
            else
                ok = DecodeChannel(
                    bytes + pos, length, planes.data() + size_t(c) * h.width, h.width);
            // Moves on by the stored length, not by what was decoded, so surplus bytes in a record
            // do not shift the next channel.
            pos += length;
        }
        if (!ok) {
            ++damagedRows;
            continue;
        }
        uchar* line = image.scanLine(y);
        const int step = matte ? 4 : 3;
        for (int x = 0; x < h.width; ++x) {
            // Grey pictures take all three colours from plane 0; the matte plane follows the
            // colour planes.
            for (int k = 0; k < 3; ++k)
                line[x * step + k] = planes[size_t(h.colorChannels == 3 ? k : 0) * h.width + x];
            if (matte)
                line[x * step + 3] = planes[size_t(h.colorChannels) * h.width + x];
        }
    }
    if (damagedRows == h.height)
        return FailedOutcome(QStringLiteral("RLA: keine Zeile lesbar"));
    return LoadedOutcome(std::move(image),
        damagedRows > 0 ? MissingRowsReason("RLA", damagedRows, h.height) : QString());
}
