// Our PCX reader: the kinds it reads give MagickCore's pixels (except where MagickCore is wrong,
// checked against the pixels written), damaged files, header bombs and the kinds it leaves to
// MagickCore.
#include "core/pictures/pcxreader.h"
#include "core/pictures/picturereaders.h"
#include "support/magickcompare.h"
#include "support/tempdir.h"

#include <QElapsedTimer>

namespace
{

struct PcxShape {
    int version = 5;
    int encoding = 1; // 1 run-length, 0 as it is
    int bits = 8;
    int planes = 3;
    int width = 0, height = 0;
    int extraBytesPerLine = 0; // beyond the least the width needs, rounded to even
    bool runsAcrossRows = false; // runs go on through plane and row ends
};

int BytesPerLine(const PcxShape& s)
{
    const int least = (s.width * s.bits + 7) / 8;
    return ((least + 1) & ~1) + s.extraBytesPerLine;
}

void Le16(QByteArray& b, int at, int value)
{
    b[at] = char(value & 0xff);
    b[at + 1] = char((value >> 8) & 0xff);
}

// The 16 colours at 16..63: all different, none grey.
QByteArray Palette16()
{
    QByteArray p;
    for (int i = 0; i < 16; ++i)
        for (int c : { i * 16, 255 - i * 16, (i * 37 + 5) & 0xff })
            p.append(char(c));
    return p;
}

QByteArray Palette256()
{
    QByteArray p;
    for (int i = 0; i < 256; ++i)
        for (int c : { 255 - i, (i * 7) & 0xff, i ^ 0x5a })
            p.append(char(c));
    return p;
}

QByteArray Header(const PcxShape& s)
{
    QByteArray b(128, '\0');
    b[0] = 0x0a;
    b[1] = char(s.version);
    b[2] = char(s.encoding);
    b[3] = char(s.bits);
    Le16(b, 4, 3); // the window need not start at 0
    Le16(b, 6, 7);
    Le16(b, 8, 3 + s.width - 1);
    Le16(b, 10, 7 + s.height - 1);
    Le16(b, 12, 72);
    Le16(b, 14, 72);
    b.replace(16, 48, Palette16());
    b[65] = char(s.planes);
    Le16(b, 66, BytesPerLine(s));
    Le16(b, 68, 1);
    return b;
}

// The decoded pixel bytes: every row its planes, each BytesPerLine long. Stretches of equal
// bytes, values above 0xc0 (which need a run of one) and a little of everything else.
QByteArray PixelBytes(const PcxShape& s)
{
    const int bpl = BytesPerLine(s);
    QByteArray raw;
    for (int y = 0; y < s.height; ++y)
        for (int p = 0; p < s.planes; ++p)
            for (int x = 0; x < bpl; ++x)
                raw.append(
                    char(x % 7 < 3 ? (y * 29 + p * 80) & 0xff : (x * 53 + y * 17 + p) & 0xff));
    return raw;
}

// Runs of up to 63, cut at every plane's end unless the file's runs go on across rows.
QByteArray Encode(const PcxShape& s, const QByteArray& raw)
{
    if (s.encoding == 0)
        return raw;
    const qsizetype piece = s.runsAcrossRows ? raw.size() : BytesPerLine(s);
    QByteArray out;
    for (qsizetype start = 0; start < raw.size(); start += piece) {
        const qsizetype end = std::min(raw.size(), start + piece);
        for (qsizetype x = start; x < end;) {
            qsizetype n = 1;
            while (x + n < end && n < 63 && raw[x + n] == raw[x])
                ++n;
            if (n > 1 || uchar(raw[x]) >= 0xc0)
                out.append(char(0xc0 | n));
            out.append(raw[x]);
            x += n;
        }
    }
    return out;
}

QByteArray PcxFile(const PcxShape& s, const QByteArray& trailer = {})
{
    return Header(s) + Encode(s, PixelBytes(s)) + trailer;
}

QByteArray WithPalette256(const PcxShape& s)
{
    return PcxFile(s, char(0x0c) + Palette256());
}

class PcxReaderTest : public TempDirTest
{
protected:
    ReaderOutcome ThroughMagick(const QByteArray& bytes)
    {
        return ReadFileWithMagick(WriteFile(QStringLiteral("bild.pcx"), bytes), "PCX");
    }
};

// The colour our reader should give the picture of a palette file at X, Y.
QRgb Expected(const PcxShape& s, const QByteArray& colors, int x, int y)
{
    const QByteArray raw = PixelBytes(s);
    const int bpl = BytesPerLine(s);
    const qsizetype row = qsizetype(y) * s.planes * bpl;
    const int index = uchar(raw[row + x]);
    if (colors.isEmpty())
        return qRgb(index, index, index);
    return qRgb(
        uchar(colors[3 * index]), uchar(colors[3 * index + 1]), uchar(colors[3 * index + 2]));
}

QImage WhiteImage(int width, int height, QImage::Format format)
{
    QImage white(width, height, format);
    white.fill(Qt::white);
    return white;
}

} // namespace

TEST_F(PcxReaderTest, KindsReadGiveMagickCoresPixels)
{
    const auto shape = [](int bits, int planes, int w, int h) {
        PcxShape s;
        s.bits = bits;
        s.planes = planes;
        s.width = w;
        s.height = h;
        return s;
    };
    PcxShape uncompressed = shape(8, 3, 9, 5);
    uncompressed.encoding = 0;
    PcxShape across = shape(8, 3, 21, 6);
    across.runsAcrossRows = true;
    PcxShape paddedRows = shape(8, 3, 10, 4);
    paddedRows.extraBytesPerLine = 6;
    PcxShape indexedAcross = shape(8, 1, 13, 7);
    indexedAcross.runsAcrossRows = true;
    // A run of zero repeats nothing; the run at the end goes past the picture.
    PcxShape tiny = shape(8, 1, 4, 1);
    const QByteArray oddRuns
        = Header(tiny) + QByteArray("\xc0\x09\x01\x02\x03\xc9\x04", 7) + char(0x0c) + Palette256();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "RGB, odd width", PcxFile(shape(8, 3, 31, 9)) },
        { "RGB uncompressed", PcxFile(uncompressed) },
        { "RGB, runs across plane and row ends", PcxFile(across) },
        { "RGB, rows longer than the width", PcxFile(paddedRows) },
        { "RGBA", PcxFile(shape(8, 4, 17, 5)) },
        { "256 colours", WithPalette256(shape(8, 1, 23, 8)) },
        { "256 colours, runs across row ends", WithPalette256(indexedAcross) },
        { "256 colours, more bytes after the palette",
            WithPalette256(shape(8, 1, 6, 3)) + QByteArray(100, '\x0c') },
        { "256 colours, zero and overlong runs", oddRuns },
        { "16 colours in 4 planes", PcxFile(shape(1, 4, 21, 6)) },
        { "16 colours, 4 bits", PcxFile(shape(4, 1, 15, 6)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderOutcome> ours = ReadPcx(c.bytes);
        ASSERT_TRUE(ours.has_value());
        ASSERT_EQ(ours->status, ReaderOutcome::Status::Ok) << ours->reason.toStdString();
        EXPECT_TRUE(ours->reason.isEmpty()) << ours->reason.toStdString();
        const ReaderOutcome theirs = ThroughMagick(c.bytes);
        ASSERT_EQ(theirs.status, ReaderOutcome::Status::Ok) << theirs.reason.toStdString();
        EXPECT_EQ(FirstPixelDifference(ours->image, theirs.image), "");
        EXPECT_EQ(ours->image.hasAlphaChannel(), std::string(c.name) == "RGBA");
    }
}

// Where MagickCore shows something else than the file holds.
TEST_F(PcxReaderTest, PalettesAndBlackAndWhiteAsTheFileMeansThem)
{
    PcxShape grey;
    grey.bits = 8;
    grey.planes = 1;
    grey.width = 11;
    grey.height = 4;
    PcxShape version3 = grey;
    version3.version = 3;
    const QByteArray palette = Palette256();
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray colors; // empty: grey
    } cases[] = {
        // MagickCore: the 16 colours of the header, black beyond, and a warning.
        { "8 bits without a palette", PcxFile(grey), {} },
        // MagickCore looks for the palette after the pixels of version 5 files only.
        { "version 3 with a palette", WithPalette256(version3), palette },
        // MagickCore takes the two bytes before it as the first colour.
        { "palette after two more bytes", PcxFile(grey, QByteArray(2, '\0') + char(0x0c) + palette),
            palette },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderOutcome> r = ReadPcx(c.bytes);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->status, ReaderOutcome::Status::Ok) << r->reason.toStdString();
        EXPECT_TRUE(r->reason.isEmpty()) << r->reason.toStdString();
        for (int y = 0; y < grey.height; ++y)
            for (int x = 0; x < grey.width; ++x)
                ASSERT_EQ(r->image.pixel(x, y), Expected(grey, c.colors, x, y)) << x << "," << y;
    }

    // A set bit is white, as painting programs write black and white pictures; MagickCore
    // shows them as a negative.
    PcxShape mono;
    mono.bits = 1;
    mono.planes = 1;
    mono.width = 11;
    mono.height = 2;
    QByteArray bytes = Header(mono);
    bytes.append(QByteArray("\xc1\xf0\x21\xc1\xc0\xc1\xe0", 7));
    const std::optional<ReaderOutcome> r = ReadPcx(bytes);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->status, ReaderOutcome::Status::Ok);
    const char* rows[] = { "11110000001", "11000000111" };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(r->image.pixel(x, y), rows[y][x] == '1' ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                << x << "," << y;
    const ReaderOutcome theirs = ThroughMagick(bytes);
    ASSERT_EQ(theirs.status, ReaderOutcome::Status::Ok);
    EXPECT_EQ(theirs.image.pixel(0, 0), qRgb(0, 0, 0)) << "MagickCore no longer inverts";
}

TEST_F(PcxReaderTest, CutOffFileShowsTheRowsItHolds)
{
    PcxShape s;
    s.width = 20;
    s.height = 10;
    const QByteArray whole = PcxFile(s);
    const ReaderOutcome full = *ReadPcx(whole);
    // Six and a half rows of the stream: six rows show, the rest is white like the paper, the
    // same on every read.
    const QByteArray stream = Encode(s, PixelBytes(s));
    const QByteArray cut = Header(s) + stream.left(stream.size() * 13 / 20);
    const std::optional<ReaderOutcome> r = ReadPcx(cut);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->status, ReaderOutcome::Status::Ok);
    EXPECT_EQ(r->fullSize, QSize(20, 10));
    EXPECT_TRUE(r->reason.contains(QStringLiteral("4 von 10 Zeilen fehlen")))
        << r->reason.toStdString();
    EXPECT_EQ(FirstPixelDifference(r->image.copy(0, 0, 20, 6), full.image.copy(0, 0, 20, 6)), "");
    EXPECT_EQ(r->image.copy(0, 6, 20, 4), WhiteImage(20, 4, r->image.format()));
    EXPECT_EQ(ReadPcx(cut)->image, r->image);

    // The palette itself cut off: the colours that are there, and a reason.
    PcxShape indexed = s;
    indexed.planes = 1;
    const std::optional<ReaderOutcome> shortPalette = ReadPcx(WithPalette256(indexed).chopped(300));
    ASSERT_TRUE(shortPalette.has_value());
    EXPECT_EQ(shortPalette->status, ReaderOutcome::Status::Ok);
    EXPECT_TRUE(shortPalette->reason.contains(QStringLiteral("Farbtabelle")));
}

TEST_F(PcxReaderTest, FilesWithoutAPictureAreRefusedWithAReason)
{
    PcxShape s;
    s.width = 20;
    s.height = 10;
    QByteArray swapped = PcxFile(s);
    Le16(swapped, 4, 40); // left beyond right
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        { "header cut off", PcxFile(s).left(100), "Dateikopf" },
        { "not one whole row", PcxFile(s).left(140), "Dateiende" },
        { "window the wrong way round", swapped, "Bildgröße" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderOutcome> r = ReadPcx(c.bytes);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, ReaderOutcome::Status::Failed);
        EXPECT_TRUE(r->reason.startsWith(QStringLiteral("PCX: ")));
        EXPECT_TRUE(r->reason.contains(QString::fromUtf8(c.reason))) << r->reason.toStdString();
    }
}

TEST_F(PcxReaderTest, HeaderBombIsRefusedAtOnceWithItsSize)
{
    PcxShape s;
    s.width = 8;
    s.height = 8;
    const struct {
        const char* name;
        int right, bottom, bytesPerLine;
        QSize size;
    } cases[] = {
        { "rows as long as the width", 65534, 65534, 65535, QSize(65535, 65535) },
        { "rows shorter than the width", 65535, 65535, 8, QSize(65536, 65536) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bomb = PcxFile(s);
        Le16(bomb, 4, 0);
        Le16(bomb, 6, 0);
        Le16(bomb, 8, c.right);
        Le16(bomb, 10, c.bottom);
        Le16(bomb, 66, c.bytesPerLine);
        QElapsedTimer timer;
        timer.start();
        const std::optional<ReaderOutcome> r = ReadPcx(bomb);
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, ReaderOutcome::Status::TooLarge);
        EXPECT_EQ(r->fullSize, c.size);
    }
}

TEST_F(PcxReaderTest, OtherKindsAreLeftToMagickCore)
{
    const auto shape = [](int bits, int planes) {
        PcxShape s;
        s.bits = bits;
        s.planes = planes;
        s.width = 12;
        s.height = 3;
        return s;
    };
    PcxShape shortRows = shape(8, 3);
    shortRows.extraBytesPerLine = -4;
    PcxShape otherEncoding = shape(8, 3);
    otherEncoding.encoding = 2;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "2 bits", PcxFile(shape(2, 1)) },
        { "1 bit in 3 planes", PcxFile(shape(1, 3)) },
        { "8 bits in 2 planes", PcxFile(shape(8, 2)) },
        { "rows shorter than the width", PcxFile(shortRows) },
        { "encoding 2", PcxFile(otherEncoding) },
        { "no ZSoft mark", QByteArray(200, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadPcx(c.bytes).has_value());
    }
    // ... and MagickCore still reads them.
    const DecodedPicture p = ReadPicture(WriteFile(QStringLiteral("vier.pcx"), cases[0].bytes));
    EXPECT_EQ(p.fullSize, QSize(12, 3));
}
