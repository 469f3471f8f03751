#include "core/pictures/fitting.h"
#include "core/pictures/imagefiles.h"
#include "core/print/printerdevice.h"
#include "core/print/stretchpicture.h"
#include "support/testpictures.h"

#include <QPainter>

#include <gtest/gtest.h>

// A name passes if its whole extension is known or the first three letters of it are, in either
// case. So "pngx" passes through "png", while "webpx" fails because neither "webpx" nor "web" is
// known. A dot in a folder name does not start an extension.
TEST(IsImageFile, ComparesTheExtensionOrItsFirstThreeLetters)
{
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        { "A.JPG", true },
        { "a.jpeg", true },
        { "a.Tiff", true },
        { "a.jfif", true }, // whole extensions count too
        { "a", false },
        { "a.", false },
        { "ordner.x/bild", false },
        { "/pfad/Bild.PNG", true },
        { "a.tar.gif", true },
        { "a.jp", false },
        { "a.pngx", true },
        { ".png", true },
        { "Ä.bmp", true },
        { "a.webp", true },
        { "a.rgba", true },
        { "a.rle", true },
        { "a.DIB", true },
        { "a.fax", true },
        { "a.wmf", true }, // drawings count as pictures too
        { "a.EMF", true },
        { "a.webpx", false },
        { "a.txt", false },
    };
    // The table holds UTF-8 bytes; read as Latin-1, the "Ä" would become two characters.
    for (const auto& c : cases)
        EXPECT_EQ(IsImageFile(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(ImageExtensions, StartWithTheWindowsFormatsAndHoldJpegAndPng)
{
    const QStringList& ext = ImageExtensions();
    ASSERT_GE(ext.size(), 8);
    // List equality includes the order, so a new extension may follow these eight but not come
    // between them.
    EXPECT_EQ(
        ext.mid(0, 8), (QStringList { "bmp", "rle", "dib", "ico", "wmf", "emf", "jfif", "jpg" }));
    EXPECT_TRUE(ext.contains("png"));
}

TEST(PictureOpenFilters, AllImagesFirstThenOneEntryPerReader)
{
    const QStringList filters = PictureOpenFilters();
    ASSERT_GE(filters.size(), 2);
    EXPECT_TRUE(
        filters[0].startsWith(QStringLiteral("All images (*.bmp *.rle *.dib *.ico *.jfif *.jpg ")));
    for (const QString& e : ImageExtensions()) {
        // The drawings are left out of the filter: they are no photos to choose.
        const bool drawing = e == QLatin1String("wmf") || e == QLatin1String("emf");
        // Exactly one side may be true: an extension is either in the combined filter or a
        // drawing. The space or bracket after it ends the match, otherwise "*.jpe" would also be
        // found within "*.jpeg".
        EXPECT_NE(filters[0].contains(QStringLiteral("*.") + e + QLatin1Char(' '))
                || filters[0].endsWith(QStringLiteral("*.") + e + QLatin1Char(')')),
            drawing)
            << e.toStdString();
        for (const QString& f : filters.mid(1))
            EXPECT_FALSE(drawing && f.contains(QStringLiteral("*.") + e)) << f.toStdString();
    }
    EXPECT_TRUE(filters.contains(QStringLiteral("JPEGDatei (*.jfif *.jpg *.jpe *.jpeg)")));
    EXPECT_EQ(filters[1], QStringLiteral("Windows-Bitmap (*.bmp *.rle *.dib)"));
}

TEST(FitRect, FitsCentresOrShrinksTheBox)
{
    // The box is w x h, the picture pw x ph. For 400 x 100 in a box of 200 x 100, the height
    // becomes 200 / 4 = 50; modes 1 and 2 centre it at (100 - 50) / 2 = 25, mode 0 cuts the box
    // down to 200 x 50, and mode 3 fills the box regardless of proportions.
    const struct {
        int w, h, pw, ph;
        quint8 mode;
        bool ok;
        QRect rect;
        int outW, outH;
    } cases[] = {
        { 200, 100, 400, 100, 0, true, QRect(0, 0, 200, 50), 200, 50 },
        { 200, 100, 400, 100, 1, true, QRect(0, 25, 200, 50), 200, 100 },
        { 200, 100, 400, 100, 2, true, QRect(0, 25, 200, 50), 200, 100 },
        { 200, 100, 400, 100, 3, true, QRect(0, 0, 200, 100), 200, 100 },
        { 200, 100, 50, 100, 1, true, QRect(75, 0, 50, 100), 200, 100 }, // box wider than picture
        { 100, 100, 3, 2, 1, true, QRect(0, 17, 100, 66), 100, 100 }, // Trunc(100 / 1.5)
        { 0, 100, 10, 10, 1, false, QRect(1, 2, 3, 4), 0, 100 },
        { 100, 100, 10, 0, 1, false, QRect(1, 2, 3, 4), 100, 100 },
    };
    for (const auto& c : cases) {
        // A recognisable start value: the refused cases expect it back, which shows that the
        // rectangle was not touched.
        QRect rect(1, 2, 3, 4);
        // FitRect writes the box back through these two, as mode 0 shows, so each case works on
        // copies.
        int w = c.w, h = c.h;
        // The mode is cast because a quint8 would be streamed as a character, not a number.
        EXPECT_EQ(FitRect(rect, w, h, c.pw, c.ph, c.mode), c.ok) << c.w << " " << int(c.mode);
        EXPECT_EQ(rect, c.rect) << c.w << "x" << c.h << " mode " << int(c.mode);
        EXPECT_EQ(QSize(w, h), QSize(c.outW, c.outH));
    }
}

TEST(ScalePicture, FillsTheBorderByMode)
{
    const QImage grey = GreyRamp(40, 10).convertToFormat(QImage::Format_RGB32);
    QImage dest;
    // 40 x 10 fitted into 20 x 20 is 20 x 5, centred, so rows 0 and 19 are pure border: white in
    // mode 1, black in mode 2.
    ScalePicture(grey, dest, 20, 20, 1);
    ASSERT_EQ(dest.size(), QSize(20, 20));
    EXPECT_EQ(dest.format(), QImage::Format_BGR888);
    EXPECT_EQ(dest.pixelColor(10, 0), QColor(Qt::white));
    EXPECT_EQ(dest.pixelColor(10, 19), QColor(Qt::white));
    ScalePicture(grey, dest, 20, 20, 2);
    EXPECT_EQ(dest.pixelColor(10, 0), QColor(Qt::black));
    ScalePicture(grey, dest, 20, 20, 0);
    EXPECT_EQ(dest.size(), QSize(20, 5));
    ScalePicture(grey, dest, 20, 20, 3);
    // Mode 3 leaves no border, so the corners now hold the dark and light ends of the ramp.
    EXPECT_EQ(dest.size(), QSize(20, 20));
    EXPECT_LT(dest.pixelColor(0, 0).red(), 40);
    EXPECT_GT(dest.pixelColor(19, 19).red(), 215);
    // A null source or a degenerate box leaves Dest as it was.
    ScalePicture(QImage(), dest, 20, 20, 1);
    ScalePicture(grey, dest, 0, 20, 1);
    // The size still comes from the mode 3 call.
    EXPECT_EQ(dest.size(), QSize(20, 20));
}

TEST(ToBitmap24, CopiesTwentyFourBitAndConvertsTheRest)
{
    const QImage bgr = HueWheel(7, 5);
    QImage out;
    // False means that no conversion was needed, not a failure: the output is filled either way.
    EXPECT_FALSE(ToBitmap24(bgr, out));
    EXPECT_TRUE(SameImage(out, bgr, 0, "tobitmap24-copy"));
    EXPECT_TRUE(ToBitmap24(bgr.convertToFormat(QImage::Format_RGB32), out));
    EXPECT_EQ(out.format(), QImage::Format_BGR888);
    EXPECT_TRUE(SameImage(out, bgr, 0, "tobitmap24-rgb32"));
    QImage transparent(3, 3, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0, so merely dropping the alpha would give black here
    // instead of white.
    transparent.fill(Qt::transparent);
    EXPECT_TRUE(ToBitmap24(transparent, out));
    EXPECT_EQ(out.pixelColor(1, 1), QColor(Qt::white)); // as on paper
}

namespace
{

// Records the bitmaps handed to the printer.
class RecordingDevice : public PrinterDevice
{
public:
    // The answers are fixed and the drawing calls ignored, so only StretchDIBits leaves a trace.
    int DeviceCaps(DeviceCap) const override { return 0; }
    bool BeginDoc(QString*) override { return true; }
    void NewPage() override { }
    bool EndDoc(QString* = nullptr) override { return true; }
    void SetPen(const QColor&) override { }
    void SetBrush(const QColor&, bool) override { }
    void SetFontHeight(int, const QColor&) override { }
    void SetFontPointSize(int) override { }
    void MoveTo(int, int) override { }
    void LineTo(int, int) override { }
    void Rectangle(int, int, int, int) override { }
    void TextOut(int, int, const QString&) override { }
    QSize TextExtent(const QString&) override { return {}; }
    void StretchDIBits(const QRect& dest, const QImage& bitmap) override
    {
        // Both lists grow together, so equal indexes belong to the same call.
        rects.push_back(dest);
        bitmaps.push_back(bitmap);
    }
    std::vector<QRect> rects;
    std::vector<QImage> bitmaps;
};

} // namespace

TEST(StretchPicture, HandsTheDeviceATwentyFourBitBitmap)
{
    RecordingDevice device;
    // Starting from 32 bits makes the format check below prove that a conversion took place.
    const QImage picture = HueWheel(5, 3).convertToFormat(QImage::Format_ARGB32);
    StretchPicture(device, QRect(10, 20, 300, 200), picture);
    StretchPicture(device, QRect(10, 20, 0, 200), picture); // empty: nothing
    // One entry after two calls shows that the empty rectangle was skipped; the assertion also
    // guards the index 0 used below.
    ASSERT_EQ(device.rects.size(), 1u);
    EXPECT_EQ(device.rects[0], QRect(10, 20, 300, 200));
    EXPECT_EQ(device.bitmaps[0].format(), QImage::Format_BGR888);
    EXPECT_TRUE(SameImage(device.bitmaps[0], picture, 0, "stretchpicture-device"));
}

TEST(StretchPicture, FillsTheRectangleOfAPainter)
{
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // A single colour keeps its value however the enlargement interpolates, so exact comparisons
    // are possible.
    QImage red(2, 2, QImage::Format_BGR888);
    red.fill(Qt::red);
    QPainter painter(&canvas);
    StretchPicture(painter, QRect(10, 5, 20, 10), red);
    painter.end();
    // The rectangle covers x 10 to 29 and y 5 to 14. Its first and last pixels must be red, and
    // the neighbours at x 30 and y 15 still white, which catches a size that is off by one.
    EXPECT_EQ(canvas.pixelColor(10, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(29, 14), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(30, 14), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(29, 15), QColor(Qt::white));
}
