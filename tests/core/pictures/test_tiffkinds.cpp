// TIFF files of every kind libtiff reads: the plain kinds through Qt, the others (planar, 12, 16
// and 32 bits, alpha, tiles, Deflate) through MagickCore, each with the pixels the file holds
// and transparency on white, the same on every read.
#include "core/pictures/picturereaders.h"
#include "core/pictures/tiffkind.h"
#include "support/tempdir.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// What a test TIFF holds (little-endian). Samples are made up from their place; an alpha sample
// runs from transparent to opaque across the picture.
struct TiffShape {
    int width = 6, height = 4;
    int bits = 8;
    int samples = 3; // with the alpha sample when there is one
    int photometric = 2; // 1 grey (black is 0), 2 RGB
    int planar = 1; // 1 samples together, 2 one plane per sample
    int extra = 0; // 0 no alpha, 1 premultiplied alpha, 2 alpha
    int compression = 1; // 1 none, 8 Deflate
    bool tiled = false; // tiles of 16 x 16
};

bool HasAlpha(const TiffShape& s)
{
    return s.extra != 0;
}

quint32 MaxValue(const TiffShape& s)
{
    return s.bits == 32 ? 0xffffffffu : (1u << s.bits) - 1;
}

// Sample C of the pixel at X, Y as a fraction of its range.
double Fraction(const TiffShape& s, int x, int y, int c)
{
    if (HasAlpha(s) && c == s.samples - 1)
        return double(x) / (s.width - 1);
    return std::fmod(0.13 + x * 0.17 + y * 0.29 + c * 0.31, 1.0);
}

quint32 Sample(const TiffShape& s, int x, int y, int c)
{
    double f = Fraction(s, x, y, c);
    if (s.extra == 1 && c < s.samples - 1)
        f *= Fraction(s, x, y, s.samples - 1); // stored premultiplied
    return quint32(std::llround(f * MaxValue(s)));
}

// Bits packed from the top of each byte, rows padded to whole bytes; 16 and 32 bits little-endian.
class BitWriter
{
public:
    void Put(quint32 value, int bits)
    {
        if (bits == 16 || bits == 32) {
            for (int i = 0; i < bits / 8; ++i)
                bytes.append(char((value >> (8 * i)) & 0xff));
            return;
        }
        for (int b = bits - 1; b >= 0; --b) {
            acc = acc << 1 | ((value >> b) & 1);
            if (++filled == 8)
                Flush();
        }
    }
    void EndRow()
    {
        if (filled > 0) {
            acc <<= 8 - filled;
            Flush();
        }
    }
    QByteArray bytes;

private:
    void Flush()
    {
        bytes.append(char(acc));
        acc = 0;
        filled = 0;
    }
    quint32 acc = 0;
    int filled = 0;
};

// The samples of the rectangle X0, Y0, W x H (beyond the picture: 0) of Plane (-1: all).
QByteArray Block(const TiffShape& s, int x0, int y0, int w, int h, int plane)
{
    BitWriter out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            for (int c = plane < 0 ? 0 : plane; c < (plane < 0 ? s.samples : plane + 1); ++c)
                out.Put(x < s.width && y < s.height ? Sample(s, x, y, c) : 0, s.bits);
        out.EndRow();
    }
    return out.bytes;
}

void Le16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void Le32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray TiffFile(const TiffShape& s)
{
    // The pixel data: one strip per plane, or tiles of 16 x 16 plane after plane.
    QList<QByteArray> blocks;
    const int planes = s.planar == 2 ? s.samples : 1;
    for (int p = 0; p < planes; ++p) {
        const int plane = s.planar == 2 ? p : -1;
        if (!s.tiled) {
            blocks << Block(s, 0, 0, s.width, s.height, plane);
            continue;
        }
        for (int ty = 0; ty < s.height; ty += 16)
            for (int tx = 0; tx < s.width; tx += 16)
                blocks << Block(s, tx, ty, 16, 16, plane);
    }
    for (QByteArray& b : blocks)
        if (s.compression == 8)
            b = qCompress(b).mid(4); // a zlib stream
    QByteArray file("II*\0\0\0\0\0", 8);
    QList<quint32> offsets, counts;
    for (const QByteArray& b : blocks) {
        offsets << quint32(file.size());
        counts << quint32(b.size());
        file += b;
        if (file.size() % 2)
            file += '\0';
    }
    // The entries, in the order of their tags; values of more than four bytes behind the data.
    struct Entry {
        int tag, type;
        QList<quint32> values;
    };
    QList<quint32> bits, formats;
    for (int c = 0; c < s.samples; ++c) {
        bits << quint32(s.bits);
        formats << 1u;
    }
    QList<Entry> entries { { 256, 4, { quint32(s.width) } }, { 257, 4, { quint32(s.height) } },
        { 258, 3, bits }, { 259, 3, { quint32(s.compression) } },
        { 262, 3, { quint32(s.photometric) } } };
    if (!s.tiled)
        entries << Entry { 273, 4, offsets };
    entries << Entry { 277, 3, { quint32(s.samples) } };
    if (!s.tiled)
        entries << Entry { 278, 4, { quint32(s.height) } } << Entry { 279, 4, counts };
    entries << Entry { 284, 3, { quint32(s.planar) } };
    if (s.tiled)
        entries << Entry { 322, 3, { 16 } } << Entry { 323, 3, { 16 } } << Entry { 324, 4, offsets }
                << Entry { 325, 4, counts };
    if (HasAlpha(s))
        entries << Entry { 338, 3, { quint32(s.extra) } };
    entries << Entry { 339, 3, formats };
    QList<quint32> places;
    for (const Entry& e : entries) {
        const int size = e.type == 3 ? 2 : 4;
        if (e.values.size() * size <= 4) {
            places << 0;
            continue;
        }
        places << quint32(file.size());
        for (quint32 v : e.values)
            e.type == 3 ? Le16(file, int(v)) : Le32(file, v);
    }
    const quint32 ifd = quint32(file.size());
    file.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&ifd), 4));
    Le16(file, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        Le16(file, e.tag);
        Le16(file, e.type);
        Le32(file, quint32(e.values.size()));
        if (places[i] != 0) {
            Le32(file, places[i]);
        } else if (e.type == 3) {
            Le16(file, int(e.values[0]));
            Le16(file, e.values.size() > 1 ? int(e.values[1]) : 0);
        } else {
            Le32(file, e.values[0]);
        }
    }
    Le32(file, 0);
    return file;
}

// The colour the pixel at X, Y should print in: the stored samples in 8 bits, composed on white.
QColor Expected(const TiffShape& s, int x, int y)
{
    const auto stored = [&](int c) { return double(Sample(s, x, y, c)) / MaxValue(s); };
    const double alpha = HasAlpha(s) ? stored(s.samples - 1) : 1.0;
    const auto channel = [&](int c) {
        const double premultiplied = s.extra == 1 ? stored(c) : stored(c) * alpha;
        return int(std::lround((premultiplied + (1 - alpha)) * 255));
    };
    if (s.photometric == 1)
        return QColor(channel(0), channel(0), channel(0));
    return QColor(channel(0), channel(1), channel(2));
}

TiffShape Shape(int bits, int samples, int photometric, int planar = 1, int extra = 0)
{
    TiffShape s;
    s.bits = bits;
    s.samples = samples;
    s.photometric = photometric;
    s.planar = planar;
    s.extra = extra;
    return s;
}

class TiffKindsTest : public TempDirTest
{
};

} // namespace

TEST_F(TiffKindsTest, EveryKindPrintsThePixelsOfTheFileOnWhite)
{
    TiffShape deflate = Shape(16, 3, 2);
    deflate.compression = 8;
    TiffShape tiledPlanar = Shape(16, 3, 2, 2);
    tiledPlanar.tiled = true;
    tiledPlanar.width = 20;
    tiledPlanar.height = 18;
    const struct {
        const char* name;
        TiffShape shape;
        bool plain; // read by Qt
    } cases[] = {
        { "8-bit RGB", Shape(8, 3, 2), true },
        { "8-bit grey", Shape(8, 1, 1), true },
        { "8-bit RGBA", Shape(8, 4, 2, 1, 2), false },
        { "8-bit RGBA premultiplied", Shape(8, 4, 2, 1, 1), false },
        { "planar 16-bit RGB", Shape(16, 3, 2, 2), false },
        { "planar 16-bit RGBA", Shape(16, 4, 2, 2, 2), false },
        { "12-bit grey", Shape(12, 1, 1), false },
        { "32-bit grey", Shape(32, 1, 1), false },
        { "16-bit RGB with Deflate", deflate, false },
        { "tiled planar 16-bit RGB", tiledPlanar, false },
        { "4-bit grey with alpha", Shape(4, 2, 1, 1, 2), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = TiffFile(c.shape);
        EXPECT_EQ(TiffIsPlainKind(bytes), c.plain);
        const QString path = WriteFile(QStringLiteral("bild.tif"), bytes);
        const DecodedPicture first = ReadPicture(path);
        EXPECT_TRUE(first.warning.isEmpty()) << first.warning.toStdString();
        ASSERT_EQ(first.image.size(), QSize(c.shape.width, c.shape.height));
        for (int y = 0; y < c.shape.height; ++y)
            for (int x = 0; x < c.shape.width; ++x) {
                const QColor got = first.image.pixelColor(x, y), want = Expected(c.shape, x, y);
                ASSERT_LE(std::abs(got.red() - want.red()), 2) << x << "," << y;
                ASSERT_LE(std::abs(got.green() - want.green()), 2) << x << "," << y;
                ASSERT_LE(std::abs(got.blue() - want.blue()), 2) << x << "," << y;
            }
        EXPECT_EQ(ReadPicture(path).image, first.image);
        const DecodedPicture thumb = ReadPicture(path, QSize(3, 2));
        EXPECT_EQ(thumb.fullSize, first.fullSize);
    }
}

// Qt decodes a whole TIFF at once, within the memory one picture may take: beyond it the picture
// is too large, and the message says up to which size such pictures are read.
TEST_F(TiffKindsTest, PlainTiffBeyondWhatQtMayTakeIsTooLargeWithTheLimit)
{
    QByteArray bytes = TiffFile(Shape(8, 3, 2));
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const int ifd = p[4] | p[5] << 8 | p[6] << 16 | p[7] << 24;
    const quint32 width = 17000, height = 10000; // 170 megapixels, below the 300 of all readers
    bytes.replace(ifd + 2 + 8, 4, QByteArray(reinterpret_cast<const char*>(&width), 4));
    bytes.replace(ifd + 2 + 12 + 8, 4, QByteArray(reinterpret_cast<const char*>(&height), 4));
    try {
        ReadPicture(WriteFile(QStringLiteral("riesig.tif"), bytes));
        ADD_FAILURE() << "loaded";
    } catch (const PictureError& e) {
        EXPECT_EQ(e.Fault(), PictureFault::TooLarge) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("17000 x 10000 Pixeln zu groß")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("bis 153 Megapixel"))) << e.what();
    }
}

TEST(TiffKinds, DirectoryThatCannotBeReadIsNoPlainKind)
{
    const QByteArray plain = TiffFile(Shape(8, 3, 2));
    QByteArray farDirectory = plain;
    farDirectory.replace(4, 4, QByteArray("\xff\xff\xff\x7f", 4));
    for (const QByteArray& bytes :
        { plain.left(40), farDirectory, QByteArray("MM\0+", 4), QByteArray("II*", 3) })
        EXPECT_FALSE(TiffIsPlainKind(bytes));
    EXPECT_TRUE(TiffIsPlainKind(plain));
}
