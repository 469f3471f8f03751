// The catalogue without a window: adding with the 500 limit, loading with its hooks, removing
// in step with both thumbnail stores, and the batch's catalogue without thumbnails.
#include "core/base/filenames.h"
#include "core/catalogue/catalogue.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
class CatalogueCoreTest : public TempDirTest
{
protected:
    // Pictures p0.png ... of Width + i x Height pixels, each a different colour.
    QStringList Pictures(int count, int width = 30, int height = 20)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QImage img(width + i, height, QImage::Format_BGR888);
            img.fill(QColor(10 * i, 100, 200));
            files << WriteFile(QStringLiteral("p%1.png").arg(i), EncodePicture(img, "png"));
        }
        return files;
    }
};

TEST_F(CatalogueCoreTest, CandidatesAreExistingPicturesUpToTheLimitAndTheOthersAreNamed)
{
    Catalogue catalogue(false);
    const QString text = WriteFile(QStringLiteral("notes.txt"), "x");
    const QStringList three = Pictures(3);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner.png")));
    ASSERT_EQ(::symlink("kreis.png", QFile::encodeName(PathOf(QStringLiteral("kreis.png")))), 0);
    struct Row {
        const char* what;
        QStringList offered;
        int expected;
        QStringList skipped; // the lines naming what was left out
    };
    const Row rows[] = {
        { "pictures", three, 3, {} },
        { "a text file, a missing picture, a folder and a link loop are named",
            { text, PathOf(QStringLiteral("fehlt.png")), three[0], PathOf("ordner.png"),
                PathOf("kreis.png") },
            1,
            { QStringLiteral("notes.txt\": kein bekanntes Bildformat"),
                QStringLiteral("fehlt.png\": Datei nicht gefunden"),
                QStringLiteral("ordner.png\": ein Ordner, keine Datei"),
                QStringLiteral("kreis.png\": symbolische Verknüpfungen zeigen im Kreis") } },
        { "nothing offered", {}, 0, {} },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const AddCandidates c = catalogue.Candidates(r.offered);
        EXPECT_EQ(c.Files.size(), r.expected);
        EXPECT_FALSE(c.LimitReached);
        ASSERT_EQ(c.Skipped.size(), r.skipped.size()) << c.Skipped.join('\n').toStdString();
        for (int k = 0; k < r.skipped.size(); ++k)
            EXPECT_TRUE(c.Skipped[k].endsWith(r.skipped[k])) << c.Skipped[k].toStdString();
    }

    // 498 already in the catalogue: two more fit, the third and later are named.
    QStringList many;
    for (int i = 0; i < 498; ++i)
        many << three[i % 3];
    ASSERT_EQ(catalogue.Load(many).Added, 498);
    const AddCandidates c = catalogue.Candidates(three + three);
    EXPECT_EQ(c.Files, (QStringList { three[0], three[1] }));
    EXPECT_TRUE(c.LimitReached);
    ASSERT_EQ(c.Skipped.size(), 4);
    EXPECT_TRUE(c.Skipped[0].contains(QStringLiteral("p2.png\": über der Grenze von 500")));
    const QString message = LoadingMessage(c, {}, 3);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Anzahl der Bilder ist auf 500 begrenzt\n")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("... und 1 weitere"))) << message.toStdString();
}

TEST_F(CatalogueCoreTest, NameThatIsNotUtf8LoadsAndReadsAsLatin1)
{
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xc4pfel.png"; // Latin-1 "Äpfel"
    const QByteArray png = EncodePicture(QImage(12, 8, QImage::Format_BGR888), "png");
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, png.constData(), size_t(png.size())), png.size());
    ::close(fd);
    Catalogue catalogue(false);
    const AddCandidates c = catalogue.Candidates({ FileNameFromBytes(name) });
    ASSERT_EQ(c.Files.size(), 1) << c.Skipped.join('\n').toStdString();
    ASSERT_EQ(catalogue.Load(c.Files).Added, 1);
    EXPECT_EQ(catalogue.At(0).PixelSize, QSize(12, 8));
    EXPECT_EQ(FileNameToBytes(catalogue.At(0).FileName), name);
    EXPECT_EQ(ReadableBaseName(catalogue.At(0).FileName), QStringLiteral("Äpfel.png"));
}

TEST_F(CatalogueCoreTest, LoadKeepsListOrderAndNamesWhatFails)
{
    Catalogue catalogue;
    QStringList files = Pictures(3);
    files.insert(1, WriteFile(QStringLiteral("kaputt.png"), "not a picture"));
    QList<int> added, failed;
    CatalogueLoadHooks hooks;
    hooks.Added = [&](int index, int picture) { added << index << picture; };
    hooks.Failed = [&](int index) { failed << index; };
    const CatalogueLoadResult result = catalogue.Load(files, hooks);
    EXPECT_EQ(result.Added, 3);
    EXPECT_FALSE(result.Cancelled);
    ASSERT_EQ(result.Problems.size(), 1);
    EXPECT_TRUE(result.Problems[0].contains("kaputt.png")) << result.Problems[0].toStdString();
    EXPECT_EQ(failed, QList<int> { 1 });
    EXPECT_EQ(added, (QList<int> { 0, 0, 2, 1, 3, 2 }));
    ASSERT_EQ(catalogue.Count(), 3);
    EXPECT_EQ(catalogue.At(1).PixelSize, QSize(31, 20));
    EXPECT_LT(catalogue.At(1).Ratio, 0); // landscape
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 3);
    EXPECT_EQ(catalogue.Thumbnails(true).Count(), 3);
}

TEST_F(CatalogueCoreTest, CancelStopsBeforeTheNextFile)
{
    Catalogue catalogue;
    CatalogueLoadHooks hooks;
    hooks.Continue = [](int index) { return index < 2; };
    const CatalogueLoadResult result = catalogue.Load(Pictures(4), hooks);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(catalogue.Count(), 2);
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 2);
}

TEST_F(CatalogueCoreTest, RemovingKeepsPicturesAndThumbnailsInStep)
{
    Catalogue catalogue;
    catalogue.Load(Pictures(5));
    QImage fourth;
    catalogue.Thumbnails(false).Get(4, fourth);
    catalogue.Remove({ 3, 2, 3, 9, -1 }); // any order; duplicates and strays ignored
    ASSERT_EQ(catalogue.Count(), 3);
    EXPECT_TRUE(catalogue.At(2).FileName.endsWith("p4.png"));
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 3);
    EXPECT_EQ(catalogue.Thumbnails(true).Count(), 3);
    QImage thumb;
    catalogue.Thumbnails(false).Get(2, thumb);
    EXPECT_EQ(thumb, fourth);
    catalogue.Clear();
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 0);
}

TEST_F(CatalogueCoreTest, WithoutThumbnailsSizesAndRatiosOnly)
{
    Catalogue catalogue(false);
    EXPECT_FALSE(catalogue.HasThumbnails());
    const QStringList files = { WriteFile(QStringLiteral("hoch.jpg"), JpegBytes(Quarters(40, 60))),
        WriteFile(
            QStringLiteral("quer.jpg"), WithExifOrientation(JpegBytes(Quarters(40, 60)), 6)) };
    ASSERT_EQ(catalogue.Load(files).Added, 2);
    EXPECT_EQ(catalogue.At(0).PixelSize, QSize(40, 60));
    EXPECT_EQ(catalogue.At(1).PixelSize, QSize(60, 40)); // turned as the camera meant it
    EXPECT_EQ(catalogue.Ratios(), (std::vector<double> { 40.0 / 60, -(40.0 / 60) }));
}
} // namespace
