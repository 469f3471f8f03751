// Our own bitmap reader: the kinds it reads give MagickCore's pixels, damaged files give the same
// defined pixels on every read and say so, header bombs, and the kinds it leaves to MagickCore.
#include "core/pictures/bmpreader.h"
#include "core/pictures/picturereaders.h"
#include "support/magickcompare.h"
#include "support/tempdir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace
{

// What a test bitmap holds. Indexed pixels run through the colour table; other pixels are made
// up from their place, so that every bit of a field changes somewhere.
struct BmpShape {
    int headerSize = 40; // 12 (OS/2), 40, 56, 108, 124
    int bits = 24;
    int compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    int width = 7, height = 5;
    bool topFirst = false;
    quint32 masks[4] = {}; // bit fields: red, green, blue, alpha
    int colorsUsed = 0; // 0: all 2^bits
    int planes = 1;
    int indices = 0; // indexed pixels run through 0 .. Indices - 1; 0: the table's entries
    QByteArray runLength; // RLE pixels as they are written
};

void Le16(QByteArray& b, int value)
{
    b.append(char(value & 0xff));
    b.append(char((value >> 8) & 0xff));
}

void Le32(QByteArray& b, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((value >> (8 * i)) & 0xff));
}

int PaletteEntries(const BmpShape& s)
{
    return s.bits > 8 ? 0 : s.colorsUsed > 0 ? s.colorsUsed : 1 << s.bits;
}

QByteArray Palette(const BmpShape& s)
{
    QByteArray p;
    for (int i = 0; i < PaletteEntries(s); ++i) {
        p.append(char((i * 37 + 11) & 0xff)); // blue
        p.append(char((i * 91 + 7) & 0xff));
        p.append(char((255 - i * 13) & 0xff));
        if (s.headerSize != 12)
            p.append('\0');
    }
    return p;
}

quint32 Raw(int x, int y)
{
    return quint32(x) * 0x9e3779b1u ^ quint32(y) * 0x85ebca77u ^ 0x5bd1e995u;
}

// The stored rows, first row first, each padded with 0xaa to four bytes.
QByteArray Rows(const BmpShape& s)
{
    const int stride = (s.width * s.bits + 31) / 32 * 4;
    QByteArray rows;
    for (int y = 0; y < s.height; ++y) {
        QByteArray row;
        if (s.bits <= 8) {
            const int perByte = 8 / s.bits;
            row = QByteArray((s.width + perByte - 1) / perByte, '\0');
            for (int x = 0; x < s.width; ++x) {
                const int index = (x * 3 + y * 5) % (s.indices > 0 ? s.indices : PaletteEntries(s));
                row[x / perByte]
                    = char(uchar(row[x / perByte]) | index << (8 - s.bits * (x % perByte + 1)));
            }
        } else {
            for (int x = 0; x < s.width; ++x) {
                const quint64 v = quint64(Raw(x, y)) << 32 | Raw(y, x);
                for (int i = 0; i < s.bits / 8; ++i)
                    row.append(char((v >> (8 * i)) & 0xff));
            }
        }
        row.append(QByteArray(stride - row.size(), '\xaa'));
        rows += row;
    }
    return rows;
}

QByteArray InfoHeader(const BmpShape& s)
{
    QByteArray h;
    Le32(h, quint32(s.headerSize));
    if (s.headerSize == 12) {
        Le16(h, s.width);
        Le16(h, s.height);
        Le16(h, s.planes);
        Le16(h, s.bits);
        return h;
    }
    Le32(h, quint32(s.width));
    Le32(h, quint32(s.topFirst ? -s.height : s.height));
    Le16(h, s.planes);
    Le16(h, s.bits);
    Le32(h, quint32(s.compression));
    Le32(h, 0); // image size
    Le32(h, 2835);
    Le32(h, 2835);
    Le32(h, quint32(s.colorsUsed));
    Le32(h, 0);
    if (s.headerSize > 40 || s.compression == 3)
        for (int i = 0; i < (s.headerSize >= 56 ? 4 : 3); ++i)
            Le32(h, s.masks[i]);
    if (s.headerSize > 56) {
        Le32(h, 0x73524742); // sRGB
        h.append(QByteArray(s.headerSize - h.size(), '\0'));
    }
    return h;
}

QByteArray Pixels(const BmpShape& s)
{
    return s.compression == 1 || s.compression == 2 ? s.runLength : Rows(s);
}

// The file: file header, information header (with the masks behind it), table, pixels.
QByteArray BmpFile(const BmpShape& s)
{
    const QByteArray info = InfoHeader(s) + Palette(s);
    const QByteArray pixels = Pixels(s);
    QByteArray b("BM");
    Le32(b, quint32(14 + info.size() + pixels.size()));
    Le32(b, 0);
    Le32(b, quint32(14 + info.size()));
    return b + info + pixels;
}

BmpShape Shape(int bits, int compression = 0, int headerSize = 40)
{
    BmpShape s;
    s.bits = bits;
    s.compression = compression;
    s.headerSize = headerSize;
    return s;
}

BmpShape Fields(int bits, quint32 r, quint32 g, quint32 b, quint32 a = 0, int headerSize = 40)
{
    BmpShape s = Shape(bits, 3, headerSize);
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.masks[3] = a;
    return s;
}

// 10 x 4 in RLE8: runs, a literal of odd length (padded), a delta over the rest of row 1 and
// into row 2, and the picture's end in row 3.
BmpShape Rle8()
{
    BmpShape s = Shape(8, 1);
    s.width = 10;
    s.height = 4;
    s.colorsUsed = 12;
    s.runLength = QByteArray("\x03\x05"
                             "\x00\x03\x01\x02\x03\x00"
                             "\x04\x06\x00\x00"
                             "\x02\x07\x00\x02\x03\x01"
                             "\x05\x08\x00\x00"
                             "\x04\x09\x00\x01",
        26);
    return s;
}

// 9 x 3 in RLE4: runs of alternating nibbles, literals of three and one nibble, a delta.
BmpShape Rle4()
{
    BmpShape s = Shape(4, 2);
    s.width = 9;
    s.height = 3;
    s.runLength = QByteArray("\x05\x12"
                             "\x00\x03\x34\x50"
                             "\x01\x77\x00\x00"
                             "\x00\x02\x04\x01"
                             "\x05\x9a\x00\x00\x00\x01",
        20);
    return s;
}

class BmpReaderTest : public TempDirTest
{
protected:
    ReaderOutcome ThroughMagick(const QByteArray& bytes)
    {
        return ReadFileWithMagick(WriteFile(QStringLiteral("bild.bmp"), bytes), "BMP");
    }
};

} // namespace

TEST_F(BmpReaderTest, KindsReadGiveMagickCoresPixels)
{
    BmpShape topFirst = Shape(24);
    topFirst.topFirst = true;
    BmpShape fewColours = Shape(8);
    fewColours.colorsUsed = 20;
    BmpShape oddWidth = Shape(1);
    oddWidth.width = 13;
    BmpShape fourBits = Shape(4);
    fourBits.width = 9;
    BmpShape alphaInFourthByte = Shape(32);
    const struct {
        const char* name;
        BmpShape shape;
        bool alpha;
    } cases[] = {
        { "24 bits", Shape(24), false },
        { "24 bits, top row first", topFirst, false },
        { "24 bits, OS/2", Shape(24, 0, 12), false },
        { "8 bits, OS/2", Shape(8, 0, 12), false },
        { "8 bits", Shape(8), false },
        { "8 bits, 20 colours", fewColours, false },
        { "4 bits, odd width", fourBits, false },
        { "1 bit, 13 wide", oddWidth, false },
        { "16 bits 5-5-5", Shape(16), false },
        { "16 bits 5-6-5", Fields(16, 0xf800, 0x07e0, 0x001f), false },
        // The fourth byte of the made-up pixels is not 0: MagickCore takes it for alpha.
        { "32 bits, fourth byte used", alphaInFourthByte, true },
        { "32 bits, Windows 5 header", Shape(32, 0, 124), false },
        { "32 bits 8-8-8-8 with alpha, Windows 4 header",
            Fields(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, 108), true },
        { "32 bits 8-8-8 fields, Windows 3 header", Fields(32, 0xff0000, 0xff00, 0xff), false },
        { "32 bits 10-10-10", Fields(32, 0x3ff00000, 0x000ffc00, 0x000003ff), false },
        { "32 bits 11-11-10", Fields(32, 0xffe00000, 0x001ffc00, 0x000003ff), false },
        { "RLE8 with a delta and an early end", Rle8(), false },
        { "RLE4 with a delta", Rle4(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = BmpFile(c.shape);
        const std::optional<ReaderOutcome> ours = ReadBmp(bytes);
        ASSERT_TRUE(ours.has_value());
        ASSERT_EQ(ours->status, ReaderOutcome::Status::Ok) << ours->reason.toStdString();
        EXPECT_TRUE(ours->reason.isEmpty()) << ours->reason.toStdString();
        EXPECT_EQ(ours->image.hasAlphaChannel(), c.alpha);
        const ReaderOutcome theirs = ThroughMagick(bytes);
        ASSERT_EQ(theirs.status, ReaderOutcome::Status::Ok) << theirs.reason.toStdString();
        EXPECT_EQ(FirstPixelDifference(ours->image, theirs.image), "");
    }
}

// The pixels a delta skips are the table's first colour, not whatever the memory held.
TEST_F(BmpReaderTest, RunLengthDeltaLeavesTheFirstColour)
{
    const BmpShape s = Rle8();
    const std::optional<ReaderOutcome> r = ReadBmp(BmpFile(s));
    ASSERT_TRUE(r.has_value());
    const QRgb first = qRgb(255, 7, 11);
    const QRgb eight = qRgb((255 - 8 * 13) & 0xff, (8 * 91 + 7) & 0xff, (8 * 37 + 11) & 0xff);
    // Stored row 1 is the picture's row 2: a run of 7, then skipped.
    EXPECT_EQ(r->image.pixel(1, 2),
        qRgb((255 - 7 * 13) & 0xff, (7 * 91 + 7) & 0xff, (7 * 37 + 11) & 0xff));
    EXPECT_EQ(r->image.pixel(2, 2), first);
    EXPECT_EQ(r->image.pixel(9, 2), first);
    // Stored row 2 (picture row 1) begins skipped, then a run of 8 from x = 5.
    EXPECT_EQ(r->image.pixel(4, 1), first);
    EXPECT_EQ(r->image.pixel(5, 1), eight);
    // The end code in the last row leaves its rest.
    EXPECT_EQ(r->image.pixel(9, 0), first);
}

// Damaged files: every pixel defined, the same on every read, and a reason; through the whole
// reading path twice, byte for byte.
TEST_F(BmpReaderTest, DamagedFilesGiveTheSamePixelsOnEveryReadAndSaySo)
{
    BmpShape tall = Shape(24);
    tall.height = 8;
    const QByteArray whole = BmpFile(tall);
    const int stride = (tall.width * 24 + 31) / 32 * 4;
    BmpShape rle = Rle8();
    const QByteArray rleWhole = BmpFile(rle);
    BmpShape badIndex = Shape(8);
    badIndex.colorsUsed = 4;
    badIndex.indices = 12;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
        int whiteRowsAtTop; // stored last, missing
    } cases[] = {
        { "cut off in row 6 of 8", whole.left(whole.size() - stride * 2 - 3),
            "3 von 8 Zeilen fehlen", 3 },
        { "RLE8 cut off in row 1", rleWhole.left(rleWhole.size() - 12), "3 von 4 Zeilen fehlen",
            0 },
        { "RLE8 cut off in its last row", rleWhole.chopped(2), "1 von 4 Zeilen fehlen", 0 },
        { "colour numbers beyond the table", BmpFile(badIndex), "Farbnummern außerhalb", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderOutcome> r = ReadBmp(c.bytes);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->status, ReaderOutcome::Status::Ok) << r->reason.toStdString();
        EXPECT_TRUE(r->reason.contains(QString::fromUtf8(c.reason))) << r->reason.toStdString();
        for (int y = 0; y < c.whiteRowsAtTop; ++y)
            for (int x = 0; x < r->image.width(); ++x)
                ASSERT_EQ(r->image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;

        const QString path = WriteFile(QStringLiteral("kaputt.bmp"), c.bytes);
        const DecodedPicture first = ReadPicture(path);
        const DecodedPicture second = ReadPicture(path);
        ASSERT_EQ(first.image.size(), second.image.size());
        ASSERT_EQ(first.image.format(), QImage::Format_BGR888);
        for (int y = 0; y < first.image.height(); ++y)
            ASSERT_EQ(std::memcmp(first.image.constScanLine(y), second.image.constScanLine(y),
                          size_t(first.image.width()) * 3),
                0)
                << "row " << y;
        EXPECT_TRUE(first.warning.contains(QString::fromUtf8(c.reason)))
            << first.warning.toStdString();
    }
    // The rows that are there are the whole file's.
    const ReaderOutcome full = *ReadBmp(whole);
    const ReaderOutcome cut = *ReadBmp(cases[0].bytes);
    EXPECT_EQ(FirstPixelDifference(cut.image.copy(0, 3, 7, 5), full.image.copy(0, 3, 7, 5)), "");
    // A cut-off run-length file is what MagickCore makes of it (told nothing of the file's size,
    // which it would refuse).
    QByteArray unsized = cases[1].bytes;
    unsized.replace(2, 4, QByteArray(4, '\0'));
    const ReaderOutcome theirs = ThroughMagick(unsized);
    ASSERT_EQ(theirs.status, ReaderOutcome::Status::Ok);
    EXPECT_EQ(FirstPixelDifference(ReadBmp(cases[1].bytes)->image, theirs.image), "");
}

TEST_F(BmpReaderTest, FilesWithoutAPictureAreRefusedWithAReason)
{
    const QByteArray good = BmpFile(Shape(24));
    QByteArray pastTheEnd = good;
    pastTheEnd[10] = char(0xf0); // the pixels would begin far behind the file's end
    pastTheEnd[11] = char(0x7f);
    QByteArray noWidth = good;
    noWidth[18] = noWidth[19] = '\0';
    QByteArray tallBomb = BmpFile(Shape(8));
    tallBomb.replace(22, 4, QByteArray("\x04\x00\xf6\x00", 4));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        { "file header only", good.left(16), "Dateikopf" },
        { "information header cut off", good.left(40), "Dateikopf" },
        { "pixels begin behind the end", pastTheEnd, "Bilddaten fehlen" },
        { "not one whole row", good.left(54 + 10), "keine Zeile" },
        { "table cut off", BmpFile(Shape(8)).left(300), "Farbtabelle" },
        { "width 0", noWidth, "Bildgröße" },
        // 6 x 16 million pixels from 1 KB: far more than run-length data could pack in it.
        { "header bomb below the pixel limit", tallBomb, "viel kleiner" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderOutcome> r = ReadBmp(c.bytes);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, ReaderOutcome::Status::Failed);
        EXPECT_TRUE(r->reason.startsWith(QStringLiteral("BMP: ")));
        EXPECT_TRUE(r->reason.contains(QString::fromUtf8(c.reason))) << r->reason.toStdString();
    }
    // Through the reading path: German, naming the file.
    try {
        ReadPicture(WriteFile(QStringLiteral("leer.bmp"), pastTheEnd));
        ADD_FAILURE() << "loaded";
    } catch (const PictureError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("leer.bmp"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Bilddaten fehlen"))) << e.what();
    }
}

TEST_F(BmpReaderTest, HeaderBombIsTooLargeAtOnce)
{
    BmpShape s = Shape(24);
    QByteArray bomb = BmpFile(s);
    bomb.replace(18, 4, QByteArray("\xc0\xc6\x2d\x00", 4)); // 3,000,000
    bomb.replace(22, 4, QByteArray("\x80\x84\x1e\x00", 4)); // 2,000,000
    QElapsedTimer timer;
    timer.start();
    const std::optional<ReaderOutcome> r = ReadBmp(bomb);
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, ReaderOutcome::Status::TooLarge);
    EXPECT_EQ(r->fullSize, QSize(3'000'000, 2'000'000));
    try {
        ReadPicture(WriteFile(QStringLiteral("riesig.bmp"), bomb));
        ADD_FAILURE() << "loaded";
    } catch (const PictureError& e) {
        EXPECT_EQ(e.Fault(), PictureFault::TooLarge) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zu groß"))) << e.what();
    }
}

// A DIB as the clipboard keeps it: the information header comes first, no file header.
TEST_F(BmpReaderTest, DibWithoutFileHeaderLoads)
{
    const BmpShape s = Shape(8);
    const QByteArray file = BmpFile(s);
    const QByteArray dib = file.mid(14);
    const DecodedPicture fromDib = ReadPicture(WriteFile(QStringLiteral("ablage.dib"), dib));
    const DecodedPicture fromBmp = ReadPicture(WriteFile(QStringLiteral("datei.bmp"), file));
    EXPECT_TRUE(fromDib.warning.isEmpty()) << fromDib.warning.toStdString();
    EXPECT_EQ(FirstPixelDifference(fromDib.image, fromBmp.image), "");
}

TEST_F(BmpReaderTest, OtherKindsAreLeftToMagickCore)
{
    BmpShape twoPlanes = Shape(24);
    twoPlanes.planes = 2;
    BmpShape jpeg = Shape(24);
    jpeg.compression = 4;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "OS/2 2.x header", BmpFile(Shape(24, 0, 64)) },
        { "embedded JPEG", BmpFile(jpeg) },
        { "64 bits", BmpFile(Shape(64)) },
        { "two planes", BmpFile(twoPlanes) },
        { "no bitmap", QByteArray(200, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadBmp(c.bytes).has_value());
    }
    // ... and MagickCore still reads what it can.
    const DecodedPicture p = ReadPicture(WriteFile(QStringLiteral("os2.bmp"), cases[0].bytes));
    EXPECT_EQ(p.fullSize, QSize(7, 5));
}
