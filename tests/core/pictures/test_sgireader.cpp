// Our own SGI reader: the same pixels as MagickCore for the kinds it reads, damaged and cut-off
// files, files that claim huge pictures, and the kinds it leaves to MagickCore.
#include "core/pictures/picturereaders.h"
#include "core/pictures/sgireader.h"
#include "support/magickcompare.h"
#include "support/tempdir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <vector>

namespace
{

struct SgiSpec {
    const char* name;
    int width, height, channels;
    int bytesPerChannel = 1;
    bool runLength = false;
    int dimension = 3;
};

// A pattern with long plain stretches (repeat runs, split at 127), noise (literal runs) and, in
// 16 bits, values on both sides of each rounding step to 8 bits.
quint16 ValueAt(const SgiSpec& s, int c, int y, int x)
{
    const quint32 noise
        = (quint32(x) * 7919u + quint32(y) * 104729u + quint32(c) * 1299709u) * 2654435761u;
    if (x < s.width / 3)
        return quint16(s.bytesPerChannel == 1 ? (40 * c + 17 * y) & 0xff : 257 * (c + y) + 128);
    if (x < 2 * s.width / 3)
        return quint16(s.bytesPerChannel == 1 ? noise >> 24 : noise >> 16);
    if (s.bytesPerChannel == 2 && x % 4 == 0)
        return x % 8 ? 65535 : 0;
    return quint16(s.bytesPerChannel == 1 ? (x * 3 + c) & 0xff : 257 * ((x + c) & 0xff) + 129);
}

void PutBe(QByteArray& b, qsizetype at, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((value >> (8 * (bytes - 1 - i))) & 0xff);
}

void AppendBe(QByteArray& b, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((value >> (8 * i)) & 0xff));
}

// Runs of one channel row: three or more equal values make a repeat run, the rest literal runs;
// a zero count ends the row.
QByteArray Runs(const std::vector<quint16>& row, int bytes)
{
    QByteArray out;
    const int n = int(row.size());
    int x = 0;
    while (x < n) {
        int same = 1;
        while (x + same < n && same < 127 && row[x + same] == row[x])
            ++same;
        if (same >= 3) {
            AppendBe(out, quint32(same), bytes);
            AppendBe(out, row[x], bytes);
            x += same;
            continue;
        }
        int literal = 0;
        while (x + literal < n && literal < 127
            && !(x + literal + 2 < n && row[x + literal] == row[x + literal + 1]
                && row[x + literal] == row[x + literal + 2]))
            ++literal;
        AppendBe(out, quint32(0x80 | literal), bytes);
        for (int i = 0; i < literal; ++i)
            AppendBe(out, row[x + i], bytes);
        x += literal;
    }
    AppendBe(out, 0, bytes);
    return out;
}

QByteArray SgiHeader(const SgiSpec& s)
{
    QByteArray b;
    AppendBe(b, 474, 2);
    b.append(char(s.runLength ? 1 : 0));
    b.append(char(s.bytesPerChannel));
    AppendBe(b, quint32(s.dimension), 2);
    AppendBe(b, quint32(s.width), 2);
    AppendBe(b, quint32(s.height), 2);
    AppendBe(b, quint32(s.channels), 2);
    AppendBe(b, 0, 4); // least value
    AppendBe(b, s.bytesPerChannel == 1 ? 255 : 65535, 4); // greatest value
    b.append(QByteArray(512 - b.size(), '\0')); // name, colour map 0 (normal), filler
    return b;
}

QByteArray SgiFile(const SgiSpec& s)
{
    QByteArray b = SgiHeader(s);
    const qsizetype tables = b.size();
    if (s.runLength)
        b.append(QByteArray(8 * s.height * s.channels, '\0'));
    for (int c = 0; c < s.channels; ++c)
        for (int y = s.height - 1; y >= 0; --y) { // bottom row first
            std::vector<quint16> row(size_t(s.width));
            for (int x = 0; x < s.width; ++x)
                row[size_t(x)] = ValueAt(s, c, y, x);
            if (!s.runLength) {
                for (quint16 v : row)
                    AppendBe(b, v, s.bytesPerChannel);
                continue;
            }
            const QByteArray runs = Runs(row, s.bytesPerChannel);
            const qsizetype index = qsizetype(c) * s.height + (s.height - 1 - y);
            PutBe(b, tables + 4 * index, quint32(b.size()), 4);
            PutBe(b, tables + 4 * (s.height * s.channels + index), quint32(runs.size()), 4);
            b += runs;
        }
    return b;
}

// Points the run-length table entry of channel C, row Y (from the top) at Record, appended.
void PointRowAt(QByteArray& file, const SgiSpec& s, int c, int y, const QByteArray& record)
{
    const qsizetype index = qsizetype(c) * s.height + (s.height - 1 - y);
    PutBe(file, 512 + 4 * index, quint32(file.size()), 4);
    PutBe(file, 512 + 4 * (s.height * s.channels + index), quint32(record.size()), 4);
    file += record;
}

// The pixel the file's values stand for, 16 bits rounded to nearest 8.
QRgb Expected(const SgiSpec& s, int y, int x)
{
    const auto v = [&](int c) {
        const quint16 raw = ValueAt(s, c, y, x);
        return s.bytesPerChannel == 1 ? int(raw) : qRound(raw * 255.0 / 65535);
    };
    switch (s.channels) {
    case 1:
        return qRgba(v(0), v(0), v(0), 255);
    case 2:
        return qRgba(v(0), v(0), v(0), v(1));
    case 3:
        return qRgba(v(0), v(1), v(2), 255);
    default:
        return qRgba(v(0), v(1), v(2), v(3));
    }
}

// The first pixel (of row Only, or of all rows when -1) where A and B differ by more than
// Tolerance; empty when none does. With IgnoreAlpha only the colours count.
std::string FirstDifference(
    const QImage& a, const QImage& b, int tolerance = 0, bool ignoreAlpha = false, int only = -1)
{
    if (a.size() != b.size())
        return "sizes differ";
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    for (int row = 0; row < x.height(); ++row) {
        if (only >= 0 && row != only)
            continue;
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < 4 * x.width(); ++i)
            if (std::abs(p[i] - q[i]) > tolerance && !(ignoreAlpha && i % 4 == 3))
                return "row " + std::to_string(row) + " column " + std::to_string(i / 4)
                    + " channel " + std::to_string(i % 4) + ": " + std::to_string(p[i]) + " vs "
                    + std::to_string(q[i]);
    }
    return {};
}

QImage ExpectedImage(const SgiSpec& s)
{
    QImage image(s.width, s.height, QImage::Format_RGBA8888);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const QRgb p = Expected(s, y, x);
            uchar* at = image.scanLine(y) + 4 * x;
            at[0] = uchar(qRed(p));
            at[1] = uchar(qGreen(p));
            at[2] = uchar(qBlue(p));
            at[3] = uchar(qAlpha(p));
        }
    return image;
}

class SgiReaderTest : public TempDirTest
{
protected:
    ReaderOutcome ReadThroughMagick(const QByteArray& bytes)
    {
        return ReadFileWithMagick(WriteFile(QStringLiteral("bild.sgi"), bytes), "SGI");
    }

    QString ErrorOf(const QString& path)
    {
        try {
            ReadPicture(path);
        } catch (const PictureError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "loaded: " << path.toStdString();
        return {};
    }
};

TEST_F(SgiReaderTest, ReadsEveryKindAsMagickCoreDoes)
{
    // 300 columns: runs longer than 127 are split; odd sizes catch row and plane strides.
    const std::vector<SgiSpec> kinds = {
        { "RGB verbatim", 300, 7, 3 },
        { "RGB run-length", 300, 7, 3, 1, true },
        { "grey verbatim", 301, 5, 1, 1, false, 2 },
        { "grey run-length", 301, 5, 1, 1, true, 2 },
        { "grey one row", 200, 1, 1, 1, true, 1 },
        { "RGBA verbatim", 130, 6, 4 },
        { "RGBA run-length", 130, 6, 4, 1, true },
        { "grey and alpha run-length", 129, 4, 2, 1, true },
        { "RGB 16 bit verbatim", 260, 5, 3, 2 },
        { "RGB 16 bit run-length", 260, 5, 3, 2, true },
        { "RGBA 16 bit run-length", 131, 3, 4, 2, true },
        { "grey 16 bit verbatim", 259, 3, 1, 2, false, 2 },
        { "grey 16 bit run-length", 259, 3, 1, 2, true, 2 },
    };
    for (const SgiSpec& s : kinds) {
        SCOPED_TRACE(s.name);
        const QByteArray bytes = SgiFile(s);
        const std::optional<ReaderOutcome> ours = ReadSgi(bytes);
        ASSERT_TRUE(ours.has_value());
        ASSERT_EQ(ours->status, ReaderOutcome::Status::Ok) << ours->reason.toStdString();
        EXPECT_TRUE(ours->reason.isEmpty()) << ours->reason.toStdString();
        EXPECT_EQ(ours->fullSize, QSize(s.width, s.height));
        const bool alpha = s.channels == 2 || s.channels == 4;
        // Thumbnails are shrunk fast only from BGR888: alpha only where the file has it.
        EXPECT_EQ(ours->image.format(), alpha ? QImage::Format_RGBA8888 : QImage::Format_BGR888);
        EXPECT_EQ(FirstDifference(ours->image, ExpectedImage(s)), "");

        const ReaderOutcome magick = ReadThroughMagick(bytes);
        ASSERT_EQ(magick.status, ReaderOutcome::Status::Ok) << magick.reason.toStdString();
        // MagickCore maps 16-bit grey through a table of 65535 greys, one short: values move by
        // up to one step and 65535 falls off the table and turns black (we keep it white). It
        // also drops the alpha channel of grey pictures.
        const bool grey16 = s.channels <= 2 && s.bytesPerChannel == 2;
        QImage theirs = magick.image.convertToFormat(QImage::Format_RGBA8888);
        if (grey16)
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    if (ValueAt(s, 0, y, x) == 65535 && theirs.pixel(x, y) == qRgb(0, 0, 0))
                        theirs.setPixel(x, y, qRgb(255, 255, 255));
        EXPECT_EQ(FirstDifference(ours->image, theirs, grey16 ? 1 : 0, s.channels == 2), "");
    }
}

TEST_F(SgiReaderTest, PhotoSizedPicturesReadWhole)
{
    // Their memory is taken in large pages, outside the heap.
    const std::vector<SgiSpec> kinds = {
        { "RGB run-length", 2048, 1536, 3, 1, true },
        { "RGBA verbatim", 1500, 1500, 4 },
    };
    for (const SgiSpec& s : kinds) {
        SCOPED_TRACE(s.name);
        std::optional<ReaderOutcome> r = ReadSgi(SgiFile(s));
        ASSERT_TRUE(r && r->status == ReaderOutcome::Status::Ok);
        const QImage shared = r->image;
        r.reset();
        EXPECT_EQ(FirstDifference(shared, ExpectedImage(s)), "");
    }
}

TEST_F(SgiReaderTest, SixteenBitWhiteStaysWhite)
{
    // MagickCore turns grey 65535 black (beyond its table of greys); we read it as white.
    const SgiSpec s { "grey 16 bit", 300, 2, 1, 2, true, 2 };
    const std::optional<ReaderOutcome> r = ReadSgi(SgiFile(s));
    ASSERT_TRUE(r && r->status == ReaderOutcome::Status::Ok);
    for (int x = 2 * s.width / 3; x < s.width; x += 4)
        EXPECT_EQ(qGray(r->image.pixel(x, 0)), ValueAt(s, 0, 0, x) == 65535 ? 255 : 0) << x;
}

TEST_F(SgiReaderTest, DamagedRowsAreCountedAndTheRestShows)
{
    const SgiSpec rle { "", 20, 12, 3, 1, true };
    const QByteArray good = SgiFile(rle);
    const QByteArray plain = SgiFile({ "", 20, 12, 3 });
    const qsizetype lengths = 512 + 4 * 12 * 3;

    QByteArray beyondEnd = good;
    PutBe(beyondEnd, 512 + 4 * (12 + 11), 0x7fffffff, 4); // green, top row
    QByteArray longerThanFile = good;
    PutBe(longerThanFile, lengths + 4 * (12 + 11), 0xffffffff, 4);
    QByteArray intoHeader = good;
    PutBe(intoHeader, 512 + 4 * (12 + 11), 4, 4);
    QByteArray overfill = good; // a repeat run of 21 in a row of 20, in the last plane
    PointRowAt(overfill, rle, 2, 0, QByteArray("\x15\x07\x00", 3));
    QByteArray underfill = good; // ends after 5 values
    PointRowAt(underfill, rle, 1, 0, QByteArray("\x05\x07\x00", 3));
    QByteArray literalPastRecord = good; // 20 literal values claimed, 3 in the record
    PointRowAt(literalPastRecord, rle, 1, 0, QByteArray("\x94\x01\x02\x03", 4));
    QByteArray repeatWithoutValue = good;
    PointRowAt(repeatWithoutValue, rle, 1, 0, QByteArray("\x14", 1));

    const struct {
        const char* name;
        QByteArray bytes;
        int damagedRows;
    } cases[] = {
        { "start beyond the end", beyondEnd, 1 },
        { "length beyond the end", longerThanFile, 1 },
        { "start inside the header", intoHeader, 1 },
        { "run past the row", overfill, 1 },
        { "row not filled", underfill, 1 },
        { "literal run past the record", literalPastRecord, 1 },
        { "repeat run without its value", repeatWithoutValue, 1 },
        { "run-length cut in the last row", good.chopped(3), 1 },
        // Verbatim planes: the blue plane is gone, green half there; red shows in every row.
        { "verbatim cut off", plain.left(512 + 20 * 12 + 20 * 6 + 7), 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReaderOutcome> r = ReadSgi(c.bytes);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->status, ReaderOutcome::Status::Ok) << r->reason.toStdString();
        EXPECT_EQ(r->image.size(), QSize(20, 12));
        EXPECT_EQ(r->reason,
            QStringLiteral("SGI: %1 von 12 Zeilen fehlen oder sind beschädigt").arg(c.damagedRows));
        if (c.damagedRows == 1) { // the top row; every other row as written
            for (int y = 1; y < 12; ++y)
                EXPECT_EQ(FirstDifference(r->image, ExpectedImage(rle), 0, false, y), "");
        }
    }
    // The cut-off verbatim file: green of the bottom six rows, red of all, no blue.
    const QImage cut = ReadSgi(plain.left(512 + 20 * 12 + 20 * 6 + 7))->image;
    const SgiSpec s { "", 20, 12, 3 };
    EXPECT_EQ(cut.pixel(5, 11), qRgb(ValueAt(s, 0, 11, 5), ValueAt(s, 1, 11, 5), 0));
    EXPECT_EQ(cut.pixel(5, 0), qRgb(ValueAt(s, 0, 0, 5), 0, 0));
    // A cut-off alpha plane leaves the colours visible instead of making them transparent.
    const SgiSpec rgba { "", 20, 12, 4 };
    const std::optional<ReaderOutcome> noAlpha = ReadSgi(SgiFile(rgba).left(512 + 20 * 12 * 3));
    ASSERT_TRUE(noAlpha && noAlpha->status == ReaderOutcome::Status::Ok);
    EXPECT_EQ(noAlpha->image.pixel(7, 3),
        qRgba(ValueAt(rgba, 0, 3, 7), ValueAt(rgba, 1, 3, 7), ValueAt(rgba, 2, 3, 7), 255));
}

TEST_F(SgiReaderTest, FilesWithNothingReadableAreRefusedWithTheReason)
{
    const SgiSpec rle { "", 20, 12, 3, 1, true };
    const QByteArray good = SgiFile(rle);
    QByteArray noRows = good;
    for (int i = 0; i < 12 * 3; ++i)
        PutBe(noRows, 512 + 4 * i, 0xffffffff, 4);
    QByteArray noWidth = good;
    PutBe(noWidth, 6, 0, 2);
    QByteArray notSgi = good;
    notSgi[1] = 'x';
    QByteArray emptyButLarge = SgiHeader({ "", 16000, 16000, 3 });
    emptyButLarge.append(QByteArray(4000, '\0'));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        { "header cut off", good.left(300), "Dateikopf" },
        { "tables cut off", good.left(512 + 100), "Zeilentabellen" },
        { "no row readable", noRows, "keine Zeile" },
        { "no width", noWidth, "Bildgröße" },
        { "not an SGI file", notSgi, "kein SGI" },
        { "claims far more than the file holds", emptyButLarge, "Dateiende" },
        { "verbatim without data", SgiHeader({ "", 20, 12, 3 }), "keine Zeile" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const std::optional<ReaderOutcome> r = ReadSgi(c.bytes);
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, ReaderOutcome::Status::Failed);
        EXPECT_TRUE(r->reason.startsWith("SGI: ")) << r->reason.toStdString();
        EXPECT_TRUE(r->reason.contains(QString::fromUtf8(c.reason))) << r->reason.toStdString();
    }
}

TEST_F(SgiReaderTest, HeaderBombIsRefusedAtOnceWithItsSize)
{
    for (bool runLength : { false, true }) {
        SCOPED_TRACE(runLength);
        QByteArray bomb = SgiFile({ "", 8, 8, 3, 1, runLength });
        PutBe(bomb, 6, 65535, 2);
        PutBe(bomb, 8, 65535, 2);
        QElapsedTimer timer;
        timer.start();
        const std::optional<ReaderOutcome> r = ReadSgi(bomb);
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, ReaderOutcome::Status::TooLarge);
        EXPECT_EQ(r->fullSize, QSize(65535, 65535));
    }
}

TEST_F(SgiReaderTest, OtherKindsAreLeftToMagickCore)
{
    const QByteArray good = SgiFile({ "", 20, 12, 3 });
    const struct {
        const char* name;
        qsizetype at;
        quint32 value;
        int bytes;
    } cases[] = {
        { "dithered colour map", 104, 1, 4 },
        { "one-channel palette", 104, 2, 4 },
        { "colour map file", 104, 3, 4 },
        { "three bytes a channel", 3, 3, 1 },
        { "unknown storage", 2, 2, 1 },
        { "five channels", 10, 5, 2 },
        { "no channels", 10, 0, 2 },
        { "dimension 4", 4, 4, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        PutBe(bytes, c.at, c.value, c.bytes);
        EXPECT_FALSE(ReadSgi(bytes).has_value());
        // This MagickCore reads none of them either; the message names the file.
        const QString path = WriteFile(QStringLiteral("anders.sgi"), bytes);
        EXPECT_TRUE(ErrorOf(path).contains(path)) << ErrorOf(path).toStdString();
    }
}

TEST_F(SgiReaderTest, LoadsThroughReadPictureUprightWithThumbnail)
{
    const SgiSpec s { "", 300, 7, 3, 1, true };
    const QString path = WriteFile(QStringLiteral("bild.rgb"), SgiFile(s));
    const DecodedPicture full = ReadPicture(path);
    EXPECT_TRUE(full.warning.isEmpty());
    EXPECT_EQ(FirstDifference(full.image, ExpectedImage(s)), "");
    const DecodedPicture thumb = ReadPicture(path, QSize(100, 2));
    EXPECT_EQ(thumb.fullSize, QSize(300, 7));
    EXPECT_LT(thumb.image.width(), 300);
}

} // namespace
