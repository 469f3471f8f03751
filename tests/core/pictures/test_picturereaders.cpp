/*
 * Checks ReadPicture from the file on disk to the decoded image: the tests build small, huge, odd
 * or damaged picture files in memory, write them to a temporary directory and read them back by
 * path. A read ends in one of three ways: an image without a warning, an image with a warning
 * about lost data, or a PictureError. ErrorOf and ReadOutcome turn that exception into plain
 * values the tests can compare. Many tests read a file twice, once with an invalid minimum size
 * for a full decode and once with a small one for a reduced decode. Colours are therefore sampled
 * at fractions of the image, so that one expectation fits both sizes.
 */
#include "core/pictures/picturereaders.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"
#include "support/testpictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>

#include <linux/capability.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// Fixture for the tests that need files; it adds the step from a path to the error text.
class PictureReadersTest : public TempDirTest
{
protected:
    // Reads Name and returns the error message; fails when it loads.
    QString ErrorOf(const QString& path, QSize minSize = QSize())
    {
        // Only PictureError is caught here. An exception of another type leaves the helper and
        // makes the test fail, since callers rely on a message for the user.
        try {
            ReadPicture(path, minSize);
        } catch (const PictureError& e) {
            return e.Message();
        }
        // ADD_FAILURE records the failure without ending the test, so a loop over several files
        // goes on; the empty string returned then also fails the caller's checks for a reason.
        ADD_FAILURE() << "loaded: " << path.toStdString();
        return {};
    }
};

// Takes the position as fractions of width and height, which must stay below 1: 0.75 of 200
// columns is column 150, but 1.0 would be column 200, outside the image.
QColor ColorAt(const QImage& img, double fx, double fy)
{
    return img.pixelColor(int(fx * img.width()), int(fy * img.height()));
}

// Compares channel by channel and ignores alpha. The wide default tolerance leaves room for lossy
// compression and for scaling, while the pure test colours still differ by 255 in at least one
// channel.
bool Near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Runs over the readers' own list, so an extension added there is tested without a change here,
// provided EncodePicture can write it.
TEST_F(PictureReadersTest, EveryRegisteredExtensionReadsARealFile)
{
    const QImage picture = Quarters(32, 24); // camera raw needs 22 pixels a side
    // Drawing formats are replaced by an empty list and so skipped. The conditional yields a list
    // by value, which the range-based loop keeps alive until it ends.
    for (const PictureReaderInfo& reader : PictureReaders())
        for (const QString& ext : reader.drawing ? QStringList() : reader.extensions) {
            SCOPED_TRACE(ext.toStdString());
            const QString path
                = WriteFile(QStringLiteral("sample.") + ext, EncodePicture(picture, ext));
            const DecodedPicture p = ReadPicture(path);
            EXPECT_EQ(p.image.format(), QImage::Format_BGR888);
            EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
            // The gif sample is a single white pixel and not the quarters, so it gets its own
            // checks and leaves before the size test for 32 x 24.
            if (ext == QLatin1String("gif")) {
                EXPECT_EQ(p.fullSize, QSize(1, 1));
                EXPECT_TRUE(Near(ColorAt(p.image, 0, 0), Qt::white));
                continue;
            }
            EXPECT_EQ(p.fullSize, QSize(32, 24));
            EXPECT_EQ(p.image.size(), QSize(32, 24));
            // Two levels cannot hold the quarters' colours, so for these formats the sizes, the
            // format and the missing warning are all that is compared.
            if (ext == QLatin1String("pbm") || ext == QLatin1String("fax")) // black and white
                continue;
            // These formats keep brightness only: red becomes 0.299 * 255, about 76, in all three
            // channels.
            const bool grey = ext == QLatin1String("pgm") || ext == QLatin1String("cut");
            // 0.2 of 32 x 24 is pixel (6, 4), inside the red quarter that ends at column 15 and
            // row 11; 0.8 is pixel (25, 19) in the white one.
            EXPECT_TRUE(Near(ColorAt(p.image, 0.2, 0.2), grey ? QColor(76, 76, 76) : Qt::red, 45));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.8, 0.8), Qt::white));
        }
}

TEST(PictureReaders, ListsTheReadersOfThisSystemWithJpegUnderItsOwnName)
{
    // The list may be longer than the three names checked here, since the set of readers can
    // differ between systems; their order is not checked either.
    QStringList descriptions;
    for (const PictureReaderInfo& r : PictureReaders())
        descriptions << r.description;
    EXPECT_TRUE(descriptions.contains(QStringLiteral("JPEGDatei")));
    EXPECT_TRUE(descriptions.contains(QStringLiteral("PNG-Bild")));
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Windows-Bitmap")));
}

TEST_F(PictureReadersTest, ContentDecidesOverTheExtension)
{
    const QImage picture = Quarters(30, 20);
    // The name carries the claimed extension, kind the format really written. A reader chosen by
    // extension alone would be handed bytes of another format.
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {
        { "png-named.jpg", "png" },
        { "jpeg-named.png", "jpg" },
        { "bmp-named.tif", "bmp" },
        { "tiff-named.JPG", "tiff" },
        { "png-named.tga", "png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, EncodePicture(picture, c.kind));
        EXPECT_EQ(ReadPicture(path).fullSize, QSize(30, 20));
    }
}

TEST_F(PictureReadersTest, UnusualFileNamesLoad)
{
    // Spaces, a leading minus, quotes, a semicolon and letters outside ASCII would come apart if a
    // path went through a shell, an option parser or a Latin-1 conversion on its way to the
    // decoder.
    const QByteArray jpeg = JpegBytes(Quarters(30, 20));
    for (const char* name :
        { "mit Leerzeichen.jpg", "Ümläute ß.jpg", "-vorne Minus.jpg", "a;b'c\".jpg" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadPicture(WriteFile(QString::fromUtf8(name), jpeg)).fullSize, QSize(30, 20));
    }
}

// For each EXIF orientation, the corners of the upright picture when the stored quarters are
// red green / blue white (JPEG and WebP alike).
const struct {
    int orientation;
    // Orientation 6, for example, needs a quarter turn clockwise: the stored bottom left (blue)
    // arrives at the top left and the stored top left (red) at the top right. All eight rows
    // differ, so a mixed-up turn or mirror cannot pass for another.
    QColor tl, tr, bl, br;
} kUprightCorners[] = {
    { 1, Qt::red, Qt::green, Qt::blue, Qt::white },
    { 2, Qt::green, Qt::red, Qt::white, Qt::blue },
    { 3, Qt::white, Qt::blue, Qt::green, Qt::red },
    { 4, Qt::blue, Qt::white, Qt::red, Qt::green },
    { 5, Qt::red, Qt::blue, Qt::green, Qt::white },
    { 6, Qt::blue, Qt::red, Qt::white, Qt::green },
    { 7, Qt::white, Qt::green, Qt::blue, Qt::red },
    { 8, Qt::green, Qt::white, Qt::red, Qt::blue },
};

TEST_F(PictureReadersTest, ExifOrientationTurnsThePictureUpright)
{
    const auto& cases = kUprightCorners;
    // The stored picture is twice as wide as high, so that a missed quarter turn shows in the size
    // as well as in the colours.
    const QByteArray jpeg = JpegBytes(Quarters(400, 200), 95);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString path = WriteFile(QStringLiteral("exif%1.jpg").arg(c.orientation),
            WithExifOrientation(jpeg, c.orientation));
        for (QSize minSize : { QSize(), QSize(40, 40) }) { // full and reduced decode
            const DecodedPicture p = ReadPicture(path, minSize);
            // Orientations 5 to 8 swap the sides. fullSize is the upright size even after a
            // reduced decode, so both passes expect the same value.
            EXPECT_EQ(p.fullSize, c.orientation >= 5 ? QSize(200, 400) : QSize(400, 200));
            EXPECT_EQ(p.image.width() > p.image.height(), c.orientation < 5);
            // The four points are the centres of the quarters, far from the edges where JPEG
            // blocks and scaling mix neighbouring colours.
            EXPECT_TRUE(Near(ColorAt(p.image, 0.25, 0.25), c.tl));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.75, 0.25), c.tr));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.25, 0.75), c.bl));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.75, 0.75), c.br));
        }
    }
}

// A WebP's orientation is in an "EXIF" chunk of its extended form (some writers begin it with
// "Exif\0\0" as JPEG does); Qt's reader leaves it to us.
TEST_F(PictureReadersTest, WebpExifOrientationTurnsThePictureUpright)
{
    QByteArray simple;
    QBuffer buffer(&simple);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100);
    ASSERT_TRUE(writer.write(Quarters(400, 200)));
    // The first 12 bytes are "RIFF", a size of four bytes and "WEBP". The file is rebuilt from
    // what follows them, so this layout must hold before the header is cut off.
    ASSERT_TRUE(simple.startsWith("RIFF") && simple.mid(8, 4) == "WEBP");
    const QByteArray image = simple.mid(12); // its one chunk, "VP8 " or "VP8L"
    // Writes the low byte first, as RIFF wants it: le(399, 3) gives 8f 01 00.
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += char((v >> (8 * i)) & 0xff);
        return b;
    };
    const auto withOrientation = [&](int orientation, bool exifPrefix) {
        // The lengths are given because the literals hold zero bytes, at which a plain C string
        // would end. "MM" announces big-endian numbers, unlike the RIFF container around it, so
        // the zero that ends the literal is the high byte of the orientation and the value follows
        // it.
        QByteArray exif = QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19)
            + char(orientation) + QByteArray(6, '\0');
        if (exifPrefix)
            exif.prepend(QByteArray("Exif\0\0", 6));
        // The payload is 10 bytes: one of flags, three of zeros and three for each side. The sides
        // are stored less one, so 400 x 200 is written as 399 and 199.
        const QByteArray vp8x
            = "VP8X" + le(10, 4) + char(0x08) + QByteArray(3, '\0') + le(399, 3) + le(199, 3);
        QByteArray body = "WEBP" + vp8x + image + "EXIF" + le(quint32(exif.size()), 4) + exif;
        // RIFF chunks are padded to an even length, and the pad byte is not counted in the chunk's
        // own size. The block is 26 bytes long, or 32 with the prefix, so both forms come out
        // even.
        if (exif.size() % 2)
            body += '\0';
        // The RIFF size counts what follows the size field, so "WEBP" belongs to the body and is
        // included.
        return "RIFF" + le(quint32(body.size()), 4) + body;
    };
    const auto& cases = kUprightCorners;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Orientations 3 and 6 get the prefix, so that form is tried both with a half turn, which
        // keeps the shape, and with a quarter turn, which swaps the sides.
        const QString path = WriteFile(QStringLiteral("exif%1.webp").arg(c.orientation),
            withOrientation(c.orientation, c.orientation % 3 == 0));
        for (QSize minSize : { QSize(), QSize(40, 60) }) {
            const DecodedPicture p = ReadPicture(path, minSize);
            EXPECT_EQ(p.fullSize, c.orientation >= 5 ? QSize(200, 400) : QSize(400, 200));
            EXPECT_EQ(p.image.width() > p.image.height(), c.orientation < 5);
            // The wanted size refers to the upright picture: one of 200 x 400 must keep at least a
            // fifth of its size to have 40 columns. The full decode meets the bound too, so no
            // case distinction is needed.
            EXPECT_TRUE(p.image.width() >= 40 && p.image.height() >= 60) << p.image.width();
            EXPECT_TRUE(Near(ColorAt(p.image, 0.25, 0.25), c.tl));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.75, 0.25), c.tr));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.25, 0.75), c.bl));
            EXPECT_TRUE(Near(ColorAt(p.image, 0.75, 0.75), c.br));
        }
    }
}

TEST_F(PictureReadersTest, ReducedReadKeepsAtLeastTheWantedSize)
{
    const QString path = WriteFile("big.jpg", JpegBytes(PhotoLike(1200, 900, 7)));
    const DecodedPicture p = ReadPicture(path, QSize(150, 150));
    EXPECT_EQ(p.fullSize, QSize(1200, 900));
    EXPECT_EQ(p.image.size(), QSize(300, 225)); // 2/8: 1/8 would give 113 rows
    EXPECT_EQ(ReadPicture(path).image.size(), QSize(1200, 900));
    const QString png = WriteFile("big.png", EncodePicture(PhotoLike(1200, 900, 7), "png"));
    // The PNG result is not bound to eighths: the height decides with 150 / 900 = 1/6, and 1200 /
    // 6 gives 200 columns.
    EXPECT_EQ(ReadPicture(png, QSize(150, 150)).image.size(), QSize(200, 150));
    EXPECT_EQ(ReadPicture(png, QSize(150, 150)).fullSize, QSize(1200, 900));
    // Smaller than the wanted size: decoded at full size, never enlarged.
    const QString small = WriteFile("small.jpg", JpegBytes(PhotoLike(100, 60, 7)));
    EXPECT_EQ(ReadPicture(small, QSize(150, 150)).image.size(), QSize(100, 60));
}

// Jpeg with Count APP2 segments of the largest size (64 KB each) right after SOI: the reader
// skips them, so that the picture data lies further into the file.
QByteArray WithPaddingSegments(const QByteArray& jpeg, int count)
{
    // The two bytes ff ff are the segment's length, which counts itself but not the marker. That
    // leaves 65533 bytes of filler and makes a whole segment 65537 bytes, the 0x10001 used below
    // to place the cut.
    QByteArray segments;
    for (int i = 0; i < count; ++i)
        segments += QByteArray("\xff\xe2\xff\xff", 4) + QByteArray(0xffff - 2, char(i + 1));
    // The first two bytes are the start marker, which must stay in front for the file to count as
    // a JPEG.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// The JPEG reader reads the file in blocks of some hundred KB: segments skipped across a block's
// end, picture data split between two blocks and a file that ends in its second block.
TEST_F(PictureReadersTest, JpegLargerThanAReadBlockDecodesAsAWhole)
{
    const QByteArray jpeg = JpegBytes(PhotoLike(1000, 750, 4), 95);
    // Big enough that its half behind three segments reaches past 256 KB.
    ASSERT_GT(jpeg.size(), 140000) << jpeg.size();
    const QString plainPath = WriteFile("ganz.jpg", jpeg);
    // Five segments take 327685 bytes, just over 320 KB, and three take 196611. Half of more than
    // 140000 bytes behind those three ends beyond 266611, past the 262144 bytes of 256 KB, so the
    // cut file also has a part behind that border.
    const struct {
        const char* name;
        QByteArray bytes;
        bool complete;
    } cases[] = {
        { "segmente.jpg", WithPaddingSegments(jpeg, 5), true }, // skips over 256 KB and 320 KB
        { "geteilt.jpg", WithPaddingSegments(jpeg, 3), true }, // picture data over 256 KB
        { "geteilt-ab.jpg", WithPaddingSegments(jpeg, 3).left(3 * 0x10001 + jpeg.size() / 2),
            false },
    };
    for (const QSize minSize : { QSize(), QSize(150, 150) }) {
        // The undisturbed file is read at the same wanted size and serves as the reference, which
        // must itself load without a warning.
        const DecodedPicture plain = ReadPicture(plainPath, minSize);
        ASSERT_TRUE(plain.warning.isEmpty()) << plain.warning.toStdString();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", wanted " << minSize.width());
            const DecodedPicture p = ReadPicture(WriteFile(c.name, c.bytes), minSize);
            EXPECT_EQ(p.fullSize, QSize(1000, 750));
            // Fatal, because the pixel comparisons below make sense only between images of one
            // size.
            ASSERT_EQ(p.image.size(), plain.image.size());
            if (c.complete) {
                EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
                // Equality is exact, with no tolerance: the compressed data is the same, so a byte
                // lost or doubled where two blocks meet would change the pixels.
                EXPECT_TRUE(p.image == plain.image);
            } else {
                EXPECT_TRUE(p.warning.contains(QStringLiteral("beschädigt oder unvollständig")))
                    << p.warning.toStdString();
                // The top rows come from the data that is there.
                const int rows = p.image.height() / 4;
                // Rows are stored from top to bottom and half of the data is there, so the top
                // quarter lies well before the cut and must match exactly.
                EXPECT_TRUE(p.image.copy(0, 0, p.image.width(), rows)
                    == plain.image.copy(0, 0, p.image.width(), rows));
            }
        }
    }
}

TEST_F(PictureReadersTest, DamagedJpegLoadsWithAWarning)
{
    const QByteArray jpeg = JpegBytes(PhotoLike(300, 200, 3));
    QByteArray garbled = jpeg;
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (qsizetype i = jpeg.size() / 2; i < jpeg.size() / 2 + 200; ++i)
        garbled[i] = char(rng() % 0xff); // no 0xff: no marker, only wrong codes
    garbled[jpeg.size() / 2 + 200] = char(0xff); // and a stray end marker: the rest is lost
    garbled[jpeg.size() / 2 + 201] = char(0xd9);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "cut.jpg", jpeg.left(jpeg.size() * 6 / 10) },
        { "garbled.jpg", garbled },
        // Thousands of scans (15 s and more to decode): the picture of the first scans.
        { "scans.jpg", WithRepeatedScans(JpegBytes(PhotoLike(300, 200, 2), 90, true), 3000) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        for (QSize minSize : { QSize(), QSize(150, 150) }) {
            // Only the read is timed; building and writing the file happens before. The limit
            // holds for both decodes, so the time spent on the repeated scans has to be bounded in
            // the reduced one as well.
            QElapsedTimer timer;
            timer.start();
            const DecodedPicture p = ReadPicture(path, minSize);
            EXPECT_LT(timer.elapsed(), 1500);
            EXPECT_EQ(p.fullSize, QSize(300, 200));
            EXPECT_TRUE(p.warning.contains(QStringLiteral("beschädigt oder unvollständig")));
            // The warning has to name the file, as a user who loads several pictures must know
            // which one is meant.
            EXPECT_TRUE(p.warning.contains(QLatin1String(c.name))) << p.warning.toStdString();
        }
    }
}

TEST_F(PictureReadersTest, AdmitsLargePhotosAndPanoramas)
{
    // A panorama of 250 megapixels (only its header: the rest reads as missing data).
    const QByteArray jpeg = JpegBytes(PhotoLike(64, 48, 5));
    // Only the stated size is changed, while the data still covers 64 x 48 pixels. The read must
    // therefore accept the size, deliver an image and warn about the rest.
    const DecodedPicture pano
        = ReadPicture(WriteFile("pano.jpg", WithJpegSize(jpeg, 25000, 10000)), QSize(150, 150));
    EXPECT_EQ(pano.fullSize, QSize(25000, 10000));
    EXPECT_FALSE(pano.warning.isEmpty());
    // 36 megapixels in 32 bits per pixel exceed the 128 MB Qt admits by default.
    const int side = 6000;
    QByteArray rows;
    // A row is a filter byte of 0 and 18000 bytes of pixels, grey 127 in the upper half and black
    // below. Such uniform rows keep the compressed file small.
    for (int y = 0; y < side; ++y)
        rows += '\0' + QByteArray(3 * side, y < side / 2 ? '\x7f' : '\0'); // filter, pixels
    // qCompress puts four bytes with the unpacked length before the zlib stream; IDAT holds the
    // bare stream, so they are cut off.
    const QByteArray png
        = PngHeader(side, side) + PngChunk("IDAT", qCompress(rows).mid(4)) + PngChunk("IEND", {});
    const DecodedPicture big = ReadPicture(WriteFile("gross.png", png), QSize(150, 150));
    EXPECT_EQ(big.fullSize, QSize(side, side));
    // The image has at least 150 rows after the reduction, so row 10 lies well inside the grey
    // half.
    EXPECT_EQ(big.image.pixelColor(10, 10), QColor(127, 127, 127));
}

TEST_F(PictureReadersTest, DamageBehindTheLastRowIsOnlyAWarning)
{
    const QByteArray jpeg = JpegBytes(Quarters(40, 20));
    const qsizetype sof = jpeg.indexOf("\xff\xc0");
    // indexOf gives -1 when the marker is missing, and the offsets below would then point at
    // unrelated bytes.
    ASSERT_GT(sof, 0);
    // The frame header is its marker of two bytes plus a big-endian length that counts itself. The
    // casts to uchar matter where char is signed: a byte from 0x80 up would otherwise turn
    // negative and spoil the sum.
    const QByteArray frame = jpeg.mid(sof, 2 + (uchar(jpeg[sof + 2]) << 8 | uchar(jpeg[sof + 3])));
    // The second frame header goes between the picture data and the end marker, which is taken off
    // and put back, so the decoder meets it only after the data of the last row.
    const QByteArray twoFrames = jpeg.left(jpeg.size() - 2) + frame + QByteArray("\xff\xd9", 2);
    const DecodedPicture p = ReadPicture(WriteFile("zwei.jpg", twoFrames));
    EXPECT_EQ(p.fullSize, QSize(40, 20));
    EXPECT_TRUE(p.warning.contains(QStringLiteral("beschädigt"))) << p.warning.toStdString();
}

// Warnings about what lies beside the picture leave it whole: it loads without a word, as
// ImageMagick shows it, and is printed.
TEST_F(PictureReadersTest, WarningsThatLoseNoPictureDataLeaveItWhole)
{
    QByteArray rows;
    for (int y = 0; y < 6; ++y) {
        rows += '\0'; // filter
        // Each pixel gets its own colour from x and y, so data shifted by a byte or a row would
        // show in the comparison. The sum begins with a QByteArray because two chars joined by +
        // would be added as numbers.
        for (int x = 0; x < 8; ++x)
            rows += QByteArray(1, char(x * 30)) + char(y * 40) + char(200);
    }
    const QByteArray idat = qCompress(rows).mid(4);
    const QByteArray head = PngHeader(8, 6);
    const QByteArray end = PngChunk("IEND", {});
    const QByteArray png = head + PngChunk("IDAT", idat) + end;
    // A PNG chunk ends with its CRC, so changing the last byte spoils the check sum and leaves the
    // text itself intact.
    QByteArray badText = PngChunk("tEXt", QByteArray("Comment\0kaputt", 14));
    badText[badText.size() - 1] = char(badText[badText.size() - 1] ^ 0x55); // wrong CRC
    // A colour profile of ten bytes: no profile at all.
    const QByteArray profile = QByteArray("Foto\0\0", 6) + qCompress(QByteArray(10, 'x')).mid(4);

    const QByteArray jpeg = JpegBytes(Quarters(32, 16));
    const qsizetype app0 = jpeg.indexOf("\xff\xe0");
    ASSERT_GT(app0, 0);
    // The end of the segment is worked out from its length field: a length of 16 puts it 18 bytes
    // behind the marker's start. The stray bytes must land between two segments; inside one they
    // would be taken for its contents.
    const qsizetype afterApp0 = app0 + 2 + (uchar(jpeg[app0 + 2]) << 8 | uchar(jpeg[app0 + 3]));
    const QByteArray extraneous
        = jpeg.left(afterApp0) + QByteArray(5, '\x20') + jpeg.mid(afterApp0);

    // Each oddity is paired with the same picture without it: a text chunk with a wrong check sum,
    // an unusable colour profile, zeros behind the end of the zlib stream, and filler between two
    // JPEG segments.
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray plain;
    } cases[] = {
        { "text.png", head + badText + PngChunk("IDAT", idat) + end, png },
        { "profil.png", head + PngChunk("iCCP", profile) + PngChunk("IDAT", idat) + end, png },
        { "aufgefuellt.png", head + PngChunk("IDAT", idat + QByteArray(16, '\0')) + end, png },
        { "zwischenraum.jpg", extraneous, jpeg },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture p = ReadPicture(WriteFile(c.name, c.bytes));
        const DecodedPicture plain
            = ReadPicture(WriteFile(QStringLiteral("ganz") + c.name, c.plain));
        EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
        // The images must be equal pixel for pixel, so a profile or chunk that is dropped must not
        // shift a colour either.
        EXPECT_EQ(p.image, plain.image);
    }
}

TEST_F(PictureReadersTest, RefusesBrokenAndHostileFilesQuicklyAndSaysWhy)
{
    const QByteArray jpeg = JpegBytes(PhotoLike(64, 48, 5));
    const QImage picture = Quarters(30, 20);
    // The two giant sizes would need 30 GB and 10.8 GB at 24 bits per pixel, so they have to be
    // refused by the stated size before memory is asked for.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        { "leer.jpg", QByteArray(), "ist leer" },
        { "riesig.png",
            PngHeader(100000, 100000) + PngChunk("IDAT", QByteArray(10, '\0'))
                + PngChunk("IEND", {}),
            "100000 x 100000 Pixeln zu groß" },
        { "riesig.jpg", WithJpegSize(jpeg, 60000, 60000), "60000 x 60000 Pixeln zu groß" },
        // A 2 GB chunk in a file of 46 bytes; libpng takes seconds over it.
        { "chunk.png", PngHeader(10, 10) + QByteArray("\x7f\xff\xff\xf0tEXt\0\0\0\0\0", 13),
            "Dateiende" },
        { "kein-bild.jpg", QByteArray("Hallo Welt, das ist Text."), "beschädigt" },
        { "tga-named.ico", TgaBytes(picture), "beschädigt" },
        { "text.xyz", QByteArray("kein Bild"), "unbekannt" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.bytes);
        QElapsedTimer timer;
        timer.start();
        const QString message = ErrorOf(path);
        // The right message is not enough: a refusal that comes only after a long decode or a huge
        // allocation would still hold up the user.
        EXPECT_LT(timer.elapsed(), 1500);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message.toStdString();
    }
}

TEST_F(PictureReadersTest, OpensOnlyRegularFiles)
{
    // Opening a FIFO for reading waits until someone opens it for writing, and /dev/zero never
    // ends. Both must be turned away by their file type, for a read would hang or run without end.
    const QString fifo = PathOf("x.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.jpg"));
    for (const QString& path : { fifo, QStringLiteral("/dev/zero") }) {
        SCOPED_TRACE(path.toStdString());
        const QString message = ErrorOf(path);
        EXPECT_TRUE(message.contains(QStringLiteral("keine gewöhnliche Datei")));
        EXPECT_TRUE(message.contains(path));
    }
    // A folder and a missing file have reasons of their own, which tell a user more than the
    // general refusal does.
    EXPECT_TRUE(ErrorOf(PathOf("ordner.jpg")).contains(QStringLiteral("ein Ordner")));
    EXPECT_TRUE(ErrorOf(PathOf("fehlt.jpg")).contains(QStringLiteral("nicht gefunden")));
}

namespace
{

// Root reads every file regardless of its mode; without these two capabilities (dropped for the
// calling thread only) it meets the permission check like any user.
bool DropFileCapabilitiesOfThisThread()
{
    // A pid of 0 means the calling thread. Version 3 of the interface spreads the capabilities
    // over two 32-bit halves, hence the array of two.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The present set is read first and only two bits are cleared, so the thread's other
    // capabilities stay. Both have numbers below 32 and so lie in the first half.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TEST_F(PictureReadersTest, UnreadableFileIsNamedWithTheReason)
{
    const QString path = WriteFile("gesperrt.jpg", JpegBytes(Quarters(30, 20)));
    // Mode 0 denies reading to the owner as well, so an ordinary user running the tests is refused
    // without further steps.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    QString message;
    // Starts as true because a user other than root has nothing to drop.
    bool dropped = true;
    // Linux keeps capabilities per thread. The reduced set ends with this thread, and the tests
    // that follow in the process keep theirs.
    std::thread reader([&] {
        if (::geteuid() == 0)
            dropped = DropFileCapabilitiesOfThisThread();
        if (dropped)
            message = ErrorOf(path);
    });
    // The thread writes message and dropped through references, so both may be read only after the
    // join.
    reader.join();
    // Skipping has to happen here and not in the thread: GTEST_SKIP returns from the function it
    // stands in, which must be the test itself.
    if (!dropped)
        GTEST_SKIP() << "cannot drop the file capabilities of root";
    EXPECT_TRUE(message.contains(QStringLiteral("keine Leseberechtigung")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(path));
}

namespace
{
// Puts both endings of a read, picture or exception, into one shape, so that a table can state the
// expected result for either.
struct Outcome {
    PictureFault fault = PictureFault::None; // of the error, or of the warning when it loaded
    bool loaded = false;
    QString message; // the error's message or the warning
};

// When ReadPicture throws, loaded keeps its initial false and the fault comes from the exception.
Outcome ReadOutcome(const QString& path)
{
    Outcome o;
    try {
        const DecodedPicture p = ReadPicture(path);
        o.loaded = true;
        o.fault = p.warningFault;
        o.message = p.warning;
    } catch (const PictureError& e) {
        o.fault = e.Fault();
        o.message = e.Message();
    }
    return o;
}
} // namespace

TEST_F(PictureReadersTest, ReasonsAreGermanWithoutTheDecodersEnglish)
{
    const QByteArray jpeg = JpegBytes(PhotoLike(300, 200, 3));
    QByteArray garbled = jpeg;
    std::mt19937 rng(5);
    // No 0xff is written, so no marker arises and the file keeps its length. The expected fault is
    // thus damaged data and not an early end.
    for (qsizetype i = jpeg.size() / 2; i < jpeg.size() / 2 + 300; ++i)
        garbled[i] = char(rng() % 0xff);
    const QByteArray png = EncodePicture(PhotoLike(300, 200, 3), QStringLiteral("png"));
    // A JPEG of 12 bits per sample, valid but beyond the 8 bits libjpeg decodes here.
    QByteArray twelveBits = jpeg;
    // The sample precision stands behind the marker (two bytes) and the length (two bytes), hence
    // the offset of 4.
    twelveBits[twelveBits.indexOf("\xff\xc0") + 4] = 12;
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.png"));
    // The two links point at each other, so following either never reaches a file. The targets are
    // bare names, which resolve within the links' own folder.
    ASSERT_EQ(::symlink("schleife-b.jpg", QFile::encodeName(PathOf("schleife-a.jpg"))), 0);
    ASSERT_EQ(::symlink("schleife-a.jpg", QFile::encodeName(PathOf("schleife-b.jpg"))), 0);
    struct Row {
        const char* name;
        QByteArray bytes; // not written when empty
        bool loaded;
        PictureFault fault;
        const char* reason;
        const char* detail; // the program's own detail in brackets; empty: none expected
    };
    // The table also fixes a difference between formats: a JPEG cut in half still loads with a
    // warning, a PNG cut in half is refused. In text.png a genuine signature is followed by text,
    // whose first four letters read as a chunk length of 0x48616c6c, far beyond the end of the
    // file.
    const Row rows[] = {
        { "cut.jpg", jpeg.left(jpeg.size() / 2), true, PictureFault::Truncated,
            "Datei endet vorzeitig", "" },
        { "garbled.jpg", garbled, true, PictureFault::DataDamaged, "Bilddaten beschädigt", "" },
        { "nur-marken.jpg", QByteArray("\xff\xd8\xff\xd9", 4), false, PictureFault::NoPicture,
            "kein Bild in der Datei", "" },
        { "text.jpg", QByteArray("Hallo Welt"), false, PictureFault::NoPicture,
            "kein Bild in der Datei", "" },
        { "text.png", QByteArray("\x89PNG\r\n\x1a\nHallo Welt"), false, PictureFault::Truncated,
            "Datei endet vorzeitig", "" },
        { "cut.png", png.left(png.size() / 2), false, PictureFault::Truncated,
            "Datei endet vorzeitig", "" },
        { "scans.jpg", WithRepeatedScans(JpegBytes(PhotoLike(300, 200, 2), 90, true), 1500), true,
            PictureFault::TooManyScans, "ungewöhnlich viele Bilddurchläufe", "nur 64 gelesen" },
        { "zwoelf-bit.jpg", twelveBits, false, PictureFault::Unsupported, "wird nicht unterstützt",
            "(JPEG mit mehr als 8 Bit je Farbwert)" },
        { "ordner.png", {}, false, PictureFault::Folder, "ein Ordner", "" },
        { "schleife-a.jpg", {}, false, PictureFault::LinkLoop, "zeigen im Kreis", "" },
        { "fehlt.jpg", {}, false, PictureFault::NotFound, "nicht gefunden", "" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Rows without bytes stand for the folder and the links made above and for the missing
        // file; writing a file there would destroy the case.
        const QString path = r.bytes.isEmpty() ? PathOf(r.name) : WriteFile(r.name, r.bytes);
        const Outcome o = ReadOutcome(path);
        EXPECT_EQ(o.loaded, r.loaded) << o.message.toStdString();
        EXPECT_EQ(o.fault, r.fault) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(r.reason))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(r.detail))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(path)) << o.message.toStdString();
        // libjpeg's and libpng's words ("Premature end of JPEG file", "Not a JPEG file: starts
        // with 0x48 0x61", "Corrupt JPEG data: ...") tell a user nothing the reason does not.
        for (const char* english :
            { "JPEG:", "PNG:", "Premature", "Corrupt", "Not a", "starts with", "Warnungen des" })
            EXPECT_FALSE(o.message.contains(QLatin1String(english))) << o.message.toStdString();
    }
}

// A GIF whose picture starts with an LZW code size no encoder writes (at most 11) is refused
// with the reason; Qt would decode it into noise without a word.
TEST_F(PictureReadersTest, GifWithAnImpossibleCodeSizeIsRefused)
{
    // 4 x 2, red and blue columns; codes of 3 bits, the table cleared every two pixels.
    const auto gif = [](int codeSize) {
        // The comment chunk's literal is split after \x03 because a, b and c are hex digits and
        // would be read as part of the escape.
        QByteArray g = QByteArray("GIF89a\x04\0\x02\0\x80\0\0", 13)
            + QByteArray("\xff\0\0\0\0\xff", 6) // red, blue
            + QByteArray("\x21\xfe\x03"
                         "abc\0",
                7) // a comment
            + QByteArray("\x2c\0\0\0\0\x04\0\x02\0\0", 10) + char(codeSize);
        quint32 bits = 0;
        int filled = 0;
        QByteArray data;
        // Packs codes from the lowest bit up and hands out full bytes. The first three codes 4, 0,
        // 1 give 4 + (1 << 6) = 0x44 after nine bits, and one bit stays for the next byte.
        const auto put = [&](int code) {
            bits |= quint32(code) << filled;
            for (filled += 3; filled >= 8; filled -= 8, bits >>= 8)
                data += char(bits & 0xff);
        };
        // Clearing after two pixels keeps the decoder's table from growing to where codes need
        // four bits. Four rounds give the eight pixels of 4 x 2.
        for (int i = 0; i < 8; i += 2) {
            put(4); // clear
            put(0);
            put(1);
        }
        put(5); // end
        // Twelve codes and the end code make 39 bits: four full bytes and seven bits left, which
        // need a byte of their own.
        if (filled > 0)
            data += char(bits & 0xff);
        // The data forms one block headed by its length, here 5; a length of zero ends the blocks
        // and the semicolon ends the file.
        return g + char(data.size()) + data + '\0' + ';';
    };
    // The same builder with code size 2 must load first. The two files differ in that one byte, so
    // the refusal below can only come from the code size.
    const DecodedPicture good = ReadPicture(WriteFile("gut.gif", gif(2)));
    ASSERT_EQ(good.image.size(), QSize(4, 2));
    EXPECT_EQ(good.image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(good.image.pixel(1, 1), qRgb(0, 0, 255));
    const QString message = ErrorOf(WriteFile("zwoelf.gif", gif(12)));
    EXPECT_TRUE(message.contains(QStringLiteral("LZW-Codegröße 12"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("zwoelf.gif"))) << message.toStdString();
}

// Stopping after an elapsed time would end at another scan on a busy machine and give another
// picture; a limit that counts scans gives the same one.
TEST_F(PictureReadersTest, ScanCutIsTheSameOnEveryRead)
{
    const QString path = WriteFile(
        "scans.jpg", WithRepeatedScans(JpegBytes(PhotoLike(300, 200, 2), 90, true), 1500));
    const DecodedPicture first = ReadPicture(path);
    for (int k = 0; k < 3; ++k) {
        const DecodedPicture again = ReadPicture(path);
        EXPECT_EQ(again.image, first.image);
        EXPECT_EQ(again.warning, first.warning);
    }
}

TEST_F(PictureReadersTest, PngOfEveryDepthComesOutOnWhite)
{
    // Quarters with the white one transparent: red, green, blue, transparent.
    QImage rgba(40, 20, QImage::Format_RGBA64);
    // A new QImage holds undefined pixels. Filling it makes the fourth quarter transparent, since
    // the loop below leaves it out.
    rgba.fill(Qt::transparent);
    const QImage q = Quarters(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 20 || y < 10)
                rgba.setPixelColor(x, y, q.pixelColor(x, y));
    // The three colour images carry transparency in different ways: 16 and 8 bits per channel and
    // in the palette. The grey one comes from the opaque quarters, so its white is stored and not
    // a background showing through.
    const struct {
        const char* name;
        QImage image;
    } rows[] = {
        { "16 bit RGBA", rgba },
        { "8 bit RGBA", rgba.convertToFormat(QImage::Format_ARGB32) },
        { "palette with transparency",
            rgba.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Indexed8) },
        { "16 bit grey", q.convertToFormat(QImage::Format_Grayscale16) },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && r.image.save(&buffer, "png"));
        const QString path = WriteFile(QStringLiteral("bild.png"), bytes);
        for (QSize minSize : { QSize(), QSize(10, 5) }) {
            const DecodedPicture p = ReadPicture(path, minSize);
            EXPECT_EQ(p.fullSize, QSize(40, 20));
            EXPECT_EQ(p.image.format(), QImage::Format_BGR888);
            // An invalid minimum size asks for the full 40 columns; with 10 x 5 the reader may
            // reduce, but not below 10.
            EXPECT_GE(p.image.width(), minSize.isValid() ? 10 : 40);
            EXPECT_TRUE(p.warning.isEmpty()) << p.warning.toStdString();
            const bool grey = r.image.format() == QImage::Format_Grayscale16;
            EXPECT_TRUE(Near(ColorAt(p.image, 0.25, 0.25), grey ? QColor(76, 76, 76) : Qt::red))
                << ColorAt(p.image, 0.25, 0.25).name().toStdString();
            // In the images with transparency this point is see-through, so it is white only if
            // the picture was laid on a white ground.
            EXPECT_TRUE(Near(ColorAt(p.image, 0.8, 0.8), Qt::white));
            EXPECT_TRUE(
                Near(ColorAt(p.image, 0.25, 0.8), grey ? QColor(29, 29, 29) : Qt::blue, 45));
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which reserves so much address space for itself that a limit on
// it cannot work.
TEST_F(PictureReadersTest, RunningOutOfMemoryIsSaidAsSuchNotAsDamage)
{
    const int side = 6000; // 108 MB as a 24-bit bitmap
    QByteArray rows;
    for (int y = 0; y < side; ++y)
        rows += '\0' + QByteArray(3 * side, '\x40');
    const QString png = WriteFile("gross.png",
        PngHeader(side, side) + PngChunk("IDAT", qCompress(rows, 1).mid(4)) + PngChunk("IEND", {}));
    rows.clear();
    // The header states 12000 x 8000 pixels, 288 MB at 24 bits, while the file itself stays small.
    const QString jpeg
        = WriteFile("gross.jpg", WithJpegSize(JpegBytes(PhotoLike(64, 48, 5)), 12000, 8000));
    for (const QString& path : { png, jpeg }) {
        SCOPED_TRACE(path.toStdString());
        // The limit is set in a child because it covers a whole process, and a lowered hard limit
        // cannot be raised again without privilege.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only 48 MB more address space than the child has now.
            long pages = 0;
            // The first number in statm is the process's total size in pages, which is the
            // quantity RLIMIT_AS restricts.
            if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            // With 50000 pages of 4096 bytes the limit is 204800000 + 50331648 bytes. The
            // remaining 48 MB cannot hold the 108 MB bitmap, but leave room for the exception and
            // its message.
            const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (48u << 20);
            const rlimit lim { limit, limit };
            ::setrlimit(RLIMIT_AS, &lim);
            // 3 stays in place when an exception of another type is swallowed below. The child
            // leaves through _exit, so it runs neither the remaining tests nor the fixture's
            // cleanup a second time.
            int code = 3;
            try {
                ReadPicture(path);
                code = 2;
            } catch (const PictureError& e) {
                code = e.Fault() == PictureFault::OutOfMemory
                        && e.Message().contains(QStringLiteral("Zu wenig Arbeitsspeicher"))
                    ? 0
                    : 1;
            } catch (...) {
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal, for instance by using a null pointer after a failed
        // allocation, has no exit code and fails here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another reason, 2: it loaded, 3: other error";
    }
}
#endif
