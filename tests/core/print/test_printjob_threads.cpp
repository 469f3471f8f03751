// The print loop on several threads against the same loop on one: the pictures are read and
// prepared ahead on worker threads, yet the recording printer must see exactly the same calls,
// bitmaps, progress texts and report, for good, damaged, unreadable, turned and changed pictures,
// with and without colour correction, when the resolution changes during the job, and when the
// job is cancelled while pictures are still being prepared. No more than two pictures are read
// ahead of the one drawn.
#include "core/colour/colorcorrection.h"
#include "core/layout/pagegeometry.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "support/fakeprinter.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"
#include "support/testpictures.h"

#include <QFile>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace
{
// A recording printer that counts the pictures handed to it, for a loader on another thread.
class CountingPrinter : public FakePrinter
{
public:
    void StretchDIBits(const QRect& dest, const QImage& bitmap) override
    {
        FakePrinter::StretchDIBits(dest, bitmap);
        ++drawn;
    }
    std::atomic<int> drawn { 0 };
};

// Everything a print leaves behind that must not depend on the number of threads.
struct PrintOutcome {
    QStringList calls; // every device call as text, in order
    QList<QImage> bitmaps; // the bitmaps handed over, in order
    QStringList progress; // progress texts, in order
    PrintReport report;
};

void ExpectSameOutcome(const PrintOutcome& one, const PrintOutcome& two)
{
    EXPECT_EQ(two.calls, one.calls);
    ASSERT_EQ(two.bitmaps.size(), one.bitmaps.size());
    for (qsizetype k = 0; k < one.bitmaps.size(); ++k)
        EXPECT_TRUE(two.bitmaps[k] == one.bitmaps[k]) << "bitmap " << k;
    EXPECT_EQ(two.progress, one.progress);
    EXPECT_EQ(two.report.PicturesPrinted, one.report.PicturesPrinted);
    EXPECT_EQ(two.report.PagesStarted, one.report.PagesStarted);
    EXPECT_EQ(two.report.PicturesLeftOut, one.report.PicturesLeftOut);
    EXPECT_EQ(two.report.Failures, one.report.Failures);
    EXPECT_EQ(two.report.Cancelled, one.report.Cancelled);
    EXPECT_EQ(two.report.Stopped, one.report.Stopped);
}

class PrintThreadsTest : public TempDirTest
{
protected:
    void SetUp() override { ASSERT_TRUE(ReadPrinterGeometry(printer, g)); }

    // A picture file of its own content (so a mix-up of the order shows), placed in a 2-column
    // grid of 40 x 30 mm places; LoadedSize is what the catalogue measured.
    void Add(const QString& name, const QByteArray& bytes, QSize loadedSize, bool rotated = false)
    {
        const int k = int(pictures.size());
        pictures.push_back({ WriteFile(name, bytes), rotated,
            { 10.0 + 45 * (k % 2), 10.0 + 35 * ((k / 2) % 4), 40, 30 }, loadedSize });
    }

    QByteArray Photo(int width, int height)
    {
        return JpegBytes(PhotoLike(width, height, std::uint32_t(++seed)), 92);
    }

    // Good, turned, damaged, unreadable, missing and changed pictures, in a mixed order.
    void AddMixedPictures()
    {
        Add("gut1.jpg", Photo(400, 300), QSize(400, 300));
        Add("hoch.jpg", Photo(300, 400), QSize(300, 400), true);
        const QByteArray cut = Photo(400, 300);
        Add("gekuerzt.jpg", cut.left(cut.size() / 2), QSize(400, 300));
        Add("gut2.jpg", Photo(640, 480), QSize(640, 480));
        Add("muell.jpg", QByteArray(2000, 'x'), QSize(400, 300));
        Add("getauscht.jpg", Photo(300, 400), QSize(400, 300));
        Add("gut3.png", EncodePicture(PhotoLike(500, 375, 99), "png"), QSize(500, 375));
        pictures.push_back({ PathOf("fehlt.jpg"), false, { 55, 115, 40, 30 }, QSize(400, 300) });
        Add("hoch2.jpg", Photo(450, 600), QSize(450, 600), true);
        Add("klein.jpg", Photo(80, 60), QSize(80, 60));
        Add("gut4.jpg", Photo(800, 600), QSize(800, 600));
    }

    PrintOutcome Print(int threads)
    {
        PrintOutcome outcome;
        FakePrinter device;
        hooks.Threads = threads;
        hooks.Progress = [&outcome](const QString& text) { outcome.progress << text; };
        const PrintReport report
            = PrintPictures(device, g, pictures, perPage, settings, color, hooks);
        outcome.calls = device.CallTexts();
        for (const RecordedCall& call : device.Calls())
            if (call.name == QLatin1String("StretchDIBits"))
                outcome.bitmaps << call.bitmap;
        outcome.report = report;
        return outcome;
    }

    FakePrinter printer; // 10 dots per mm, 4 mm unprintable strips
    PageGeometry g;
    std::vector<PrintPicture> pictures;
    int perPage = 4;
    PrintSettings settings;
    ColorCorrection color;
    PrintHooks hooks;
    int dpi = 150;
    int seed = 0;
};
} // namespace

TEST_F(PrintThreadsTest, TwoThreadsDrawExactlyWhatOneDraws)
{
    AddMixedPictures();
    ResetColorCorrection(color);
    for (auto& row : color.SatFactors)
        for (double& factor : row)
            factor = 1.4;
    hooks.OutputResolution = [this] { return dpi; };
    struct Row {
        const char* what;
        bool colorCorrect, cutMarks, names;
    };
    const Row rows[] = {
        { "plain", false, false, false },
        { "corrected", true, false, false },
        { "corrected with marks and names", true, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        settings.ColorCorrect = row.colorCorrect;
        settings.CutMarks = row.cutMarks;
        settings.Names = row.names;
        const PrintOutcome one = Print(1);
        // The mix must really hold every kind: printed, left out, failed.
        EXPECT_EQ(one.report.PicturesPrinted, 7);
        EXPECT_EQ(one.report.PicturesLeftOut, 2);
        EXPECT_EQ(one.report.Failures.size(), 4);
        EXPECT_EQ(
            one.progress.count(QStringLiteral("korrigiere Bild 2")), row.colorCorrect ? 1 : 0);
        for (int threads : { 2, 3, 8 }) {
            SCOPED_TRACE(threads);
            ExpectSameOutcome(one, Print(threads));
        }
    }
}

TEST_F(PrintThreadsTest, ResolutionChangedDuringTheJobPreparesAheadPicturesAgain)
{
    // Pictures prepared ahead for the resolution of their time must not reach the device at
    // the wrong size once the resolution changes (the window's setting may change while the
    // job lets events run).
    for (int k = 0; k < 8; ++k)
        Add(QStringLiteral("b%1.jpg").arg(k), Photo(1000, 750), QSize(1000, 750), k % 3 == 1);
    struct Row {
        const char* what;
        int from, to; // dpi before and from picture 3 on
    };
    const Row rows[] = {
        { "raised", 50, 200 },
        { "lowered", 200, 60 },
        { "raised below 10", 100, 3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto run = [&](int threads) {
            dpi = row.from;
            hooks.OutputResolution = [this] { return dpi; };
            hooks.SetOutputResolution = [this](int value) { dpi = value; };
            hooks.Step = [this, &row](int picture, int, int, int) {
                if (picture == 3)
                    dpi = row.to;
            };
            return Print(threads);
        };
        const PrintOutcome one = run(1);
        ASSERT_EQ(one.bitmaps.size(), 8);
        const int expected = std::max(row.to, 10);
        EXPECT_EQ(one.bitmaps[3].width(), OutputPixels(40, 30, expected, false).width());
        ExpectSameOutcome(one, run(2));
    }
}

TEST_F(PrintThreadsTest, LoaderHookPathGivesTheSameAsOneThread)
{
    // The loader hook runs on the worker threads as well; a thread-safe one gives the same job.
    for (int k = 0; k < 9; ++k)
        pictures.push_back({ QStringLiteral("/fotos/bild-%1.jpg").arg(k), k % 4 == 2,
            { 10.0 + 45 * (k % 2), 10.0 + 35 * ((k / 2) % 4), 40, 30 }, QSize() });
    std::mutex mutex;
    QStringList loaded;
    hooks.LoadPicture = [&](const QString& file) {
        {
            std::lock_guard lock(mutex);
            loaded << file;
        }
        if (file.endsWith(QLatin1String("bild-5.jpg")))
            throw std::runtime_error("Datei nicht lesbar: bild-5.jpg");
        const int k = file.section('-', -1).section('.', 0, 0).toInt();
        return PhotoLike(300 + 10 * k, 200 + 10 * k, std::uint32_t(k));
    };
    hooks.OutputResolution = [this] { return dpi; };
    const PrintOutcome one = Print(1);
    EXPECT_EQ(one.report.PicturesPrinted, 8);
    loaded.clear();
    ExpectSameOutcome(one, Print(2));
    loaded.sort();
    QStringList all;
    for (const PrintPicture& p : pictures)
        all << p.FileName;
    all.sort();
    EXPECT_EQ(loaded, all); // each read once
}

TEST_F(PrintThreadsTest, CancelWhilePicturesArePreparedAheadLeavesAValidReport)
{
    for (int k = 0; k < 10; ++k)
        Add(QStringLiteral("c%1.jpg").arg(k), Photo(800, 600), QSize(800, 600), k % 2 == 1);
    hooks.OutputResolution = [this] { return dpi; };
    struct Row {
        int cancelAt; // the poll answered with yes (1-based)
        int printed, pages;
    };
    // Pictures after the cancelled one may already be prepared: they are dropped, never drawn.
    // Cancelled before the first picture, the document is given up: no sheet at all.
    const Row rows[] = { { 1, 0, 0 }, { 2, 1, 1 }, { 5, 4, 1 }, { 6, 5, 2 }, { 10, 9, 3 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cancelAt);
        const auto run = [&](int threads) {
            int polls = 0;
            hooks.CancelRequested = [&polls, &row] { return ++polls == row.cancelAt; };
            return Print(threads);
        };
        const PrintOutcome one = run(1);
        const PrintOutcome two = run(2);
        EXPECT_TRUE(two.report.Cancelled);
        EXPECT_EQ(two.report.PicturesPrinted, row.printed);
        EXPECT_EQ(two.bitmaps.size(), row.printed);
        EXPECT_EQ(two.report.PagesStarted, row.pages);
        EXPECT_TRUE(two.report.Failures.isEmpty());
        ASSERT_FALSE(two.calls.isEmpty());
        EXPECT_EQ(two.calls.last(), row.printed > 0 ? "EndDoc" : "AbandonDoc");
        ExpectSameOutcome(one, two);
    }
}

TEST_F(PrintThreadsTest, AtMostTwoPicturesAheadOfTheOneDrawn)
{
    // Memory stays bounded however long the list: a picture is read only once the one two
    // places before it has been taken for drawing, so no more than three are held at a time.
    for (int k = 0; k < 16; ++k)
        pictures.push_back({ QStringLiteral("/fotos/bild-%1.jpg").arg(k), false,
            { 10.0 + 45 * (k % 2), 10.0 + 35 * ((k / 2) % 4), 40, 30 }, QSize() });
    CountingPrinter device;
    std::atomic<int> reads { 0 }, mostAhead { 0 };
    hooks.LoadPicture = [&](const QString&) {
        const int ahead = ++reads - device.drawn;
        int seen = mostAhead;
        while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) { }
        return PhotoLike(400, 300, 7);
    };
    hooks.OutputResolution = [this] { return dpi; };
    hooks.Threads = 2;
    const PrintReport report = PrintPictures(device, g, pictures, perPage, settings, color, hooks);
    EXPECT_EQ(report.PicturesPrinted, 16);
    EXPECT_EQ(reads, 16);
    EXPECT_LE(mostAhead, 3); // the one to be drawn and two prepared ahead
    EXPECT_GE(mostAhead, 1);
}
