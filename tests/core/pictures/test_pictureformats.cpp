// The picture formats beyond Qt's and libjpeg: Targa in all its forms, the readers' size checks
// against files that merely claim huge pictures, damaged files, the EPS child process, raw files
// and the desktop entry's MIME types.
#include "core/pictures/imagefiles.h"
#include "core/pictures/picturereaders.h"
#include "support/formatfiles.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace
{

// Fixture for the tests that need files. They write bytes with WriteFile and pass the path it
// returns to ReadPicture, so the reader meets both the content and the extension, and several
// tests depend on the two disagreeing.
class PictureFormatsTest : public TempDirTest
{
protected:
    // Returns the message of the PictureError that reading the file throws. If the picture loads,
    // the test is marked as failed and an empty string comes back, so the caller's checks on the
    // message fail as well. An exception of another type is not caught here. The default minSize
    // is an invalid QSize, which asks for the full picture.
    QString ErrorOf(const QString& path, QSize minSize = QSize())
    {
        try {
            ReadPicture(path, minSize);
        } catch (const PictureError& e) {
            return e.Message();
        }
        // ADD_FAILURE lets the function go on to its return. The fatal FAIL() contains a plain
        // return and would not compile in a function that returns a QString.
        ADD_FAILURE() << "loaded: " << path.toStdString();
        return {};
    }
};

// Compares each colour channel on its own and ignores alpha. The default tolerance leaves room for
// lossy coding such as JPEG and HEIF: (230, 20, 10) still counts as red, being off by 25, 20 and
// 10, while any two of the four test colours differ by 255 in at least one channel.
bool Near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The four quarters of Quarters(): red, green / blue, white.
void ExpectQuarters(const QImage& image)
{
    // Samples the middle of each quarter, away from the borders where scaling and lossy coding mix
    // colours. For 40 x 30 the points are (10, 7), (30, 7), (10, 22) and (30, 22). As all four
    // colours differ, a picture upside down puts blue where red belongs, and a mirrored one puts
    // green there.
    const int w = image.width(), h = image.height();
    EXPECT_TRUE(Near(image.pixelColor(w / 4, h / 4), Qt::red));
    EXPECT_TRUE(Near(image.pixelColor(3 * w / 4, h / 4), Qt::green));
    EXPECT_TRUE(Near(image.pixelColor(w / 4, 3 * h / 4), Qt::blue));
    EXPECT_TRUE(Near(image.pixelColor(3 * w / 4, 3 * h / 4), Qt::white));
}

// Big-endian 16 and 32 bit values written into a header.
void PutBe(QByteArray& b, int at, quint32 value, int bytes)
{
    // The highest byte goes first: for i = 0 the shift is 8 * (bytes - 1). 60000 is 0xea60, so two
    // bytes become ea 60 and four become 00 00 ea 60. The bytes are overwritten in place, so the
    // length of the file and all offsets in it stay as they were; at + bytes must not pass the end
    // of b.
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((value >> (8 * (bytes - 1 - i))) & 0xff);
}

} // namespace

// Stores the same picture with its rows from the top or the bottom, its columns from the left or
// the right, run-length coded or not, with and without a footer. Each file must come out the same
// way round and without a warning, so a missing footer does not count as damage.
TEST_F(PictureFormatsTest, EveryKindOfTargaLoadsUpright)
{
    const QImage picture = Quarters(40, 30);
    // The options are given by position: rows from the bottom, run-length coding, footer, columns
    // from the right. Where the fourth is left out it keeps its default, so a new member of
    // TgaOptions belongs at the end, or these lines change their meaning.
    const struct {
        const char* name;
        TgaOptions options;
    } cases[] = {
        { "oben.tga", { false, false, true } },
        { "unten.tga", { true, false, true } },
        { "rle-oben.tga", { false, true, true } },
        { "rle-unten.tga", { true, true, true } },
        { "ohne-fusszeile.tga", { false, false, false } },
        { "rle-ohne-fusszeile.vst", { true, true, false } },
        { "von-rechts-oben.tga", { false, false, true, true } },
        { "von-rechts-unten.tga", { true, false, true, true } },
        { "rle-von-rechts-unten.tga", { true, true, true, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture p = ReadPicture(WriteFile(c.name, TgaBytesWith(picture, c.options)));
        EXPECT_EQ(p.fullSize, QSize(40, 30));
        EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
        ExpectQuarters(p.image);
    }
}

TEST_F(PictureFormatsTest, MagickThumbnailsAreReducedUprightAndCoverTheSize)
{
    // 121 x 91 leaves smaller blocks at the right and bottom edge of the reduction.
    const QImage picture = Quarters(121, 91);
    // Set by name rather than by position, as only the row order differs from the defaults that
    // the next case uses with {}.
    TgaOptions bottomUp;
    bottomUp.bottomUp = true;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "unten.tga", TgaBytesWith(picture, bottomUp) },
        { "oben.tga", TgaBytesWith(picture, {}) },
        { "bild.pcx", PcxBytes(picture) },
        { "bild.sgi", SgiBytes(picture) },
        { "bild.psd", PsdBytes(picture) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture p = ReadPicture(WriteFile(c.name, c.bytes), QSize(16, 16));
        EXPECT_EQ(p.fullSize, QSize(121, 91));
        // The lower bound shows that the result covers the wanted size, the upper one that it was
        // really reduced. The width needs no bound of its own: the ratio checked below is 121 /
        // 91, about 1.33, so at 16 rows the picture is at least 20 pixels wide.
        EXPECT_GE(p.image.height(), 16);
        EXPECT_LT(p.image.height(), 91);
        EXPECT_NEAR(double(p.image.width()) / p.image.height(), 121.0 / 91, 0.05);
        ExpectQuarters(p.image);
    }
}

TEST_F(PictureFormatsTest, SixteenBitTiffAndPngLoad)
{
    // RGBX64 holds 16 bits per channel, so the writer is handed deep pixels instead of the usual 8
    // bits.
    const QImage deep = Quarters(40, 30).convertToFormat(QImage::Format_RGBX64);
    for (const char* format : { "png", "tiff" }) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        // The buffer writes straight into bytes, so these can be used as soon as write() has
        // returned. A Qt without a writer for the format fails at the ASSERT, not later with a
        // puzzling read error.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, format).write(deep));
        const DecodedPicture p
            = ReadPicture(WriteFile(QStringLiteral("tief.") + QLatin1String(format), bytes));
        EXPECT_EQ(p.fullSize, QSize(40, 30));
        ExpectQuarters(p.image);
    }
}

TEST_F(PictureFormatsTest, ContentDecidesEvenForFormatsNamedByExtension)
{
    const QImage picture = Quarters(40, 30);
    // Each name promises another format than the bytes hold, and a reader chosen by the extension
    // would fail or give other pixels. The EPS is measured in points and read at 300 dpi: 40 * 72
    // / 300 = 9.6 points give 40 pixels and 7.2 points give 30, so that one size check fits all
    // cases.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "png-named.rla", EncodePicture(picture, "png") },
        { "png-named.cut", EncodePicture(picture, "png") },
        { "psd-named.pcx", PsdBytes(picture) },
        { "sgi-named.tga", SgiBytes(picture) },
        { "cel-named.psd", CelBytes(picture) },
        { "jpeg-named.nef", JpegBytes(picture) },
        { "heic-named.jpg", HeifBytes(picture, false) },
        { "avif-named.heic", HeifBytes(picture, true) },
        { "eps-named.tif", EpsQuarters(40 * 72.0 / 300, 30 * 72.0 / 300) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture p = ReadPicture(WriteFile(c.name, c.bytes));
        EXPECT_EQ(p.fullSize, QSize(40, 30));
        ExpectQuarters(p.image);
    }
}

// Takes small valid files and raises only the size their headers claim. The readers have to refuse
// on the header alone, before they reserve memory or decode, and the message must name the claimed
// size and the file.
TEST_F(PictureFormatsTest, HeaderBombsAreRefusedAtOnceWithTheirSize)
{
    const QImage small = Quarters(8, 8);
    QByteArray tga = TgaBytesWith(small, {});
    // Width and height are 16 bit values at 12 and 14. With all four bytes 0xff the byte order
    // does not matter.
    tga[12] = tga[13] = tga[14] = tga[15] = char(0xff); // 65535 x 65535
    QByteArray sgi = SgiBytes(small);
    // SGI headers are big-endian, with the width at 6 and the height at 8.
    PutBe(sgi, 6, 60000, 2);
    PutBe(sgi, 8, 60000, 2);
    QByteArray pcx = PcxBytes(small);
    // PCX stores the last column and row, not a size, low byte first: fe ff is 65534, and counted
    // from 0 this makes the 65535 expected below.
    pcx[8] = pcx[10] = char(0xfe); // right and bottom 65534
    pcx[9] = pcx[11] = char(0xff);
    QByteArray heic = HeifBytes(Quarters(64, 64), false);
    // The ispe box holds the picture's size. After its four letters come four bytes of version and
    // flags, then width and height with four bytes each, hence the offsets 8 and 12. indexOf gives
    // -1 when the box is not found, and the ASSERT stops the test before PutBe writes at a wrong
    // place.
    const qsizetype ispe = heic.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    PutBe(heic, int(ispe) + 8, 60000, 4);
    PutBe(heic, int(ispe) + 12, 60000, 4);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* size;
    } cases[] = {
        { "riesig.psd", PsdBytes(small, 30000, 30000), "30000 x 30000" },
        { "riesig.tga", tga, "65535 x 65535" },
        { "riesig.sgi", sgi, "60000 x 60000" },
        { "riesig.pcx", pcx, "65535 x 65535" },
        { "riesig.rla", RlaBytes(small, 30000, 30000), "30000 x 30000" },
        { "riesig.cel", CelBytes(small, 65535, 65535), "65535 x 65535" },
        { "riesig.heic", heic, "60000 x 60000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        // Started after the file is written, so the limit of one second covers the reading alone.
        QElapsedTimer timer;
        timer.start();
        const QString message = ErrorOf(path);
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_TRUE(message.contains(QStringLiteral("zu groß"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.size))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path)));
    }
}

// A valid HEIF whose picture is coded in a way no decoder here reads is not damaged: the
// message says it is not supported.
TEST_F(PictureFormatsTest, HeifOfACodingWithoutDecoderIsUnsupported)
{
    QByteArray heic = HeifBytes(Quarters(64, 64), false);
    const qsizetype coding = heic.indexOf("hvc1");
    ASSERT_GT(coding, 0);
    // The new code has the same four letters' length as the old one. A longer or shorter one would
    // shift the boxes behind it, and the file would then be damaged rather than unsupported.
    heic.replace(coding, 4, "vvc1"); // H.266, which this libheif does not decode
    const QString path = WriteFile("vvc.heic", heic);
    try {
        // Called directly and not through ErrorOf, which returns the message only: the kind of
        // fault is checked here too.
        ReadPicture(path);
        ADD_FAILURE() << "loaded";
    } catch (const PictureError& e) {
        EXPECT_EQ(e.Fault(), PictureFault::Unsupported);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("wird nicht unterstützt ("))) << e.what();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("beschädigt"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.what();
    }
}

TEST_F(PictureFormatsTest, OwnReadersCheckTheDataAgainstTheFile)
{
    const QImage small = Quarters(8, 8);
    const QByteArray rla = RlaBytes(Quarters(40, 30));
    QByteArray badOffsets = rla;
    // Sends one row to an offset about 2 GiB into a file of a few kilobytes. It is also the
    // largest signed 32 bit value, so adding a length to it in 32 bits would overflow instead of
    // comparing as too large.
    PutBe(badOffsets, 740, 0x7fffffff, 4);
    // These are refused outright. 16000 x 16000 are 256 million pixels that small files cannot
    // hold, and the time limit below makes sure this is noticed early. A CEL file lacking a single
    // byte is refused, whereas an RLA file that lacks rows still loads, as the loop at the end
    // shows.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        // Below the pixel limit, but the file holds nothing of it.
        { "leer-gross.rla", RlaBytes(small, 16000, 16000), "Dateiende" },
        { "leer-gross.cel", CelBytes(small, 16000, 16000), "Dateiende" },
        { "kopf.rla", rla.left(300), "unvollständig" },
        { "kopf.cel", CelBytes(small).left(20), "kein Autodesk-Bild" },
        { "abgeschnitten.cel", CelBytes(small).chopped(1), "Dateiende" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        QElapsedTimer timer;
        timer.start();
        const QString message = ErrorOf(path);
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    }
    // Rows beyond the end or at impossible offsets: the rest shows, with a warning.
    for (const QByteArray& damaged : { rla.chopped(30), badOffsets }) {
        const DecodedPicture p = ReadPicture(WriteFile("kaputt.rla", damaged));
        // The size stays the one from the header, however many rows could not be read.
        EXPECT_EQ(p.fullSize, QSize(40, 30));
        EXPECT_TRUE(p.warning.contains(QStringLiteral("beschädigt oder unvollständig")))
            << p.warning.toStdString();
    }
}

TEST_F(PictureFormatsTest, CutOffMagickFileLoadsWithAWarningOrIsRefusedWithTheReason)
{
    const QByteArray psd = PsdBytes(Quarters(40, 30));
    const QString path = WriteFile("abgeschnitten.psd", psd.left(psd.size() - 1000));
    // Both outcomes are accepted, as it is MagickCore that decides whether the rows it has are
    // worth showing. What must not happen is a picture without a warning or a refusal that does
    // not name the format.
    try {
        const DecodedPicture p = ReadPicture(path);
        EXPECT_TRUE(p.warning.contains(QStringLiteral("beschädigt oder unvollständig")))
            << p.warning.toStdString();
    } catch (const PictureError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PSD:"))) << e.Message().toStdString();
    }
}

// MagickCore's reason reaches the user without the name MagickCore was given in place of the
// file's and without the place in its source.
TEST_F(PictureFormatsTest, MagickCoresReasonNamesNoStandInAndNoSourcePlace)
{
    // In the second case 16 + 48 + 6 + 58 bytes make up the 128 byte header. A row of 16 pixels at
    // 2 bits takes 4 bytes, so 16 rows need 64 bytes. The 30 bytes of 0x11 are below 0xc0 and
    // stand for themselves, so the data end in the eighth row.
    const struct {
        const char* name;
        QByteArray data;
        const char* reason;
    } cases[] = {
        { "kaputt.pcx", "kein Bild", "PCX: improper image header" },
        // 2 bits per pixel (left to MagickCore), 16 x 16, 30 bytes of pixels: MagickCore's file
        // error without the system's words on some other call.
        { "kurz.pcx",
            QByteArray::fromHex("0a050102000000000f000f0048004800") + QByteArray(48, '\0')
                + QByteArray::fromHex("000104000100") + QByteArray(58, '\0')
                + QByteArray(30, '\x11'),
            "PCX: unexpected end-of-file" },
        // A 10 x 10 RGB header and nothing after it.
        { "kaputt.psd", QByteArray::fromHex("38425053000100000000000000030000000a0000000a00080003"),
            "PSD:" },
    };
    for (const auto& c : cases) {
        const QString message = ErrorOf(WriteFile(c.name, c.data));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.name))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("/dev/null"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String(" @ "))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("directory"))) << message.toStdString();
    }
}

// Plain PBM: its digits need not be separated, comments may stand anywhere (MagickCore reads
// them the same; it is not asked here, as its PNM reader leaks). A file cut short shows its rows
// with the rest white, the same on every read.
TEST_F(PictureFormatsTest, PlainPbmReadsItsDigitsSeparatedOrNot)
{
    const char* rows[] = { "0110", "1001", "1100" }; // 1 is black
    // All three hold the digits of rows. The last one also puts a comment between two rows, ends a
    // row with a bare carriage return and splits the third row with a tab.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "getrennt.pbm", "P1\n4 3\n0 1 1 0\n1 0 0 1\n1 1 0 0\n" },
        { "am-stueck.pbm", "P1\n4 3\n011010011100" },
        { "kommentare.pbm", "P1\n# von Hand\n4 3 0110 # erste Zeile\n1001\r11\t00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        const DecodedPicture p = ReadPicture(path);
        EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
        ASSERT_EQ(p.image.size(), QSize(4, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(
                    p.image.pixel(x, y), rows[y][x] == '1' ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                    << x << "," << y;
    }
    // The first row is whole, the second has two of its four digits and the third is absent. A row
    // begun but not finished counts as missing, hence 2 of 3.
    const QString cut = WriteFile("kurz.pbm", "P1 4 3 0110 10");
    const DecodedPicture first = ReadPicture(cut);
    EXPECT_TRUE(first.warning.contains(QStringLiteral("PBM: 2 von 3 Zeilen fehlen")))
        << first.warning.toStdString();
    // The digit read for this pixel was 1, which is black. White shows that the unfinished row is
    // dropped as a whole.
    EXPECT_EQ(first.image.pixel(0, 1), qRgb(255, 255, 255));
    // Rows left unfilled would hold whatever was in memory and could differ from one read to the
    // next.
    EXPECT_EQ(ReadPicture(cut).image, first.image);
    // Not a single digit follows the size, so there is no row to show and the file is refused
    // instead of giving a white picture.
    EXPECT_TRUE(ErrorOf(WriteFile("leer.pbm", "P1 4 3 x")).contains(QStringLiteral("PBM:")));
}

TEST_F(PictureFormatsTest, EpsIsDrawnAtTheSizeNeeded)
{
    const QString path = WriteFile("bild.eps", EpsQuarters(144, 72)); // 2 x 1 inch
    const DecodedPicture full = ReadPicture(path);
    // 144 x 72 points at 300 dpi: 144 / 72 * 300 = 600 and 72 / 72 * 300 = 300.
    EXPECT_EQ(full.fullSize, QSize(600, 300));
    EXPECT_EQ(full.image.size(), QSize(600, 300));
    ExpectQuarters(full.image);
    const DecodedPicture thumb = ReadPicture(path, QSize(150, 150));
    EXPECT_EQ(thumb.fullSize, QSize(600, 300));
    // The drawing has to cover 150 x 150. With sides of 2 to 1 the height decides, so about 300 x
    // 150 is enough; a width below 600 shows that it was not drawn in full, while fullSize still
    // gives the size for print.
    EXPECT_LT(thumb.image.width(), 600);
    EXPECT_GE(thumb.image.height(), 150);
    ExpectQuarters(thumb.image);
}

// The batch learns an EPS's size from its bounding box, the size its print reads it at; any
// line ends are read, and however small the picture is wanted, Ghostscript can draw it.
TEST_F(PictureFormatsTest, EpsSizeComesFromTheBoundingBoxWhateverItsLineEnds)
{
    const QByteArray lf = EpsQuarters(144, 72);
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = { { "lf.eps", lf }, { "cr.eps", cr }, { "crlf.eps", crlf } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        // ReadPictureSize and ReadPicture must agree on fullSize, here and in the reads below.
        EXPECT_EQ(ReadPictureSize(path).fullSize, QSize(600, 300));
        const DecodedPicture tiny = ReadPicture(path, QSize(1, 1));
        EXPECT_EQ(tiny.fullSize, QSize(600, 300));
        EXPECT_FALSE(tiny.image.isNull());
        // 236 x 118 does not divide 600 x 300 evenly, so the resolution cannot be a simple
        // fraction of 300 dpi: 236 pixels on 2 inches are 118 dpi.
        const DecodedPicture print = ReadPicture(path, QSize(236, 118));
        EXPECT_EQ(print.fullSize, QSize(600, 300));
        ExpectQuarters(print.image);
    }
    // Without a box the size pass says why, as a read does.
    try {
        ReadPictureSize(WriteFile("ohne.eps", "%!PS-Adobe-3.0 EPSF-3.0\nshowpage\n"));
        ADD_FAILURE() << "read";
    } catch (const PictureError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("BoundingBox"))) << e.what();
    }
}

TEST_F(PictureFormatsTest, EpsRunsConfinedAndIsStoppedInTime)
{
    // The path the first EPS tries to write to. It lies in the test's own directory, where a write
    // would succeed if Ghostscript allowed it.
    const QString victim = PathOf("geschrieben.txt");
    const QByteArray head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n%%EndComments\n";
    // One program writes a file, one never ends and one has no bounding box. Each has to end in an
    // error that names its own cause, so a failure for some other reason does not pass.
    const struct {
        const char* name;
        QByteArray body;
        const char* reason;
    } cases[] = {
        { "schreibt.eps",
            "(" + QFile::encodeName(victim) + ") (w) file dup (x) writestring closefile showpage\n",
            "Ghostscript" },
        { "endlos.eps", "{ 1 pop } loop\n", "nicht geendet" },
        { "ohne-box.eps", "", "BoundingBox" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case cannot use head, which contains the very box that must be absent. The name
        // is wrapped in a QByteArray because == on two char pointers would compare addresses, not
        // text.
        const QByteArray bytes = QByteArray(c.name) == "ohne-box.eps"
            ? QByteArray("%!PS-Adobe-3.0 EPSF-3.0\nshowpage\n")
            : head + c.body;
        QElapsedTimer timer;
        timer.start();
        const QString message = ErrorOf(WriteFile(c.name, bytes));
        // Generous, as it includes starting Ghostscript and, for the endless loop, the wait until
        // it is stopped.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    }
    // The error message alone would not prove this: the program could have written the file first
    // and failed afterwards.
    EXPECT_FALSE(QFile::exists(victim));
}

TEST_F(PictureFormatsTest, RawFilesLoadAndTheirThumbnailsToo)
{
    const QString path = WriteFile("kamera.dng", DngBytes(Quarters(64, 48)));
    const DecodedPicture full = ReadPicture(path);
    EXPECT_EQ(full.fullSize, QSize(64, 48));
    ExpectQuarters(full.image);
    const DecodedPicture thumb = ReadPicture(path, QSize(16, 16));
    EXPECT_EQ(thumb.fullSize, QSize(64, 48));
    EXPECT_GE(thumb.image.height(), 16);
    // Not a raw file at all, though named like one.
    EXPECT_TRUE(ErrorOf(WriteFile("text.nef", "kein Bild, nur Text")).contains("RAW"));
}

// A raw file whose raw data are gone (its strip begins 200 bytes before the end) is refused, and
// says why in German.
TEST_F(PictureFormatsTest, RawFileWithoutItsRawDataIsRefused)
{
    QByteArray dng = DngBytes(Quarters(64, 48));
    ASSERT_TRUE(dng.startsWith("II"));
    // Reads 16 bits low byte first. This fits only files that begin with "II", the TIFF mark for
    // little-endian, which is why that is asserted before.
    const auto u16 = [&](qsizetype at) { return uchar(dng[at]) | uchar(dng[at + 1]) << 8; };
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory, put together here from
    // two 16 bit halves.
    const qsizetype ifd = u16(4) | qsizetype(u16(6)) << 16;
    bool found = false;
    for (int i = 0; i < u16(ifd); ++i) {
        // A directory is a count of two bytes followed by entries of 12: tag, type, number of
        // values and, from byte 8 on, the value itself. Entry 2 of a directory at 8 thus begins at
        // 8 + 2 + 24 = 34.
        const qsizetype entry = ifd + 2 + 12 * i;
        if (u16(entry) == 273) { // StripOffsets
            const quint32 nearTheEnd = quint32(dng.size()) - 200;
            // Replaces four bytes by four, so the directory stays where it is while the loop goes
            // on. The value is copied in the machine's byte order, which has to be little-endian
            // to match the file. The 200 bytes left are far too few for 64 x 48 = 3072 pixels.
            dng.replace(entry + 8, 4, QByteArray(reinterpret_cast<const char*>(&nearTheEnd), 4));
            found = true;
        }
    }
    // Without this, a file that was never changed would go on to the check of the message and fail
    // there with a misleading text.
    ASSERT_TRUE(found);
    const QString message = ErrorOf(WriteFile("ohne-daten.dng", dng));
    EXPECT_TRUE(
        message.contains(QStringLiteral("RAW: die Rohdaten fehlen oder sind unvollständig")))
        << message.toStdString();
}

TEST_F(PictureFormatsTest, HeifThumbnailIsReadWhenLargeEnough)
{
    // The stored thumbnail is a plain magenta picture, so the result shows which one was read.
    const QImage picture = Quarters(128, 96);
    QImage magenta(128, 96, QImage::Format_RGB888);
    magenta.fill(Qt::magenta);
    const struct {
        const char* name;
        bool av1;
        int thumbnailSide; // 0: no thumbnail
        QSize minSize;
        bool thumbnailRead;
    } cases[] = {
        { "vorschau-64.heic", false, 64, QSize(32, 32), true }, // 64 x 48 covers 32 x 32
        { "vorschau-64.avif", true, 64, QSize(32, 32), true },
        { "vorschau-16.heic", false, 16, QSize(32, 32), false }, // 16 x 12 is too small
        { "ohne-vorschau.heic", false, 0, QSize(32, 32), false },
        { "vorschau-64-voll.heic", false, 64, QSize(), false }, // the print wants the full picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = HeifBytesWithThumbnail(picture, c.av1, magenta, c.thumbnailSide);
        // An empty result means that the file could not be encoded here. GTEST_SKIP returns from
        // the whole test, so the cases after this one are not run either.
        if (bytes.isEmpty())
            GTEST_SKIP() << "no encoder";
        const DecodedPicture p = ReadPicture(WriteFile(c.name, bytes), c.minSize);
        EXPECT_EQ(p.fullSize, QSize(128, 96));
        // Whichever picture was read, the result must cover the wanted size on both sides. An
        // invalid size asks for the picture in full.
        if (c.minSize.isValid()) {
            EXPECT_GE(p.image.width(), c.minSize.width());
            EXPECT_GE(p.image.height(), c.minSize.height());
        } else {
            EXPECT_EQ(p.image.size(), QSize(128, 96));
        }
        const QImage& image = p.image;
        // One pixel is enough to tell the two apart: the full picture is red at this point, and
        // magenta differs from red by 255 in blue.
        if (c.thumbnailRead)
            EXPECT_TRUE(Near(image.pixelColor(image.width() / 4, image.height() / 4), Qt::magenta));
        else
            ExpectQuarters(image);
    }
}

TEST(PictureFormats, IsImageFileAcceptsEveryExtensionOfTheList)
{
    for (const QString& ext : ImageExtensions()) {
        SCOPED_TRACE(ext.toStdString());
        // Only the name is tested, no such file is created. Upper case is used because the list
        // must match whatever the case of the extension.
        EXPECT_TRUE(IsImageFile(QStringLiteral("bild.") + ext.toUpper()));
    }
}

// Every type offered must be known to the MIME database and have at least one extension the
// readers accept. The other way round only the four types named at the end are checked, so a
// readable format missing from the entry is not noticed here.
TEST(PictureFormats, DesktopEntryOffersExactlyTypesThatLoad)
{
    QFile entry(QStringLiteral(KELVORA_SOURCE_DIR "/data/org.kelvora.Kelvora.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QStringList types;
    // 9 is the length of "MimeType=". The list may end in a semicolon, and without SkipEmptyParts
    // the empty piece after it would be looked up as a type.
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            types = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ASSERT_FALSE(types.isEmpty());
    QMimeDatabase mime;
    for (const QString& name : types) {
        SCOPED_TRACE(name.toStdString());
        const QMimeType type = mime.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid());
        bool loads = false;
        // One matching suffix is enough, as a type may list others that the readers do not claim.
        // suffixes() gives them without the dot, as ImageExtensions() does.
        for (const QString& suffix : type.suffixes())
            loads = loads || ImageExtensions().contains(suffix);
        EXPECT_TRUE(loads) << "no extension of the reader list";
    }
    for (const char* name : { "image/webp", "image/heif", "image/x-adobe-dng", "image/x-eps" })
        EXPECT_TRUE(types.contains(QLatin1String(name))) << name;
}
