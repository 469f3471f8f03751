/*
 * Checks a printed gray wedge in two ways: by the image object stored in the PDF and by the
 * rendered page. The stored image is compared pixel for pixel with a freshly computed bitmap,
 * which proves the content but not the placement. The rendered page then gives the placement, from
 * the bounds of the dark pixels. Failed ASSERTs return early, so later steps can rely on an image
 * being there.
 */
#include "graywedgesheet.h"

#include "core/colour/graywedge.h"
#include "support/pdftools.h"

#include <gtest/gtest.h>

namespace
{
// The box of the pixels clearly darker than the paper: the wedge's black end columns and its
// darker part span it, whatever the curves do to the light end.
QRect InkBounds(const QImage& image)
{
    // Stays null when no pixel is dark enough; uniting a null rectangle with a pixel gives just
    // that pixel.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}
} // namespace

void CheckGrayWedgePdf(const QString& pdf, int dpi, QPoint offset, const PageGeometry& g,
    int outputDpi, int n, const ColorCorrection& correction, const QString& workDir)
{
    SCOPED_TRACE(testing::Message() << "wedge " << n << " at " << outputDpi << " dpi");
    // Width and Height count the bitmap's pixels at outputDpi, while the edges are device pixels
    // within the printable area.
    const GrayWedgeGeometry w = ComputeGrayWedgeGeometry(g, outputDpi, n);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QList<PdfImageInfo> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].width, w.Width);
    EXPECT_EQ(images[0].height, w.Height);
    EXPECT_EQ(images[0].encoding, QStringLiteral("image")) << "not lossless";
    EXPECT_EQ(images[0].bitsPerComponent, 8);

    const QImage embedded = ExtractFirstPdfImage(pdf, workDir);
    const QImage expected = GrayWedgeBitmap(correction, int(w.Width), int(w.Height))
                                .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(embedded.size(), expected.size());
    EXPECT_TRUE(embedded.convertToFormat(QImage::Format_RGB32) == expected)
        << "the embedded picture is not the wedge's bitmap";

    // Around the wedge, clear of the number at the printable area's left edge.
    const QRect box(QPoint(int(w.Left), int(w.Top)), QPoint(int(w.Right) - 1, int(w.Bottom) - 1));
    // Offset leads from the printable area to the sheet, and the way back undoes both shifts: with
    // offset 48 and a left edge at 100 the crop starts at 128, ink is found at 20, and 20 + 128 -
    // 48 is 100 again.
    const QRect crop = box.translated(offset).adjusted(-20, -20, 20, 20);
    const QImage area = RenderPdfPage(pdf, dpi, crop, workDir);
    ASSERT_FALSE(area.isNull());
    const QRect found = InkBounds(area).translated(crop.topLeft() - offset);
    EXPECT_LE(std::abs(found.left() - box.left()), 1) << found.left() << " " << box.left();
    EXPECT_LE(std::abs(found.top() - box.top()), 1) << found.top() << " " << box.top();
    EXPECT_LE(std::abs(found.right() - box.right()), 1) << found.right() << " " << box.right();
    EXPECT_LE(std::abs(found.bottom() - box.bottom()), 1) << found.bottom() << " " << box.bottom();

    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }).trimmed(),
        QString::number(n));
}
