#include "core/pictures/pictureloading.h"
#include "core/pictures/rotation.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"
#include "support/testpictures.h"

using CatalogueEntryTest = TempDirTest;

TEST_F(CatalogueEntryTest, FullSizeAndBothThumbnails)
{
    const QImage picture = PhotoLike(1200, 900, 9);
    const QString path = WriteFile("foto.jpg", JpegBytes(picture, 95));
    const CatalogueEntry e = LoadCatalogueEntry(path);
    EXPECT_EQ(e.pixelSize, QSize(1200, 900));
    EXPECT_TRUE(e.warning.isEmpty());
    EXPECT_EQ(e.thumb.size(), QSize(kThumbSize, kThumbSize));
    EXPECT_EQ(e.thumb.format(), QImage::Format_BGR888);
    // The reduced decode gives the thumbnail a full decode would give.
    const QImage expected
        = picture.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(SameImage(e.thumb, expected, 12, "catalogue-thumb"));
    QImage turned = e.thumb;
    RotateBitmap90(turned);
    EXPECT_TRUE(SameImage(e.thumbRotated, turned, 0, "catalogue-thumb-rotated"));
}

TEST_F(CatalogueEntryTest, SmallAndOrientedPicturesAndWarnings)
{
    // A 1 x 1 GIF stretched over the square; an EXIF-turned JPEG; a cut-off JPEG.
    const QByteArray jpeg = JpegBytes(Quarters(400, 200), 95);
    const CatalogueEntry gif = LoadCatalogueEntry(WriteFile("punkt.gif", EncodePicture({}, "gif")));
    EXPECT_EQ(gif.pixelSize, QSize(1, 1));
    EXPECT_EQ(gif.thumb.size(), QSize(150, 150));
    EXPECT_EQ(gif.thumb.pixelColor(149, 149), QColor(Qt::white));

    const CatalogueEntry turned
        = LoadCatalogueEntry(WriteFile("hoch.jpg", WithExifOrientation(jpeg, 6)));
    EXPECT_EQ(turned.pixelSize, QSize(200, 400));
    EXPECT_GT(turned.thumb.pixelColor(110, 40).red(), 200); // red quarter now top right
    EXPECT_LT(turned.thumb.pixelColor(110, 40).blue(), 60);

    const CatalogueEntry cut
        = LoadCatalogueEntry(WriteFile("halb.jpg", jpeg.left(jpeg.size() / 2)));
    EXPECT_EQ(cut.pixelSize, QSize(400, 200));
    EXPECT_TRUE(cut.warning.contains(QStringLiteral("beschädigt oder unvollständig")));
}

TEST_F(CatalogueEntryTest, FailuresThrowTheReadersError)
{
    EXPECT_THROW(LoadCatalogueEntry(PathOf("fehlt.jpg")), PictureError);
    EXPECT_THROW(LoadFullPicture(WriteFile("leer.png", {})), PictureError);
}

TEST_F(CatalogueEntryTest, FullPictureForThePrint)
{
    const QByteArray jpeg = WithExifOrientation(JpegBytes(Quarters(400, 200), 95), 8);
    QString warning = QStringLiteral("x");
    const QImage full = LoadFullPicture(WriteFile("druck.jpg", jpeg), &warning);
    EXPECT_EQ(full.size(), QSize(200, 400));
    EXPECT_EQ(full.format(), QImage::Format_BGR888);
    EXPECT_TRUE(warning.isEmpty());
}

// The sheet preview's picture at screen size shows what the thumbnail shows, upright or turned,
// also for a photo the camera turned by EXIF, only with more pixels.
TEST_F(CatalogueEntryTest, PreviewPictureIsTheThumbnailsPictureAtScreenSize)
{
    const QByteArray jpeg = JpegBytes(Quarters(800, 400), 95);
    struct Row {
        int orientation; // EXIF, 1: as stored
        bool rotated;
        QSize size;
    };
    const Row rows[] = {
        { 1, false, QSize(300, 180) }, { 1, true, QSize(180, 300) }, { 6, false, QSize(160, 320) },
        { 6, true, QSize(320, 160) },
        { 8, true, QSize(333, 111) }, // stretched over a place of another shape, as the thumbnail
        { 1, false, QSize(1200, 500) }, // larger than the picture: stretched up
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation * 10 + row.rotated);
        const QString path = WriteFile(QStringLiteral("o%1.jpg").arg(row.orientation),
            row.orientation == 1 ? jpeg : WithExifOrientation(jpeg, row.orientation));
        const CatalogueEntry entry = LoadCatalogueEntry(path);
        const QImage thumb = row.rotated ? entry.thumbRotated : entry.thumb;
        const QImage sharp = LoadPreviewPicture(path, row.size, row.rotated);
        ASSERT_EQ(sharp.size(), row.size);
        EXPECT_EQ(sharp.format(), QImage::Format_BGR888);
        // The thumbnail at the same size agrees in every quarter (JPEG's edges aside).
        const QImage expected = PreviewFromThumbnail(thumb, row.size);
        ASSERT_EQ(expected.size(), row.size);
        for (const QPointF at :
            { QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.2, 0.8), QPointF(0.8, 0.8) }) {
            const QPoint p(int(at.x() * row.size.width()), int(at.y() * row.size.height()));
            const QColor got = sharp.pixelColor(p);
            const QColor want = expected.pixelColor(p);
            EXPECT_NEAR(got.red(), want.red(), 24) << p.x() << "," << p.y();
            EXPECT_NEAR(got.green(), want.green(), 24) << p.x() << "," << p.y();
            EXPECT_NEAR(got.blue(), want.blue(), 24) << p.x() << "," << p.y();
        }
    }
    EXPECT_THROW(LoadPreviewPicture(PathOf("fehlt.jpg"), QSize(100, 100), false), PictureError);
}
