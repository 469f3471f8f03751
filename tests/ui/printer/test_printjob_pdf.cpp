// The print loop into a PDF file through the Qt printer device, checked with poppler-utils: pages,
// where every picture, cut mark and name lands, the pictures embedded at the pixel size the loop
// chose (10 % rule, turned pictures) and Escape keeping the pages drawn so far.
#include "core/colour/colorcorrection.h"
#include "core/print/printergeometry.h"
#include "printjobsheet.h"
#include "support/pdftools.h"
#include "support/picturefiles.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/printer/qtprinterdevice.h"

#include <gtest/gtest.h>

namespace
{
class PdfPrintJobTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        pdf = PathOf(QStringLiteral("out.pdf"));
        device.SelectPdfFile(pdf);
        ASSERT_TRUE(ReadPrinterGeometry(device, g));
        hooks.OutputResolution = [this] { return dpi; };
    }
    PrintReport Print(const std::vector<PrintPicture>& pictures, int perPage)
    {
        return PrintPictures(device, g, pictures, perPage, settings, color, hooks);
    }
    QPoint Offset() const { return QPoint(g.OffsetXPx, g.OffsetYPx); }
    int DeviceDpi() const { return device.DeviceCaps(DeviceCap::LogPixelsX); }

    QtPrinterDevice device;
    PageGeometry g;
    QString pdf;
    PrintSettings settings;
    ColorCorrection color;
    PrintHooks hooks;
    int dpi = 100;
};
} // namespace

TEST_F(PdfPrintJobTest, EightPicturesFourToASheetGiveTwoPagesAtTheirPlaces)
{
    settings.FrameMM = 3;
    settings.CutMarks = true;
    const auto pictures = SheetPictures(dir.path(), 8);
    const PrintReport report = Print(pictures, 4);
    EXPECT_EQ(report.PicturesPrinted, 8);
    EXPECT_EQ(PdfPageCount(pdf), 2); // no empty third page
    EXPECT_EQ(PdfImages(pdf).size(), 8);
    CheckSheet(pdf, DeviceDpi(), Offset(), g, pictures, 4, settings, dir.path());
}

TEST_F(PdfPrintJobTest, NamesInsideOrBelowByTheBorder)
{
    struct Case {
        double nameSize, frame;
    };
    // 4 + 0.6 reaches a 2 mm border: inside; 2 + 0.6 does not reach 5 mm: below.
    for (const Case c : { Case { 4, 2 }, Case { 2, 5 } }) {
        settings.Names = true;
        settings.NameSizeMM = c.nameSize;
        settings.FrameMM = c.frame;
        const auto pictures = SheetPictures(dir.path(), 2);
        Print(pictures, 4);
        SCOPED_TRACE(c.nameSize);
        CheckSheet(pdf, DeviceDpi(), Offset(), g, pictures, 2, settings, dir.path());
    }
}

TEST_F(PdfPrintJobTest, TenPercentRuleOnTheEmbeddedPicture)
{
    // At 254 dpi 90.9 mm are 909 pixels: the 1000-pixel picture goes unscaled; 90.8 mm are 908.
    dpi = 254;
    QImage wide = Quarters(1000, 100);
    const QString file = PathOf(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(file));
    std::vector<PrintPicture> pictures { { file, false, { 12, 12, 90.9, 10 } },
        { file, false, { 12, 40, 90.8, 10 } } };
    Print(pictures, 4);
    const QList<PdfImageInfo> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(QSize(images[0].width, images[0].height), QSize(1000, 100));
    EXPECT_EQ(QSize(images[1].width, images[1].height), QSize(908, 100));
}

TEST_F(PdfPrintJobTest, TurnedPictureReducedThenTurnedCounterClockwise)
{
    dpi = 254; // 50 x 100 mm upright: 1000 x 500 in the file's own orientation
    settings.LosslessPictures = true; // the quarters' colours exactly
    const QString file = PathOf(QStringLiteral("landscape.png"));
    ASSERT_TRUE(Quarters(2000, 1000).save(file));
    std::vector<PrintPicture> pictures { { file, true, { 12, 12, 50, 100 } } };
    Print(pictures, 4);
    const QList<PdfImageInfo> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(QSize(images[0].width, images[0].height), QSize(500, 1000));
    const QImage embedded = ExtractFirstPdfImage(pdf, dir.path());
    ASSERT_EQ(embedded.size(), QSize(500, 1000));
    // The file's top-right quarter (green) is now top-left; its top-left (red) bottom-left.
    EXPECT_EQ(QColor(embedded.pixel(10, 10)), QColor(Qt::green));
    EXPECT_EQ(QColor(embedded.pixel(10, 990)), QColor(Qt::red));
}

TEST_F(PdfPrintJobTest, PicturesGoIntoTheDocumentAsJpegUnlessLossless)
{
    const auto pictures = SheetPictures(dir.path(), 1);
    for (const bool lossless : { false, true }) {
        settings.LosslessPictures = lossless;
        Print(pictures, 4);
        const QList<PdfImageInfo> images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].encoding, lossless ? "image" : "jpeg");
        EXPECT_EQ(images[0].color, "rgb");
    }
}

TEST_F(PdfPrintJobTest, CancelKeepsThePagesDrawnSoFar)
{
    int polls = 0;
    hooks.CancelRequested = [&] { return ++polls == 6; };
    const auto pictures = SheetPictures(dir.path(), 8);
    const PrintReport report = Print(pictures, 4);
    EXPECT_TRUE(report.Cancelled);
    EXPECT_EQ(PdfPageCount(pdf), 2); // the first page and the started second
    EXPECT_EQ(PdfImages(pdf).size(), 5);
}

TEST_F(PdfPrintJobTest, CancelDeclinedPrintsTheSamePicture)
{
    int polls = 0;
    hooks.CancelRequested = [&] {
        ++polls;
        return false;
    };
    const auto pictures = SheetPictures(dir.path(), 4);
    Print(pictures, 4);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    CheckSheet(pdf, DeviceDpi(), Offset(), g, pictures, 4, settings, dir.path());
}
