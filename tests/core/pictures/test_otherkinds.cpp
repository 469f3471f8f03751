// Kinds Qt's readers get wrong unless the file is looked at first: GIF pictures that do not
// cover their screen, icons whose directory disagrees with their pictures; and Windows
// metafiles, drawn by MagickCore (WMF) or refused with their reason (EMF).
#include "core/pictures/iconfile.h"
#include "core/pictures/picturereaders.h"
#include "support/magickcompare.h"
#include "support/tempdir.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <vector>

namespace
{

void Le16(QByteArray& b, int value)
{
    b.append(char(value & 0xff));
    b.append(char((value >> 8) & 0xff));
}

void Le32(QByteArray& b, quint32 value)
{
    Le16(b, int(value & 0xffff));
    Le16(b, int(value >> 16));
}

const QRgb kGifColours[4] = { qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(0, 0, 0) };

// A GIF of one picture of Place on a logical screen of Screen, in the four colours above.
struct GifShape {
    QSize screen;
    QRect place;
    int transparent = -1; // the colour number that is transparent, or none
};

// Pixel (x, y) of the picture: colour numbers in a pattern that shows where it lies.
int GifIndex(int x, int y)
{
    return (x + 2 * y) % 4;
}

QByteArray GifFile(const GifShape& s)
{
    QByteArray g("GIF89a");
    Le16(g, s.screen.width());
    Le16(g, s.screen.height());
    g.append(char(0x81)); // a global table of four colours
    g.append(QByteArray(2, '\0'));
    for (QRgb c : kGifColours)
        g.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    if (s.transparent >= 0)
        g.append(QByteArray("\x21\xf9\x04\x01\0\0", 6)).append(char(s.transparent)).append('\0');
    g.append(char(0x2c));
    Le16(g, s.place.x());
    Le16(g, s.place.y());
    Le16(g, s.place.width());
    Le16(g, s.place.height());
    g.append('\0').append(char(2)); // no table of its own; LZW codes from 2 bits
    // Codes of 3 bits: the table cleared before every two pixels, so that they stay 3 bits.
    quint32 bits = 0;
    int filled = 0;
    QByteArray data;
    const auto put = [&](int code) {
        bits |= quint32(code) << filled;
        for (filled += 3; filled >= 8; filled -= 8, bits >>= 8)
            data += char(bits & 0xff);
    };
    std::vector<int> pixels;
    for (int y = 0; y < s.place.height(); ++y)
        for (int x = 0; x < s.place.width(); ++x)
            pixels.push_back(GifIndex(x, y));
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0)
            put(4);
        put(pixels[i]);
    }
    put(5);
    if (filled > 0)
        data += char(bits & 0xff);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        g.append(char(block.size())).append(block);
    }
    return g.append('\0').append(';');
}

// What the paper shows of the screen: the picture where it lies, white where it does not or
// where it is transparent.
QRgb GifPaper(const GifShape& s, int x, int y)
{
    if (!s.place.contains(x, y))
        return qRgb(255, 255, 255);
    const int index = GifIndex(x - s.place.x(), y - s.place.y());
    return index == s.transparent ? qRgb(255, 255, 255) : kGifColours[index];
}

// An icon picture stored as a bitmap: 24 or 32 bits, twice as high for the mask, rows from the
// bottom. Pixel (x, y) is red or blue in a pattern; Mask makes the top left pixel transparent.
QByteArray IconBitmap(int width, int height, int bits = 24, bool mask = false)
{
    QByteArray b;
    Le32(b, 40);
    Le32(b, quint32(width));
    Le32(b, quint32(2 * height));
    Le16(b, 1);
    Le16(b, bits);
    b.append(QByteArray(24, '\0'));
    const int colourRow = (width * bits + 31) / 32 * 4, maskRow = (width + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            row.append((x + y) % 2 ? QByteArray("\xff\0\0", 3) : QByteArray("\0\0\xff", 3));
            if (bits == 32)
                row.append('\xff');
        }
        b.append(row.leftJustified(colourRow, '\0'));
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        if (mask && y == 0)
            row[0] = char(0x80);
        b.append(row);
    }
    return b;
}

QRgb IconPixel(int x, int y)
{
    return (x + y) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
}

struct IconEntry {
    int width, height; // as the directory says (0 for 256)
    QByteArray picture;
};

// An icon file: its directory, then the pictures in order. Count: the number of pictures the
// directory claims, when not the number there are.
QByteArray IconFile(const std::vector<IconEntry>& entries, int count = -1)
{
    QByteArray f;
    Le16(f, 0);
    Le16(f, 1);
    Le16(f, count >= 0 ? count : int(entries.size()));
    qint64 offset = 6 + 16 * qint64(entries.size());
    for (const IconEntry& e : entries) {
        f.append(char(e.width)).append(char(e.height)).append(QByteArray(2, '\0'));
        Le16(f, 1);
        Le16(f, 24);
        Le32(f, quint32(e.picture.size()));
        Le32(f, quint32(offset));
        offset += e.picture.size();
    }
    for (const IconEntry& e : entries)
        f.append(e.picture);
    return f;
}

QByteArray PngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, IconPixel(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A placeable Windows metafile of Width x Height units at 1440 units an inch: its left half a
// rectangle filled red, its right half one filled blue, drawn with the default pen.
QByteArray WmfFile(int width, int height)
{
    const auto record = [](int function, std::initializer_list<int> params) {
        QByteArray r;
        Le32(r, quint32(3 + params.size()));
        Le16(r, function);
        for (int p : params)
            Le16(r, p);
        return r;
    };
    QByteArray body = record(0x020b, { 0, 0 }) // window origin
        + record(0x020c, { height, width }) // window extent
        + record(0x02fc, { 0, 0x00ff, 0, 0 }) // a solid red brush (colour 0x000000ff)
        + record(0x012d, { 0 }) // chosen
        + record(0x041b, { height, width / 2, 0, 0 }) // a rectangle: bottom, right, top, left
        + record(0x01f0, { 0 }) // the brush deleted
        + record(0x02fc, { 0, 0, 0x00ff, 0 }) // a solid blue one (colour 0x00ff0000)
        + record(0x012d, { 0 }) + record(0x041b, { height, width, 0, width / 2 })
        + record(0x0000, {});
    QByteArray header;
    Le16(header, 1); // in memory
    Le16(header, 9); // header words
    Le16(header, 0x300);
    Le32(header, quint32((18 + body.size()) / 2));
    Le16(header, 1); // objects
    Le32(header, 7); // the largest record's words
    Le16(header, 0);
    QByteArray placeable;
    Le32(placeable, 0x9ac6cdd7);
    Le16(placeable, 0);
    for (int v : { 0, 0, width, height, 1440 })
        Le16(placeable, v);
    Le32(placeable, 0);
    int sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= uchar(placeable[i]) | uchar(placeable[i + 1]) << 8;
    Le16(placeable, sum);
    return placeable + header + body;
}

class OtherKindsTest : public TempDirTest
{
protected:
    // The picture read twice, which must give the same pixels and warning.
    DecodedPicture ReadTwice(const QString& path)
    {
        const DecodedPicture first = ReadPicture(path);
        const DecodedPicture second = ReadPicture(path);
        EXPECT_EQ(first.image, second.image);
        EXPECT_EQ(first.warning, second.warning);
        return first;
    }

    PictureError ErrorOf(const QString& path)
    {
        try {
            ReadPicture(path);
        } catch (const PictureError& e) {
            return e;
        }
        ADD_FAILURE() << "loaded: " << path.toStdString();
        return PictureError(QString());
    }
};

} // namespace

// Qt fills what the picture leaves of its screen with black, and moves a picture that sticks out
// inside. Like every transparency it is white on paper, and what lies outside is cut off, as
// ImageMagick shows the screen flattened on white.
TEST_F(OtherKindsTest, GifPictureIsPutInItsPlaceOnAWhiteScreen)
{
    const struct {
        const char* name;
        GifShape shape;
        QSize size; // as printed
    } cases[] = {
        { "sticking out at the bottom right", { QSize(6, 4), QRect(4, 2, 4, 4) }, QSize(6, 4) },
        { "sticking out, transparent", { QSize(6, 4), QRect(4, 2, 4, 4), 3 }, QSize(6, 4) },
        { "inside, smaller than its screen", { QSize(6, 4), QRect(1, 1, 2, 2) }, QSize(6, 4) },
        { "larger than its screen", { QSize(3, 2), QRect(0, 0, 5, 4) }, QSize(3, 2) },
        { "screen of no size", { QSize(0, 0), QRect(2, 1, 3, 2) }, QSize(5, 3) },
        { "covering its screen, transparent", { QSize(4, 3), QRect(0, 0, 4, 3), 0 }, QSize(4, 3) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture p = ReadTwice(WriteFile(QStringLiteral("bild.gif"), GifFile(c.shape)));
        EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
        EXPECT_EQ(p.fullSize, c.size);
        ASSERT_EQ(p.image.size(), c.size);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                EXPECT_EQ(p.image.pixel(x, y), GifPaper(c.shape, x, y)) << x << ", " << y;
    }
}

TEST_F(OtherKindsTest, GifScreenBeyondTheLimitIsTooLarge)
{
    const QString path = WriteFile(
        QStringLiteral("riesig.gif"), GifFile({ QSize(65535, 65535), QRect(0, 0, 2, 2) }));
    const PictureError e = ErrorOf(path);
    EXPECT_EQ(e.Fault(), PictureFault::TooLarge);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("65535 x 65535"))) << e.what();
}

// The icon's picture is read at its own size, whatever the directory says; the largest one is
// printed. A directory that names pictures the file does not hold, or a picture cut short, is a
// damage: the picture loads with the reason, cut parts white.
TEST_F(OtherKindsTest, IconsAreReadAsTheirPicturesSay)
{
    const QByteArray small = IconBitmap(4, 2), large = IconBitmap(6, 4, 32);
    // Without the mask and the colours of the top two rows (rows of 20 and 24 bytes).
    const QByteArray cut24 = IconFile({ { 6, 4, IconBitmap(6, 4) } }).chopped(4 * 4 + 2 * 20);
    const QByteArray cut32 = IconFile({ { 6, 4, large } }).chopped(4 * 4 + 2 * 24);
    const struct {
        const char* name;
        QByteArray file;
        QSize size;
        const char* warning; // empty: none
        bool magick = false; // ImageMagick reads it the same
        int rowsKept = -1; // of a picture cut short: the bottom rows it holds
    } cases[] = {
        { "as the directory says", IconFile({ { 4, 2, small } }), QSize(4, 2), "", true },
        { "directory says 16 x 16", IconFile({ { 16, 16, small } }), QSize(4, 2), "", true },
        { "directory says 256 x 256", IconFile({ { 0, 0, small } }), QSize(4, 2), "" },
        { "PNG, directory says 8 x 8", IconFile({ { 8, 8, PngOf(5, 3) } }), QSize(5, 3), "", true },
        { "the largest of two", IconFile({ { 4, 2, small }, { 6, 4, large } }), QSize(6, 4), "" },
        { "beside a bitmap too wide for Qt",
            IconFile({ { 4, 2, small }, { 0, 1, IconBitmap(300, 1) } }), QSize(4, 2), "" },
        { "claims 65535 pictures", IconFile({ { 4, 2, small } }, 65535), QSize(4, 2),
            "das Verzeichnis nennt 65535 Bilder, die Datei enthält 1" },
        { "claims 3 pictures", IconFile({ { 4, 2, small }, { 6, 4, large } }, 3), QSize(6, 4),
            "das Verzeichnis nennt 3 Bilder, die Datei enthält 2" },
        { "24 bit, cut short", cut24, QSize(6, 4), "das Bild ist unvollständig", false, 2 },
        { "32 bit, cut short", cut32, QSize(6, 4), "das Bild ist unvollständig", false, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(QStringLiteral("symbol.ico"), c.file);
        const DecodedPicture p = ReadTwice(path);
        EXPECT_EQ(p.fullSize, c.size);
        ASSERT_EQ(p.image.size(), c.size);
        EXPECT_EQ(p.warning.isEmpty(), !*c.warning) << p.warning.toStdString();
        EXPECT_TRUE(p.warning.contains(QString::fromUtf8(c.warning))) << p.warning.toStdString();
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                EXPECT_EQ(p.image.pixel(x, y),
                    c.rowsKept < 0 || y >= c.size.height() - c.rowsKept ? IconPixel(x, y)
                                                                        : qRgb(255, 255, 255))
                    << x << ", " << y;
        if (!c.magick)
            continue;
        const ReaderOutcome magick = ReadFileWithMagick(path, "ICO");
        ASSERT_EQ(magick.status, ReaderOutcome::Status::Ok) << magick.reason.toStdString();
        EXPECT_EQ(FirstPixelDifference(p.image, magick.image), "");
    }
}

TEST_F(OtherKindsTest, IconWithoutAPictureIsRefusedWithTheReason)
{
    QByteArray pastTheEnd = IconFile({ { 4, 2, IconBitmap(4, 2) } }, 2);
    pastTheEnd.truncate(6 + 2 * 16); // both entries, no picture
    const struct {
        const char* name;
        QByteArray file;
        const char* reason;
    } cases[] = {
        { "pictures past the end", pastTheEnd, "keines der 2 Bilder" },
        { "no pictures", IconFile({}), "kein Bild" },
        { "no icon header", QByteArray("\5\0\1\0\1\0", 6), "kein gültiger Dateikopf" },
        { "half a header", QByteArray("\0\0\1", 3), "unvollständig" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(QStringLiteral("symbol.ico"), c.file);
        const PictureError e = ErrorOf(path);
        EXPECT_EQ(e.Fault(), PictureFault::DataDamaged);
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("symbol.ico"))) << e.what();
    }
}

// The file an icon is handed to Qt as is an icon whose directory holds the chosen picture alone,
// so that choosing from it again changes nothing.
TEST(IconChoice, ChoosingAgainChangesNothing)
{
    for (const QByteArray& file : { IconFile({ { 16, 16, IconBitmap(4, 2) } }, 9),
             IconFile({ { 4, 2, IconBitmap(4, 2) }, { 0, 0, PngOf(300, 2) } }) }) {
        const IconChoice first = ChooseIcon(file);
        ASSERT_FALSE(first.file.isEmpty());
        const IconChoice again = ChooseIcon(first.file);
        EXPECT_EQ(again.file, first.file);
        EXPECT_EQ(again.size, first.size);
        EXPECT_TRUE(again.problem.isEmpty()) << again.problem.toStdString();
    }
}

// WMF is drawn at 300 dpi, as EPS is, and the batch's size pass knows that size; EMF cannot be
// read here and says so.
TEST_F(OtherKindsTest, WindowsMetafilesAreDrawnOrRefusedWithTheReason)
{
    const QString wmf = WriteFile(QStringLiteral("zeichnung.wmf"), WmfFile(1440, 720));
    const DecodedPicture p = ReadTwice(wmf);
    EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
    EXPECT_EQ(p.fullSize, QSize(300, 150));
    ASSERT_EQ(p.image.size(), QSize(300, 150));
    EXPECT_EQ(p.image.pixel(75, 75), qRgb(255, 0, 0));
    EXPECT_EQ(p.image.pixel(225, 75), qRgb(0, 0, 255));
    EXPECT_EQ(ReadPictureSize(wmf).fullSize, QSize(300, 150));
    const DecodedPicture thumbnail = ReadPicture(wmf, QSize(30, 15));
    EXPECT_EQ(thumbnail.fullSize, QSize(300, 150));
    EXPECT_LT(thumbnail.image.width(), 300);

    QByteArray emfBytes(88, '\0');
    emfBytes[0] = 1;
    emfBytes.replace(40, 4, " EMF");
    const PictureError emf = ErrorOf(WriteFile(QStringLiteral("zeichnung.emf"), emfBytes));
    EXPECT_EQ(emf.Fault(), PictureFault::Unsupported);
    EXPECT_TRUE(emf.Message().contains(QStringLiteral("zeichnung.emf"))) << emf.what();
    EXPECT_TRUE(
        emf.Message().contains(QStringLiteral("wird nicht unterstützt (Zeichnung im Format EMF")))
        << emf.what();

    const PictureError broken = ErrorOf(WriteFile(QStringLiteral("kaputt.wmf"), "Hallo Welt"));
    EXPECT_TRUE(broken.Message().contains(QStringLiteral("kaputt.wmf"))) << broken.what();
}
