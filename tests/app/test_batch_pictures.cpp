// Pictures of the rarer kinds printed from the command line, the real executable end to end: an
// EPS (whose size the batch takes from its bounding box) and bitmaps, a damaged one named and
// left out.
#include "batchrun.h"
#include "support/formatfiles.h"
#include "support/pdftools.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace
{
class BatchPicturesTest : public TempDirTest
{
};

QByteArray Bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}
} // namespace

TEST_F(BatchPicturesTest, EpsAndBitmapsPrintAndADamagedBitmapIsNamed)
{
    QByteArray eps = EpsQuarters(144, 72);
    eps.replace('\n', '\r'); // classic Mac line ends
    const QByteArray bmp = Bmp(Quarters(60, 40));
    const QString out = PathOf(QStringLiteral("out.pdf"));
    const ProgramRun run = RunKelvora(
        { "--print", "--format", "50x25", "--margins", "auto", "--dpi", "100", "--lossless",
            "--output", out, WriteFile(QStringLiteral("grafik.eps"), eps),
            WriteFile(QStringLiteral("bild.bmp"), bmp),
            WriteFile(QStringLiteral("kaputt.bmp"), bmp.left(bmp.size() / 2)) },
        dir.path());
    const std::string shown = run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << shown;
    EXPECT_TRUE(run.err.contains(QStringLiteral("kaputt.bmp\" ist beschädigt (Bilddaten "
                                                "beschädigt (BMP: 21 von 40 Zeilen fehlen")))
        << shown;
    EXPECT_TRUE(run.err.contains(QStringLiteral("wurde nicht gedruckt"))) << shown;
    EXPECT_FALSE(run.err.contains(QStringLiteral("grafik.eps\""))) << shown; // named as a problem
    const QList<PdfImageInfo> images = PdfImages(out);
    ASSERT_EQ(images.size(), 2) << shown;
    // 50 x 25 mm at 100 dpi (197 x 98 pixels): the EPS drawn for it, its quarters in place
    // (exactly: the pictures went in losslessly).
    EXPECT_GE(images[0].width, 197);
    EXPECT_LE(images[0].width, 217);
    const QImage drawn = ExtractFirstPdfImage(out, dir.path());
    ASSERT_FALSE(drawn.isNull());
    const auto at = [&](double fx, double fy) {
        return drawn.pixelColor(int(fx * drawn.width()), int(fy * drawn.height()));
    };
    EXPECT_EQ(at(0.25, 0.25), QColor(Qt::red));
    EXPECT_EQ(at(0.75, 0.25), QColor(Qt::green));
    EXPECT_EQ(at(0.25, 0.75), QColor(Qt::blue));
    EXPECT_EQ(at(0.75, 0.75), QColor(Qt::white));
}
