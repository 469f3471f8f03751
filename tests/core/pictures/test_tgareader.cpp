// Our own Targa reader: every kind it reads gives the same pixels as MagickCore, which read all
// Targa files before; damaged and cut-off files, header bombs, and the kinds it leaves to
// MagickCore.
#include "core/pictures/picturereaders.h"
#include "core/pictures/tgareader.h"
#include "support/magickcompare.h"
#include "support/tempdir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// What a test Targa file holds; the pixels are made up from a fixed seed, with runs of equal
// pixels in every other row so that run-length files hold both kinds of packet.
struct TgaKind {
    int imageType = 2; // 1 mapped, 2 true colour, 3 grey; +8 run-length
    int pixelBits = 24;
    int descriptor = 0x20; // top row first
    int mapEntryBits = 0; // with a colour map: its entry size
    int mapFirst = 0;
    int mapLength = 0;
    int idLength = 0;
    bool runsCrossRows = false; // run-length packets run on past the end of a row
};

void Le16(QByteArray& b, int value)
{
    b.append(char(value & 0xff));
    b.append(char((value >> 8) & 0xff));
}

// Packets of at most 128 pixels: repeats for equal neighbours, literals otherwise.
QByteArray RunLength(const QByteArray& pixels, int pixelBytes)
{
    const int count = int(pixels.size()) / pixelBytes;
    const auto at = [&](int i) { return pixels.mid(qsizetype(i) * pixelBytes, pixelBytes); };
    QByteArray out;
    for (int i = 0; i < count;) {
        int n = 1;
        while (i + n < count && n < 128 && at(i + n) == at(i))
            ++n;
        if (n > 1) {
            out.append(char(0x80 | (n - 1)));
            out.append(at(i));
        } else {
            while (i + n < count && n < 128 && at(i + n) != at(i + n - 1))
                ++n;
            out.append(char(n - 1));
            out.append(pixels.mid(qsizetype(i) * pixelBytes, qsizetype(n) * pixelBytes));
        }
        i += n;
    }
    return out;
}

QByteArray TgaFile(const TgaKind& k, int width = 13, int height = 7)
{
    std::mt19937 random(1234);
    const auto byte = [&] { return char(random() & 0xff); };
    QByteArray b;
    b.append(char(k.idLength));
    b.append(char(k.mapEntryBits ? 1 : 0));
    b.append(char(k.imageType));
    Le16(b, k.mapFirst);
    Le16(b, k.mapLength);
    b.append(char(k.mapEntryBits));
    b.append(QByteArray(4, '\0')); // origin
    Le16(b, width);
    Le16(b, height);
    b.append(char(k.pixelBits));
    b.append(char(k.descriptor));
    for (int i = 0; i < k.idLength; ++i)
        b.append('i');
    for (int i = 0; i < k.mapLength * ((k.mapEntryBits + 7) / 8); ++i)
        b.append(byte());

    const int pixelBytes = (k.pixelBits + 7) / 8;
    const int indices = k.mapFirst + k.mapLength;
    std::vector<QByteArray> rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        QByteArray pixel;
        for (int x = 0; x < width; ++x) {
            if (y % 2 == 1 || x % 4 == 0) {
                pixel.clear();
                for (int i = 0; i < pixelBytes; ++i)
                    pixel.append(byte());
                if (k.mapEntryBits)
                    pixel[0] = char(uchar(pixel[0]) % indices);
            }
            row.append(pixel);
        }
        rows.push_back(row);
    }
    if (!(k.imageType & 8)) {
        for (const QByteArray& row : rows)
            b.append(row);
    } else if (k.runsCrossRows) {
        QByteArray all;
        for (const QByteArray& row : rows)
            all.append(row);
        b.append(RunLength(all, pixelBytes));
    } else {
        for (const QByteArray& row : rows)
            b.append(RunLength(row, pixelBytes));
    }
    return b;
}

// The picture as non-premultiplied 0xAARRGGBB, to compare readers that return different formats.
QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

class TgaReaderTest : public TempDirTest
{
protected:
    ReaderOutcome Ours(const QByteArray& bytes)
    {
        const std::optional<ReaderOutcome> r = ReadTga(bytes);
        if (!r) {
            ADD_FAILURE() << "left to MagickCore";
            return {};
        }
        return *r;
    }

    ReaderOutcome Magick(const QByteArray& bytes)
    {
        return ReadFileWithMagick(WriteFile(QStringLiteral("magick.tga"), bytes), "TGA");
    }
};

TEST_F(TgaReaderTest, EveryKindGivesMagickCoresPixels)
{
    const struct {
        const char* name;
        TgaKind kind;
        bool alpha; // our picture keeps an alpha channel
    } cases[] = {
        { "24 bit from the top", { 2, 24, 0x20 }, false },
        { "24 bit from the bottom", { 2, 24, 0x00 }, false },
        { "24 bit from the right", { 2, 24, 0x30 }, false },
        { "24 bit from the bottom right", { 2, 24, 0x10 }, false },
        { "24 bit with an id field", { 2, 24, 0x20, 0, 0, 0, 9 }, false },
        { "24 bit runs", { 10, 24, 0x20 }, false },
        { "24 bit runs from the bottom right", { 10, 24, 0x10 }, false },
        { "24 bit runs across rows", { 10, 24, 0x00, 0, 0, 0, 0, true }, false },
        { "32 bit with alpha", { 2, 32, 0x28 }, true },
        { "32 bit with alpha from the bottom", { 2, 32, 0x08 }, true },
        { "32 bit runs from the right", { 10, 32, 0x38 }, true },
        { "32 bit runs across rows", { 10, 32, 0x28, 0, 0, 0, 0, true }, true },
        { "32 bit without alpha bits in the descriptor", { 2, 32, 0x20 }, true },
        { "16 bit, top bit not alpha", { 2, 16, 0x20 }, false },
        { "16 bit with an alpha bit", { 2, 16, 0x21 }, true },
        { "15 bit runs", { 10, 15, 0x00 }, false },
        { "16 bit runs across rows", { 10, 16, 0x20, 0, 0, 0, 0, true }, false },
        { "grey", { 3, 8, 0x20 }, false },
        { "grey runs from the bottom", { 11, 8, 0x00 }, false },
        { "mapped, 24-bit entries", { 1, 8, 0x20, 24, 0, 200 }, false },
        { "mapped, 16-bit entries", { 1, 8, 0x00, 16, 0, 256 }, false },
        { "mapped, 15-bit entries", { 1, 8, 0x20, 15, 0, 17 }, false },
        { "mapped, 32-bit entries", { 1, 8, 0x20, 32, 0, 40 }, true },
        { "mapped from entry 5", { 1, 8, 0x20, 24, 5, 30 }, false },
        { "mapped runs", { 9, 8, 0x00, 24, 0, 64 }, false },
        { "mapped runs across rows", { 9, 8, 0x30, 32, 0, 64, 3, true }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = TgaFile(c.kind);
        const ReaderOutcome ours = Ours(file);
        const ReaderOutcome theirs = Magick(file);
        ASSERT_EQ(ours.status, ReaderOutcome::Status::Ok) << ours.reason.toStdString();
        ASSERT_EQ(theirs.status, ReaderOutcome::Status::Ok) << theirs.reason.toStdString();
        EXPECT_TRUE(ours.reason.isEmpty()) << ours.reason.toStdString();
        EXPECT_EQ(ours.fullSize, QSize(13, 7));
        EXPECT_EQ(ours.image.hasAlphaChannel(), c.alpha);
        if (!c.alpha) {
            EXPECT_EQ(ours.image.format(), QImage::Format_BGR888);
        }
        EXPECT_EQ(FirstPixelDifference(ours.image, theirs.image), "");
    }
}

// MagickCore shows a 32-bit picture whose alpha is zero everywhere as fully transparent, so it
// would print as a white page; writers leave zero there when the picture has no alpha at all.
TEST_F(TgaReaderTest, AlphaThatIsZeroEverywhereMeansOpaque)
{
    const struct {
        const char* name;
        int imageType, pixelBits, descriptor;
        QByteArray pixels; // two pixels, blue first
        QRgb first, second;
    } cases[] = {
        { "32 bit", 2, 32, 0x28, QByteArray("\x0a\x14\x1e\x00\x28\x32\x3c\x00", 8),
            qRgb(30, 20, 10), qRgb(60, 50, 40) },
        { "32 bit runs", 10, 32, 0x28, QByteArray("\x81\x0a\x14\x1e\x00", 5), qRgb(30, 20, 10),
            qRgb(30, 20, 10) },
        { "16 bit with an alpha bit", 2, 16, 0x21, QByteArray("\x1f\x00\xe0\x03", 4),
            qRgb(0, 0, 255), qRgb(0, 255, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file(18, '\0');
        file[2] = char(c.imageType);
        file[12] = 2;
        file[14] = 1;
        file[16] = char(c.pixelBits);
        file[17] = char(c.descriptor);
        file.append(c.pixels);
        const ReaderOutcome ours = Ours(file);
        ASSERT_EQ(ours.status, ReaderOutcome::Status::Ok);
        EXPECT_FALSE(ours.image.hasAlphaChannel());
        EXPECT_EQ(ours.image.pixel(0, 0), c.first);
        EXPECT_EQ(ours.image.pixel(1, 0), c.second);
        const ReaderOutcome theirs = Magick(file);
        ASSERT_EQ(theirs.status, ReaderOutcome::Status::Ok);
        EXPECT_EQ(qAlpha(Argb(theirs.image).pixel(0, 0)), 0); // as it was before

        // Cut off after its first row: the alpha is judged by the row read, the missing row
        // is white.
        file[14] = 2;
        const ReaderOutcome cut = Ours(file);
        ASSERT_EQ(cut.status, ReaderOutcome::Status::Ok);
        EXPECT_FALSE(cut.reason.isEmpty());
        EXPECT_FALSE(cut.image.hasAlphaChannel());
        EXPECT_EQ(cut.image.pixel(0, 0), c.first);
        EXPECT_EQ(cut.image.pixel(1, 1), qRgb(255, 255, 255));
    }
}

TEST_F(TgaReaderTest, CutOffFilesLoadTheRowsTheyHold)
{
    const QByteArray plain = TgaFile({ 2, 24, 0x00 }); // rows from the bottom
    const QByteArray runs = TgaFile({ 10, 32, 0x08, 0, 0, 0, 0, true });
    const QByteArray mapped = TgaFile({ 1, 8, 0x00, 24, 0, 256 });
    const int row24 = 13 * 3, map = 256 * 3;
    const struct {
        const char* name;
        QByteArray whole;
        qsizetype kept; // bytes
        int rowsRead; // 0: nothing readable, -1: some
    } cases[] = {
        { "plain, inside the fourth row", plain, 18 + 3 * row24 + 5, 3 },
        { "plain, without its last byte", plain, plain.size() - 1, 6 },
        { "runs, in the middle", runs, 18 + (runs.size() - 18) / 2, -1 },
        { "mapped, inside the second row", mapped, 18 + map + 13 + 4, 1 },
        { "mapped, inside the first row", mapped, 18 + map + 12, 0 },
        { "mapped, inside the colour map", mapped, 18 + 500, 0 },
        { "header only", plain, 18, 0 },
        { "half a header", plain, 9, 0 },
        { "empty", plain, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderOutcome r = Ours(c.whole.left(c.kept));
        if (c.rowsRead == 0) {
            EXPECT_EQ(r.status, ReaderOutcome::Status::Failed);
            EXPECT_TRUE(r.reason.startsWith(QLatin1String("TGA: "))) << r.reason.toStdString();
            continue;
        }
        ASSERT_EQ(r.status, ReaderOutcome::Status::Ok);
        EXPECT_EQ(r.image.size(), QSize(13, 7));
        EXPECT_TRUE(r.reason.contains(QLatin1String("Zeilen fehlen"))) << r.reason.toStdString();
        if (c.rowsRead < 0)
            continue;
        EXPECT_TRUE(r.reason.startsWith(QStringLiteral("TGA: %1 von 7").arg(7 - c.rowsRead)))
            << r.reason.toStdString();
        // The rows read are those of the whole file, the rest is white like the paper, the same
        // on every read.
        const QImage whole = Argb(Ours(c.whole).image), cut = Argb(r.image);
        QImage white(13, 1, QImage::Format_ARGB32);
        white.fill(Qt::white);
        for (int y = 0; y < 7; ++y)
            EXPECT_EQ(cut.copy(0, y, 13, 1), y >= 7 - c.rowsRead ? whole.copy(0, y, 13, 1) : white)
                << y;
        EXPECT_EQ(Argb(Ours(c.whole.left(c.kept)).image), cut);
    }
}

TEST_F(TgaReaderTest, IndicesPastTheColorMapLoadWithAWarning)
{
    TgaKind kind { 1, 8, 0x20, 24, 2, 3 };
    QByteArray file = TgaFile(kind);
    file[18 + 9] = char(200); // the first pixel's index; the map ends at 5
    const ReaderOutcome ours = Ours(file);
    ASSERT_EQ(ours.status, ReaderOutcome::Status::Ok);
    EXPECT_TRUE(ours.reason.contains(QLatin1String("Farbtabelle"))) << ours.reason.toStdString();
    EXPECT_EQ(FirstPixelDifference(ours.image, Magick(file).image), "");
}

TEST_F(TgaReaderTest, ClaimedSizesAreCheckedBeforeMemoryIsTaken)
{
    QByteArray huge = TgaFile({ 10, 32, 0x28 });
    huge[12] = huge[13] = huge[14] = huge[15] = char(0xff);
    QElapsedTimer timer;
    timer.start();
    const ReaderOutcome r = Ours(huge);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(r.status, ReaderOutcome::Status::TooLarge);
    EXPECT_EQ(r.fullSize, QSize(65535, 65535));

    // Within the limit, but the file cannot hold a single row of it.
    QByteArray wide = TgaFile({ 2, 24, 0x20 });
    wide[12] = wide[13] = char(0xff);
    EXPECT_EQ(Ours(wide).status, ReaderOutcome::Status::Failed);

    QByteArray empty = TgaFile({ 2, 24, 0x20 });
    empty[14] = empty[15] = 0;
    const ReaderOutcome none = Ours(empty);
    EXPECT_EQ(none.status, ReaderOutcome::Status::Failed);
    EXPECT_TRUE(none.reason.contains(QStringLiteral("Bildgröße")));

    // A depth Targa does not have is refused, not left to MagickCore to read as something else.
    QByteArray sevenBits = TgaFile({ 3, 8, 0x20 });
    sevenBits[16] = 7;
    const ReaderOutcome seven = Ours(sevenBits);
    EXPECT_EQ(seven.status, ReaderOutcome::Status::Failed);
    EXPECT_TRUE(seven.reason.contains(QStringLiteral("7 Bit je Bildpunkt")))
        << seven.reason.toStdString();
}

TEST_F(TgaReaderTest, OtherKindsAreLeftToMagickCore)
{
    const struct {
        const char* name;
        TgaKind kind;
    } cases[] = {
        { "rows interleaved", { 2, 24, 0x40 } },
        { "16-bit indices", { 1, 16, 0x20, 24, 0, 4 } },
        { "grey with a colour map", { 3, 8, 0x20, 24, 0, 4 } },
        { "8-bit colour map entries", { 1, 8, 0x20, 8, 0, 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = TgaFile(c.kind);
        EXPECT_FALSE(ReadTga(file).has_value());
    }
    // MagickCore still reads the interleaved one.
    const DecodedPicture p
        = ReadPicture(WriteFile(QStringLiteral("zeilensprung.tga"), TgaFile(cases[0].kind)));
    EXPECT_EQ(p.fullSize, QSize(13, 7));
}

} // namespace
