/*
 * Draws a sample page through a printer device and finds it again in the finished PDF. The caller
 * draws between BeginDoc and EndDoc and checks after EndDoc: first the data of the embedded
 * picture, then two rendered crops whose coloured areas are measured. Both halves use the
 * positions in the header, so a changed position moves drawing and check together.
 */
#include "testpage.h"

#include "core/print/printerdevice.h"
#include "support/pdftools.h"

#include <QPainter>

#include <gtest/gtest.h>

QImage TestPagePicture()
{
    QImage picture(200, 100, QImage::Format_BGR888);
    picture.fill(QColor(255, 0, 0));
    // The temporary painter ends with this statement, so painting is finished before the picture
    // is returned.
    QPainter(&picture).fillRect(0, 0, 100, 50, QColor(0, 255, 0));
    return picture;
}

void DrawTestPage(PrinterDevice& device)
{
    device.StretchDIBits(kTestPictureDest, TestPagePicture());
    device.SetPen(Qt::black);
    device.MoveTo(kTestLineFromX, kTestLineY);
    device.LineTo(kTestLineToX, kTestLineY);
}

namespace
{
void ExpectNear(const QRect& actual, const QRect& expected, const char* what)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1) << what;
    EXPECT_NEAR(actual.top(), expected.top(), 1) << what;
    EXPECT_NEAR(actual.right(), expected.right(), 1) << what;
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1) << what;
}
} // namespace

void CheckTestPage(const QString& pdf, int dpi, const QPoint& offset, const QString& workDir)
{
    const QList<PdfImageInfo> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1) << "pdfimages -list " << pdf.toStdString();
    EXPECT_EQ(images[0].width, 200);
    EXPECT_EQ(images[0].height, 100);
    EXPECT_EQ(images[0].color, QStringLiteral("rgb"));
    EXPECT_EQ(images[0].bitsPerComponent, 8);
    EXPECT_EQ(images[0].encoding, QStringLiteral("image")) << "the picture must not be JPEG";

    // A margin of 50 device pixels around the picture, in sheet pixels at the device resolution.
    const QRect picture = kTestPictureDest.translated(offset);
    // With an offset of 100 the picture starts at (350, 500), so the crop starts at (300, 450) and
    // the picture lies at (50, 50) in it.
    const QRect crop = picture.adjusted(-50, -50, 50, 50);
    const QImage page = RenderPdfPage(pdf, dpi, crop, workDir);
    ASSERT_FALSE(page.isNull());
    const QRect red = BoundsOfColor(page, QColor(255, 0, 0), 60);
    const QRect green = BoundsOfColor(page, QColor(0, 255, 0), 60);
    ExpectNear(red | green, QRect(50, 50, picture.width(), picture.height()), "picture");
    // Mirrored or turned upside down, the picture would still fill the same rectangle; only the
    // place of the green quarter tells.
    ExpectNear(green, QRect(50, 50, picture.width() / 2, picture.height() / 2), "green quarter");

    // The strip starts at the sheet's left edge and 20 pixels above the line, so x stays a sheet
    // position and the line is expected in row 20.
    const QRect lineCrop(0, offset.y() + kTestLineY - 20, offset.x() + kTestLineToX + 50, 40);
    const QImage strip = RenderPdfPage(pdf, dpi, lineCrop, workDir);
    ASSERT_FALSE(strip.isNull());
    const QRect line = BoundsOfColor(strip, Qt::black, 128);
    // Both end pixels belong to the line, hence the + 1: from 0 to 600 it is 601 pixels wide.
    ExpectNear(
        line, QRect(offset.x() + kTestLineFromX, 20, kTestLineToX - kTestLineFromX + 1, 1), "line");
}
