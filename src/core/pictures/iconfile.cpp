#include "core/pictures/iconfile.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

namespace
{

constexpr int kHeaderBytes = 6;
constexpr int kEntryBytes = 16;
// Qt reads no icon picture stored as a bitmap beyond this side.
constexpr int kMaxBitmapSide = 256;

quint32 Le(const QByteArray& d, qint64 at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uchar(d[at + i]);
    return v;
}

quint32 Be32(const QByteArray& d, qint64 at)
{
    return quint32(uchar(d[at])) << 24 | quint32(uchar(d[at + 1])) << 16
        | quint32(uchar(d[at + 2])) << 8 | uchar(d[at + 3]);
}

struct Picture {
    int entry = 0;
    QSize size;
    int depth = 0; // bits per pixel, to choose between pictures of one size
    qint64 end = 0; // where its data end, by its own header
    // A bitmap's colour rows, then its mask rows, from the bottom row up.
    qint64 coloursAt = 0, colourRow = 0, maskAt = 0, maskRow = 0;
    bool png = false;
};

// The picture a directory entry points to, by its own header; nothing when there is none.
std::optional<Picture> PictureAt(const QByteArray& d, qint64 offset)
{
    const qint64 size = d.size();
    if (offset < kHeaderBytes + kEntryBytes || offset >= size)
        return std::nullopt;
    Picture p;
    if (offset + 24 <= size && std::memcmp(d.constData() + offset, "\x89PNG\r\n\x1a\n", 8) == 0) {
        const quint32 width = Be32(d, offset + 16), height = Be32(d, offset + 20);
        if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
            return std::nullopt;
        p.png = true;
        p.size = QSize(int(width), int(height));
        p.depth = 32;
        p.end = offset + 24; // libpng reads what there is
        return p;
    }
    // A bitmap without its file header, twice as high as the picture: the colours, then the
    // mask of one bit a pixel.
    if (offset + 40 > size)
        return std::nullopt;
    const quint32 headerBytes = Le(d, offset, 4);
    const auto width = qint32(Le(d, offset + 4, 4)), height = qint32(Le(d, offset + 8, 4));
    const int bits = int(Le(d, offset + 14, 2));
    if (headerBytes < 40 || headerBytes > 124 || width < 1 || height < 2
        || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return std::nullopt;
    p.size = QSize(width, height / 2);
    p.depth = bits;
    if (width <= kMaxBitmapSide && height / 2 <= kMaxBitmapSide) {
        const quint32 used = Le(d, offset + 32, 4);
        const qint64 colours = bits > 8 ? 0 : used > 0 && used < (1u << bits) ? used : 1 << bits;
        p.colourRow = (qint64(width) * bits + 31) / 32 * 4;
        p.maskRow = (qint64(width) + 31) / 32 * 4;
        p.coloursAt = offset + headerBytes + colours * 4;
        p.maskAt = p.coloursAt + (height / 2) * p.colourRow;
        p.end = p.maskAt + (height / 2) * p.maskRow;
    }
    return p;
}

// The bytes that complete a bitmap cut short at Size: colour rows of all ones, and a mask that
// shows the rows whose colours are there and hides the others (white on paper, whatever the
// colours would be), so that no part of it is left to chance.
QByteArray Completion(const Picture& p, qint64 size)
{
    const qint64 rows = (p.maskAt - p.coloursAt) / std::max<qint64>(1, p.colourRow);
    const qint64 whole
        = std::clamp<qint64>((size - p.coloursAt) / std::max<qint64>(1, p.colourRow), 0, rows);
    QByteArray bytes;
    for (qint64 at = size; at < p.end; ++at) {
        const bool shown = at >= p.maskAt && (at - p.maskAt) / p.maskRow < whole;
        bytes.append(shown ? '\0' : '\xff');
    }
    return bytes;
}

} // namespace

IconChoice ChooseIcon(const QByteArray& data)
{
    IconChoice choice;
    if (data.size() < kHeaderBytes) {
        choice.problem = QStringLiteral("ICO: der Dateikopf ist unvollständig");
        return choice;
    }
    const quint32 type = Le(data, 2, 2);
    if (Le(data, 0, 2) != 0 || (type != 1 && type != 2)) {
        choice.problem = QStringLiteral("ICO: kein gültiger Dateikopf");
        return choice;
    }
    const int claimed = int(Le(data, 4, 2));
    const int listed = int(std::min<qint64>(claimed, (data.size() - kHeaderBytes) / kEntryBytes));
    std::optional<Picture> best;
    int held = 0;
    for (int i = 0; i < listed; ++i) {
        const qint64 entry = kHeaderBytes + qint64(i) * kEntryBytes;
        std::optional<Picture> p = PictureAt(data, Le(data, entry + 12, 4));
        if (!p)
            continue;
        ++held;
        p->entry = i;
        // Qt reads no bitmap beyond 256 pixels a side: a picture it reads is chosen first.
        const auto rank = [](const Picture& q) {
            const bool readable
                = q.png || (q.size.width() <= kMaxBitmapSide && q.size.height() <= kMaxBitmapSide);
            return std::tuple(readable, qint64(q.size.width()) * q.size.height(), q.depth);
        };
        if (!best || rank(*p) > rank(*best))
            best = p;
    }
    if (!best) {
        choice.problem = claimed == 0
            ? QStringLiteral("ICO: die Datei enthält kein Bild")
            : QStringLiteral("ICO: keines der %1 Bilder des Verzeichnisses ist in der Datei")
                  .arg(claimed);
        return choice;
    }
    QStringList problems;
    if (held < claimed)
        problems << QStringLiteral("ICO: das Verzeichnis nennt %1 Bilder, die Datei enthält %2")
                        .arg(claimed)
                        .arg(held);

    choice.size = best->size;
    choice.file = data;
    char* d = choice.file.data();
    d[4] = 1;
    d[5] = 0;
    std::memmove(d + kHeaderBytes,
        data.constData() + kHeaderBytes + qint64(best->entry) * kEntryBytes, kEntryBytes);
    // The picture's own size counts; 0 stands for 256 and more.
    d[kHeaderBytes] = char(best->size.width() < kMaxBitmapSide ? best->size.width() : 0);
    d[kHeaderBytes + 1] = char(best->size.height() < kMaxBitmapSide ? best->size.height() : 0);
    if (best->end > choice.file.size()) {
        choice.file.append(Completion(*best, choice.file.size()));
        problems << QStringLiteral("ICO: das Bild ist unvollständig");
    }
    choice.problem = problems.join(QStringLiteral("; "));
    return choice;
}
