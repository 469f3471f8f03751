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
