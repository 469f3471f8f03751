/*
 * Walks a TIFF's header and first directory, gathers a few tag values and lets IsPlain decide on
 * them at the end. The bytes come through Source, so one walk, PlainKind, serves both a picture in
 * memory and an open file. A failed read, an unknown byte order or another version number ends the
 * walk with false, the same answer as for a kind Qt should not get.
 */
#include "core/pictures/tiffkind.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace
{

// Reads Bytes at Offset; false when the source does not hold them all.
class Source
{
public:
    virtual ~Source() = default;
    virtual bool Read(qint64 offset, uchar* to, qint64 bytes) const = 0;
};

class MemorySource final : public Source
{
public:
    explicit MemorySource(const QByteArray& data)
        : m_data(data)
    {
    }
    bool Read(qint64 offset, uchar* to, qint64 bytes) const override
    {
        if (offset < 0 || bytes < 0 || offset + bytes > m_data.size())
            return false;
        std::memcpy(to, m_data.constData() + offset, size_t(bytes));
        return true;
    }

private:
    // A reference, not a copy: the array must outlive this object, which here lives only for one
    // call of PlainKind.
    const QByteArray& m_data;
};

class FileSource final : public Source
{
public:
    FileSource(int fd, qint64 size)
        : m_fd(fd)
        , m_size(size)
    {
    }
    bool Read(qint64 offset, uchar* to, qint64 bytes) const override
    {
        if (offset < 0 || bytes < 0 || offset + bytes > m_size)
            return false;
        // pread leaves the descriptor's file position where the caller had it. A short read counts
        // as a failure, so a file that shrank below m_size gives false.
        return ::pread(m_fd, to, size_t(bytes), offset) == ssize_t(bytes);
    }

private:
    int m_fd;
    qint64 m_size;
};

// The starting values stand for tags the directory lacks. 0xffff matches no photometric value that
// IsPlain accepts, so a directory without that tag, or with no entries, is not plain.
struct Tags {
    quint32 bitsPerSample = 1, compression = 1, photometric = 0xffff, samplesPerPixel = 1;
    quint32 planar = 1, sampleFormat = 1;
    bool tiled = false, extraSamples = false;
};

constexpr int kTypeShort = 3, kTypeLong = 4;

bool IsPlain(const Tags& t)
{
    const bool oneSample = t.samplesPerPixel == 1
        && (t.photometric == 0 || t.photometric == 1 || t.photometric == 3);
    const bool rgb = t.samplesPerPixel == 3 && t.photometric == 2;
    // None, CCITT (black and white), LZW, Deflate (two codes), PackBits.
    const quint32 compressions[] = { 1, 2, 3, 4, 5, 8, 32946, 32773 };
    const bool compression
        = std::find(std::begin(compressions), std::end(compressions), t.compression)
        != std::end(compressions);
    // One bit per sample passes for a single sample only, so RGB needs 8. The planar value matters
    // only with several samples: with one, both layouts are the same.
    return (oneSample || rgb) && (t.bitsPerSample == 8 || (t.bitsPerSample == 1 && oneSample))
        && (t.planar == 1 || t.samplesPerPixel == 1) && t.sampleFormat == 1 && !t.tiled
        && !t.extraSamples && compression;
}

bool PlainKind(const Source& s)
{
    uchar header[8];
    if (!s.Read(0, header, 8))
        return false;
    const bool little = header[0] == 'I' && header[1] == 'I';
    if (!little && !(header[0] == 'M' && header[1] == 'M'))
        return false;
    const auto u16 = [little](const uchar* p) {
        return little ? quint32(p[0] | p[1] << 8) : quint32(p[0] << 8 | p[1]);
    };
    const auto u32 = [little](const uchar* p) {
        return little
            ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
            : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    };
    if (u16(header + 2) != 42) // BigTIFF (43) and anything else: MagickCore
        return false;
    const qint64 ifd = u32(header + 4);
    uchar countBytes[2];
    if (!s.Read(ifd, countBytes, 2))
        return false;
    const int count = int(u16(countBytes));
    Tags t;
    for (int i = 0; i < count; ++i) {
        uchar e[12];
        // The entries follow the two count bytes, 12 bytes each: with ifd = 8, entry 2 starts at 8
        // + 2 + 24 = 34.
        if (!s.Read(ifd + 2 + 12 * qint64(i), e, 12))
            return false;
        const quint32 tag = u16(e), type = u16(e + 2), n = u32(e + 4);
        // The first value: in the entry itself when the values fit in four bytes.
        quint32 first = 0;
        // A value of any other type stays 0, which IsPlain refuses for bits, compression, samples
        // and sample format.
        if (type == kTypeShort || type == kTypeLong) {
            const quint32 size = type == kTypeShort ? 2 : 4;
            uchar value[4];
            const uchar* p = e + 8;
            // Three SHORT bit depths of an RGB picture take 6 bytes, so the entry holds their
            // offset and the first is read from there. A single SHORT takes 2 and lies at e + 8 in
            // either byte order.
            if (qint64(n) * size > 4) {
                if (!s.Read(u32(e + 8), value, size))
                    return false;
                p = value;
            }
            first = type == kTypeShort ? u16(p) : u32(p);
        }
        switch (tag) {
        case 258:
            t.bitsPerSample = first;
            break;
        case 259:
            t.compression = first;
            break;
        case 262:
            t.photometric = first;
            break;
        case 277:
            t.samplesPerPixel = first;
            break;
        case 284:
            t.planar = first;
            break;
        case 322: // TileWidth
            t.tiled = true;
            break;
        case 338:
            t.extraSamples = n > 0;
            break;
        case 339:
            t.sampleFormat = first;
            break;
        default:
            break;
        }
    }
    return IsPlain(t);
}

} // namespace

bool TiffIsPlainKind(const QByteArray& data)
{
    return PlainKind(MemorySource(data));
}

bool TiffFileIsPlainKind(int fd, qint64 size)
{
    return PlainKind(FileSource(fd, size));
}
