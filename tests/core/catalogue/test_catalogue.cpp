// The catalogue without a window: adding with the 500 limit, loading with its hooks, removing
// in step with both thumbnail stores, and the batch's catalogue without thumbnails.
#include "core/base/filenames.h"
#include "core/catalogue/catalogue.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"
#include "support/testpictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace
{
class CatalogueCoreTest : public TempDirTest
{
protected:
    // Pictures p0.png ... of Width + i x Height pixels, each a different colour.
    QStringList Pictures(int count, int width = 30, int height = 20)
    {
        // The red part is 10 * i, so count may be at most 26: i = 25 gives 250, and 260 would be
        // no valid colour. A second call in the same test writes the same names again.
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
    // The target is relative and so resolves in the link's own folder, back to the link itself.
    ASSERT_EQ(::symlink("kreis.png", QFile::encodeName(PathOf(QStringLiteral("kreis.png")))), 0);
    struct Row {
        const char* what;
        QStringList offered;
        int expected;
        QStringList skipped; // the lines naming what was left out
    };
    // The expected lines are compared by their ends only, because the temporary folder in front
    // differs from run to run. They stand in the order in which the files were offered.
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
        // The loop below indexes c.Skipped by the expected size, so a different count has to end
        // the test first.
        ASSERT_EQ(c.Skipped.size(), r.skipped.size()) << c.Skipped.join('\n').toStdString();
        for (int k = 0; k < r.skipped.size(); ++k)
            EXPECT_TRUE(c.Skipped[k].endsWith(r.skipped[k])) << c.Skipped[k].toStdString();
    }

    // 498 already in the catalogue: two more fit, the third and later are named.
    QStringList many;
    // The same three files are repeated; the catalogue accepts a file more than once, so the limit
    // can be reached without 498 pictures on disk.
    for (int i = 0; i < 498; ++i)
        many << three[i % 3];
    ASSERT_EQ(catalogue.Load(many).Added, 498);
    const AddCandidates c = catalogue.Candidates(three + three);
    // Six are offered for 500 - 498 = 2 places: the first two in order are taken and the other
    // four are left for Skipped.
    EXPECT_EQ(c.Files, (QStringList { three[0], three[1] }));
    EXPECT_TRUE(c.LimitReached);
    ASSERT_EQ(c.Skipped.size(), 4);
    EXPECT_TRUE(c.Skipped[0].contains(QStringLiteral("p2.png\": über der Grenze von 500")));
    // With at most 3 lines to show, the four skipped files give three names and a closing line
    // that counts the remaining one.
    const QString message = LoadingMessage(c, {}, 3);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Anzahl der Bilder ist auf 500 begrenzt\n")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("... und 1 weitere"))) << message.toStdString();
}

TEST_F(CatalogueCoreTest, NameThatIsNotUtf8LoadsAndReadsAsLatin1)
{
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xc4pfel.png"; // Latin-1 "Äpfel"
    const QByteArray png = EncodePicture(QImage(12, 8, QImage::Format_BGR888), "png");
    // Created with the system's own call, so that the raw byte c4 reaches the disk without passing
    // through a Qt string.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, png.constData(), size_t(png.size())), png.size());
    ::close(fd);
    Catalogue catalogue(false);
    const AddCandidates c = catalogue.Candidates({ FileNameFromBytes(name) });
    ASSERT_EQ(c.Files.size(), 1) << c.Skipped.join('\n').toStdString();
    ASSERT_EQ(catalogue.Load(c.Files).Added, 1);
    // The size can only come from the opened file, so this shows that the name led back to the
    // same bytes on disk.
    EXPECT_EQ(catalogue.At(0).PixelSize, QSize(12, 8));
    EXPECT_EQ(FileNameToBytes(catalogue.At(0).FileName), name);
    EXPECT_EQ(ReadableBaseName(catalogue.At(0).FileName), QStringLiteral("Äpfel.png"));
}

TEST_F(CatalogueCoreTest, LoadKeepsListOrderAndNamesWhatFails)
{
    Catalogue catalogue;
    QStringList files = Pictures(3);
    // The list is now p0, kaputt, p1, p2, so from here on the position in the list and the number
    // in the catalogue differ.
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
    // Pairs of list index and picture number: file 0 became picture 0, file 2 picture 1 and file 3
    // picture 2. The failed file 1 uses up no picture number.
    EXPECT_EQ(added, (QList<int> { 0, 0, 2, 1, 3, 2 }));
    ASSERT_EQ(catalogue.Count(), 3);
    EXPECT_EQ(catalogue.At(1).PixelSize, QSize(31, 20));
    EXPECT_LT(catalogue.At(1).Ratio, 0); // landscape
    // Both stores must have skipped the broken file too, or each later thumbnail would belong to
    // the wrong picture.
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 3);
    EXPECT_EQ(catalogue.Thumbnails(true).Count(), 3);
}

TEST_F(CatalogueCoreTest, CancelStopsBeforeTheNextFile)
{
    Catalogue catalogue;
    CatalogueLoadHooks hooks;
    // The hook is asked with the index of the next file, so files 0 and 1 are loaded and the
    // answer for 2 ends the load. What was loaded before the stop stays.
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
    // Fetched before the removal, to compare with the thumbnail that has moved up to position 2
    // afterwards.
    catalogue.Thumbnails(false).Get(4, fourth);
    // Of 0 to 4 the pictures 0, 1 and 4 remain. If 3 were removed twice, picture 4, which had
    // moved into its place, would be lost as well.
    catalogue.Remove({ 3, 2, 3, 9, -1 }); // any order; duplicates and strays ignored
    ASSERT_EQ(catalogue.Count(), 3);
    EXPECT_TRUE(catalogue.At(2).FileName.endsWith("p4.png"));
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 3);
    EXPECT_EQ(catalogue.Thumbnails(true).Count(), 3);
    QImage thumb;
    catalogue.Thumbnails(false).Get(2, thumb);
    // Equal counts alone would not show that the right thumbnail was removed; the pixels do.
    EXPECT_EQ(thumb, fourth);
    catalogue.Clear();
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.Thumbnails(false).Count(), 0);
}

TEST_F(CatalogueCoreTest, WithoutThumbnailsSizesAndRatiosOnly)
{
    Catalogue catalogue(false);
    EXPECT_FALSE(catalogue.HasThumbnails());
    // Both files hold 40x60 pixels; the second differs by its orientation tag, so a size taken
    // from the stored pixels alone would come out wrong.
    const QStringList files = { WriteFile(QStringLiteral("hoch.jpg"), JpegBytes(Quarters(40, 60))),
        WriteFile(
            QStringLiteral("quer.jpg"), WithExifOrientation(JpegBytes(Quarters(40, 60)), 6)) };
    ASSERT_EQ(catalogue.Load(files).Added, 2);
    EXPECT_EQ(catalogue.At(0).PixelSize, QSize(40, 60));
    EXPECT_EQ(catalogue.At(1).PixelSize, QSize(60, 40)); // turned as the camera meant it
    // The ratio is the shorter side divided by the longer one, with the sign carrying the
    // direction: positive for portrait, negative for landscape. Both pictures therefore have the
    // same amount, 40 / 60.
    EXPECT_EQ(catalogue.Ratios(), (std::vector<double> { 40.0 / 60, -(40.0 / 60) }));
}

// Everything a load leaves behind, to compare loads made with different thread counts.
struct LoadOutcome {
    std::vector<QString> files;
    std::vector<QSize> sizes;
    std::vector<double> ratios;
    // Both lists stay empty for a catalogue that keeps no thumbnails.
    std::vector<QImage> thumbs, turned;
    QStringList problems;
    QString message;
    QStringList hooks; // "C3" asked before file 3, "A3>2" file 3 became picture 2, "F3" failed
    bool cancelled = false;
    int added = 0;
    // Goes false at the first hook called from another thread and stays so.
    bool hooksOnCallingThread = true;
};

// Copies the state of the whole catalogue, so after a second load it also holds the pictures of
// the first, while problems and added come from the one result passed in. The hook records and the
// message are left for LoadWith to fill.
LoadOutcome Snapshot(const Catalogue& catalogue, const CatalogueLoadResult& result)
{
    LoadOutcome o;
    for (int i = 0; i < catalogue.Count(); ++i) {
        o.files.push_back(catalogue.At(i).FileName);
        o.sizes.push_back(catalogue.At(i).PixelSize);
        o.ratios.push_back(catalogue.At(i).Ratio);
    }
    for (const bool rotated : { false, true }) {
        // A catalogue made without thumbnails must not be asked for its stores.
        if (!catalogue.HasThumbnails())
            break;
        const ThumbnailStore& store = catalogue.Thumbnails(rotated);
        EXPECT_EQ(store.Count(), catalogue.Count()) << "stores out of step with the list";
        // Runs over the store's own count, so that a store out of step is still copied without
        // asking it for entries it lacks.
        for (int i = 0; i < store.Count(); ++i) {
            QImage thumb;
            store.Get(i, thumb);
            (rotated ? o.turned : o.thumbs).push_back(thumb);
        }
    }
    o.problems = result.Problems;
    o.cancelled = result.Cancelled;
    o.added = result.Added;
    return o;
}

// Loads Files into Catalogue with Threads, stopping before file CancelAt (-1: never).
LoadOutcome LoadWith(Catalogue& catalogue, const QStringList& files, int threads, int cancelAt = -1)
{
    // The hooks write to this list without a lock, which relies on their being called on the
    // thread that called Load; the flag beside it records whether that held.
    QStringList hooks;
    bool onCallingThread = true;
    QThread* const caller = QThread::currentThread();
    CatalogueLoadHooks h;
    h.Continue = [&](int index) {
        onCallingThread &= QThread::currentThread() == caller;
        // Noted before the answer, so a cancelled load ends with the C entry of the file it
        // stopped at.
        hooks << QStringLiteral("C%1").arg(index);
        return index != cancelAt;
    };
    h.Added = [&](int index, int picture) {
        onCallingThread &= QThread::currentThread() == caller;
        hooks << QStringLiteral("A%1>%2").arg(index).arg(picture);
    };
    h.Failed = [&](int index) {
        onCallingThread &= QThread::currentThread() == caller;
        hooks << QStringLiteral("F%1").arg(index);
    };
    const CatalogueLoadResult result = catalogue.Load(files, h, threads);
    LoadOutcome o = Snapshot(catalogue, result);
    o.hooks = hooks;
    o.hooksOnCallingThread = onCallingThread;
    AddCandidates candidates;
    // Skipped stays empty, so the message depends on the result of the load alone.
    candidates.Files = files;
    o.message = LoadingMessage(candidates, result);
    return o;
}

void ExpectSame(const LoadOutcome& actual, const LoadOutcome& expected)
{
    EXPECT_EQ(actual.files, expected.files);
    EXPECT_EQ(actual.sizes, expected.sizes);
    EXPECT_EQ(actual.ratios, expected.ratios);
    // The loop below indexes both sides, so the counts must agree first. A failed ASSERT leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(actual.thumbs.size(), expected.thumbs.size());
    ASSERT_EQ(actual.turned.size(), expected.turned.size());
    for (std::size_t i = 0; i < actual.thumbs.size(); ++i) {
        // Byte for byte: the same format, size and pixels.
        EXPECT_EQ(actual.thumbs[i], expected.thumbs[i]) << "thumbnail " << i;
        EXPECT_EQ(actual.turned[i], expected.turned[i]) << "turned thumbnail " << i;
    }
    EXPECT_EQ(actual.problems, expected.problems);
    EXPECT_EQ(actual.message, expected.message);
    // The hooks must match in order too: with several threads they still have to come file by
    // file, as in a load with one.
    EXPECT_EQ(actual.hooks, expected.hooks);
    EXPECT_EQ(actual.cancelled, expected.cancelled);
    EXPECT_EQ(actual.added, expected.added);
    // Checked on its own and not against the expected outcome, as two loads that both broke the
    // rule would otherwise pass as equal.
    EXPECT_TRUE(actual.hooksOnCallingThread);
}

class ParallelLoadTest : public CatalogueCoreTest
{
protected:
    // Photos of several sizes, turned ones, damaged ones and files that cannot be read at all,
    // interleaved so that failures fall beside good pictures on every thread.
    QStringList Mix()
    {
        // One photo serves as the base of several files, which then differ only in what was done
        // to it: a tag, a cut at half its length or a false size in its header.
        const QByteArray photo = JpegBytes(PhotoLike(320, 240, 7));
        QStringList files;
        // Twelve files, of which e, h, i and j cannot be loaded. Tests refer to them by position,
        // such as index 2 for the turned photo and 11 for the last file, so a new file in the
        // middle shifts those numbers.
        files << WriteFile("a.jpg", photo)
              << WriteFile("b-hoch.jpg", JpegBytes(PhotoLike(180, 300, 8), 80, true))
              << WriteFile("c-gedreht6.jpg", WithExifOrientation(photo, 6))
              << WriteFile("d-abgeschnitten.jpg", photo.left(photo.size() / 2))
              << WriteFile("e-kaputt.jpg", "\xff\xd8 kein JPEG")
              << WriteFile("f.png", EncodePicture(HueWheel(97, 61), "png"))
              << WriteFile("g-gedreht8.jpg", WithExifOrientation(JpegBytes(HueWheel(64, 48)), 8))
              << WriteFile("h-riesig.jpg", WithJpegSize(photo, 60000, 60000))
              << WriteFile("i-leer.jpg", "") << PathOf("j-verschwunden.jpg")
              << WriteFile("k-gedreht3.jpg", WithExifOrientation(photo, 3))
              << WriteFile("l.jpg", JpegBytes(GreyRamp(5, 3)));
        return files;
    }
};

TEST_F(ParallelLoadTest, SeveralThreadsLoadExactlyWhatOneLoads)
{
    const QStringList files = Mix();
    Catalogue reference;
    // The load with one thread is the reference, so it is checked by itself first; otherwise all
    // loads could agree on a wrong result.
    const LoadOutcome one = LoadWith(reference, files, 1);
    // The mix is what it claims: good, turned, damaged but shown, and unreadable files.
    ASSERT_EQ(one.added, 8) << one.problems.join('\n').toStdString();
    // The photo of 320x240 has orientation 6, so its sides are exchanged. Nothing before it fails,
    // which is why file 2 is also picture 2.
    EXPECT_EQ(one.sizes[2], QSize(240, 320));
    // The truncated photo counts among the eight loaded pictures and still appears in the
    // problems: a file can be shown and reported at once.
    EXPECT_TRUE(one.problems.join('\n').contains("d-abgeschnitten.jpg"));
    EXPECT_EQ(one.hooks.filter(QStringLiteral("F")).size(), 4);

    // 16 is more than the twelve files, so some threads have nothing to do.
    for (const int threads : { 2, 3, 16 }) {
        SCOPED_TRACE(threads);
        Catalogue catalogue;
        ExpectSame(LoadWith(catalogue, files, threads), one);
    }
    // The batch's catalogue without thumbnails takes the same way.
    Catalogue bare1(false), bare2(false);
    ExpectSame(LoadWith(bare2, files, 2), LoadWith(bare1, files, 1));
}

TEST_F(ParallelLoadTest, CancelLeavesTheFilesBeforeItAndALoadableCatalogue)
{
    const QStringList files = Mix();
    Catalogue whole;
    const LoadOutcome all = LoadWith(whole, files, 1);
    struct Row {
        int threads;
        int cancelAt;
    };
    // Covers a stop before the first file, where nothing may be left in the catalogue, before the
    // last one, index 11, and in between. Files after the stop may not leave a trace, even if
    // another thread could already have begun them.
    const Row rows[] = { { 2, 0 }, { 2, 1 }, { 2, 5 }, { 3, 4 }, { 3, 11 }, { 16, 7 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.threads << " threads, cancel at " << r.cancelAt);
        Catalogue one, several;
        const LoadOutcome cancelled = LoadWith(several, files, r.threads, r.cancelAt);
        // The reference is cancelled at the same file, so problems, hooks and message are compared
        // for a stopped load too.
        ExpectSame(cancelled, LoadWith(one, files, 1, r.cancelAt));
        EXPECT_TRUE(cancelled.cancelled);
        // "A5>3" would mean that file 5 was added, so no entry may hold the index of the stopped
        // file before the sign.
        EXPECT_FALSE(cancelled.hooks.join(' ').contains(QStringLiteral("%1>").arg(r.cancelAt)));
        // The rest loaded afterwards completes the catalogue as one load would have.
        const LoadOutcome rest = LoadWith(several, files.mid(r.cancelAt), r.threads);
        // The snapshot covers the whole catalogue, so it can be compared with the full load. Hooks
        // and problems are left out, as they belong to the second part only and count its files
        // from 0.
        EXPECT_EQ(rest.files, all.files);
        EXPECT_EQ(rest.sizes, all.sizes);
        EXPECT_EQ(rest.thumbs, all.thumbs);
        EXPECT_EQ(rest.turned, all.turned);
    }
}

TEST_F(ParallelLoadTest, NearlyFullCatalogueTakesTheSameFilesWithAnyThreadCount)
{
    const QStringList small = Pictures(1);
    QStringList filler;
    // Leaves three places free for a mix with eight loadable files, so the limit is reached in the
    // middle of the load.
    for (int i = 0; i < Catalogue::MaxPictures - 3; ++i)
        filler << small[0];
    const QStringList files = Mix();
    Catalogue one, several;
    // Also loads with no hooks set at all, which has to work for any thread count.
    ASSERT_EQ(one.Load(filler, {}, 1).Added, Catalogue::MaxPictures - 3);
    ASSERT_EQ(several.Load(filler, {}, 2).Added, Catalogue::MaxPictures - 3);
    const LoadOutcome expected = LoadWith(one, files, 1);
    EXPECT_EQ(one.Count(), Catalogue::MaxPictures);
    // A thread that finishes a later file early must not take one of the three places from an
    // earlier file; the names, hooks and problems compared here would show it.
    ExpectSame(LoadWith(several, files, 2), expected);
}
} // namespace
