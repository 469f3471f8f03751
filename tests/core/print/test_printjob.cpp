// The print loop on a recording printer: the exact device arithmetic (rectangles, the shift out of
// the unprintable strip, cut marks, names), page breaks, the 10 % rule, turned pictures, Escape,
// the output resolution raised to 10, pictures that cannot be read and a document that cannot be
// opened. Pictures come from a loader hook, so no file is read.
#include "core/catalogue/catalogue.h"
#include "core/colour/colorcorrection.h"
#include "core/layout/pagegeometry.h"
#include "core/print/picturesupply.h"
#include "core/print/printcommand.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "core/print/printorder.h"
#include "support/fakeprinter.h"
#include "support/picturefiles.h"
#include "support/scriptedmessages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace
{
QStringList CallsNamed(const RecordingDevice& device, const QString& name)
{
    QStringList out;
    for (const RecordedCall& c : device.Calls())
        if (c.name == name)
            out << c.ToString();
    return out;
}

QList<RecordedCall> Draws(const RecordingDevice& device)
{
    QList<RecordedCall> out;
    for (const RecordedCall& c : device.Calls())
        if (c.name == QLatin1String("StretchDIBits"))
            out << c;
    return out;
}

class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks.OutputResolution = [this] { return dpi; };
        hooks.LoadPicture = [](const QString&) { return Quarters(60, 40); };
        ASSERT_TRUE(ReadPrinterGeometry(printer, g));
    }

    // Count pictures of 40 x 30 mm in a 4-column grid starting at 10 mm, file names "p<k>.jpg".
    std::vector<PrintPicture> Grid(int count)
    {
        std::vector<PrintPicture> pictures;
        for (int k = 0; k < count; ++k)
            pictures.push_back({ QStringLiteral("/photos/p%1.jpg").arg(k), false,
                { 10.0 + 45 * (k % 4), 10.0 + 35 * ((k / 4) % 2), 40, 30 } });
        return pictures;
    }

    PrintReport Print(std::span<const PrintPicture> pictures, int perPage)
    {
        return PrintPictures(printer, g, pictures, perPage, settings, color, hooks);
    }

    FakePrinter printer; // 10 dots per mm, 4 mm unprintable strips
    PageGeometry g;
    PrintSettings settings;
    ColorCorrection color;
    int dpi = 100; // the 60 x 40 test picture is smaller than any place at this resolution
    PrintHooks hooks;
};
} // namespace

TEST(DeviceRects, TruncatedAndShiftedOutOfTheUnprintableStrip)
{
    struct Case {
        RectMM place;
        double frame;
        EdgeRect picture, frameRect;
    };
    // Positions cut toward zero (102.5 -> 102, 207.5 -> 207); the 40-pixel strip is subtracted,
    // or only as much of it as the picture lies inside the paper when it reaches into the strip.
    const Case cases[] = {
        { { 10.25, 20.75, 50.5, 30.25 }, 2, { 62, 167, 567, 470 }, { 42, 147, 587, 490 } },
        { { 10.25, 20.75, 50.5, 30.25 }, 0, { 62, 167, 567, 470 }, { 62, 167, 567, 470 } },
        { { 2, 3, 20, 10 }, 0, { 0, 0, 200, 100 }, { 0, 0, 200, 100 } },
        { { 2, 3, 20, 10 }, 1, { 0, 0, 200, 100 }, { -10, -10, 210, 110 } },
        { { 5, 5, 10, 10 }, 2, { 10, 10, 110, 110 }, { -10, -10, 130, 130 } },
    };
    FakePrinter printer;
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(printer, g));
    for (const Case& c : cases) {
        const PrintRects r = DeviceRectsFor(g, c.place, c.frame);
        const auto text = [](const EdgeRect& e) {
            return QStringLiteral("%1 %2 %3 %4").arg(e.Left).arg(e.Top).arg(e.Right).arg(e.Bottom);
        };
        EXPECT_EQ(text(r.Picture), text(c.picture)) << c.place.Left << " F " << c.frame;
        EXPECT_EQ(text(r.Frame), text(c.frameRect)) << c.place.Left << " F " << c.frame;
    }
}

TEST(OutputSize, HalvesToEvenAndTurnedPicturesExchanged)
{
    EXPECT_EQ(OutputPixels(100, 70, 254, false), QSize(1000, 700));
    EXPECT_EQ(OutputPixels(100, 70, 254, true), QSize(700, 1000));
    // 0.25 mm at 254 dpi: 2.5 pixels rounds to 2, 0.35 mm: 3.5 to 4.
    EXPECT_EQ(OutputPixels(0.25, 0.35, 254, false), QSize(2, 4));
}

TEST(WorkBitmap, ReducedOnlyWhenMoreThanTenPercentWider)
{
    struct Case {
        int loadedWidth, outputWidth, expectedWidth;
    };
    const Case cases[] = {
        { 1000, 909, 1000 }, // Round(999.9) = 1000 is not less than 1000
        { 1000, 908, 908 }, // Round(998.8) = 999 is
        { 1000, 1200, 1000 }, // never enlarged
        { 100, 50, 50 },
    };
    for (const PrintScaling scaling : { PrintScaling::Fine, PrintScaling::Fast })
        for (const Case& c : cases) {
            SCOPED_TRACE(scaling == PrintScaling::Fine ? "fine" : "fast");
            const QImage loaded = Quarters(c.loadedWidth, 20);
            QImage work;
            PrepareWorkBitmap(loaded, QSize(c.outputWidth, 10), work, scaling);
            EXPECT_EQ(work.width(), c.expectedWidth) << c.loadedWidth << " -> " << c.outputWidth;
            EXPECT_EQ(work.format(), QImage::Format_BGR888);
            EXPECT_EQ(work.height(), c.expectedWidth == c.loadedWidth ? 20 : 10);
        }
}

TEST(WorkBitmap, SharpenedOnlyWhenAskedAndForThePaper)
{
    // A grey step read for a 40 x 30 mm place at 300 dpi (472 x 354 pixels, not reduced).
    PrintHooks hooks;
    hooks.LoadPicture = [](const QString&) {
        QImage step(472, 354, QImage::Format_BGR888);
        step.fill(QColor(80, 80, 80));
        for (int y = 0; y < 354; ++y)
            std::memset(step.scanLine(y) + 3 * 236, 170, 3 * 236);
        return step;
    };
    const PrintPicture picture(QStringLiteral("/photos/step.jpg"), false, { 10, 10, 40, 30 });
    const QSize output = OutputPixels(40, 30, 300, false);
    const auto lightSideAtTheEdge = [&](Sharpening strength, PaperSurface paper) {
        PrintSettings s;
        s.Sharpen = strength;
        s.Paper = paper;
        const QImage bitmap = PreparePicture(picture, output, s, ColorCorrection(), hooks).bitmap;
        return int(bitmap.constScanLine(100)[3 * 236]);
    };
    EXPECT_EQ(lightSideAtTheEdge(Sharpening::Off, PaperSurface::Matte), 170);
    const int glossy = lightSideAtTheEdge(Sharpening::Standard, PaperSurface::Glossy);
    EXPECT_GT(glossy, 170);
    EXPECT_GT(lightSideAtTheEdge(Sharpening::Standard, PaperSurface::Matte), glossy);
}

TEST(WorkBitmap, FineFiltersWhereFastDropsPixels)
{
    // Stripes one pixel wide, reduced 3.4 times: dropping columns leaves full-contrast false
    // stripes, the filter an even grey.
    QImage stripes(680, 30, QImage::Format_BGR888);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 680; ++x)
            std::memset(stripes.scanLine(y) + 3 * x, x % 2 ? 255 : 0, 3);
    const auto contrast = [&](PrintScaling scaling) {
        QImage work;
        PrepareWorkBitmap(stripes, QSize(200, 9), work, scaling);
        int lo = 255, hi = 0;
        for (int x = 1; x + 1 < work.width(); ++x) { // the outermost pixels weigh a cut filter
            lo = std::min<int>(lo, work.constScanLine(4)[3 * x]);
            hi = std::max<int>(hi, work.constScanLine(4)[3 * x]);
        }
        return hi - lo;
    };
    EXPECT_EQ(contrast(PrintScaling::Fast), 255);
    EXPECT_LE(contrast(PrintScaling::Fine), 6);
    // Fine reads twice the output size where the reader can reduce while decoding.
    EXPECT_EQ(ReadSizeFor(QSize(1181, 827), PrintScaling::Fine), QSize(2362, 1654));
    EXPECT_EQ(ReadSizeFor(QSize(1181, 827), PrintScaling::Fast), QSize(1181, 827));
}

TEST(WorkBitmap, NearestNeighbourDropsRowsAndColumns)
{
    QImage source(4, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        source.setPixel(x, 0, qRgb(10 * x, 0, 0));
        source.setPixel(x, 1, qRgb(0, 10 * x, 0));
    }
    QImage dest;
    ReduceNearest(source, 2, 1, dest);
    ASSERT_EQ(dest.size(), QSize(2, 1));
    EXPECT_EQ(dest.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dest.pixel(1, 0), qRgb(20, 0, 0)); // column 2 taken, none averaged
}

TEST_F(PrintJobTest, PicturesAtTheirDeviceRectanglesWithOnePageBreak)
{
    const auto pictures = Grid(8);
    const PrintReport report = Print(pictures, 4);
    EXPECT_TRUE(report.Opened);
    EXPECT_EQ(report.PicturesPrinted, 8);
    EXPECT_EQ(report.PagesStarted, 2);
    EXPECT_EQ(printer.PageCount(), 2);
    const QStringList calls = printer.CallTexts();
    EXPECT_EQ(calls.first(), "BeginDoc");
    EXPECT_EQ(calls.last(), "EndDoc");
    EXPECT_EQ(calls.count("NewPage"), 1);
    const QList<RecordedCall> draws = Draws(printer);
    ASSERT_EQ(draws.size(), 8);
    // Picture 4 (0-based) is the first of page 2: after the page break.
    EXPECT_LT(calls.indexOf("NewPage"), calls.indexOf(draws[4].ToString()));
    EXPECT_GT(calls.indexOf("NewPage"), calls.indexOf(draws[3].ToString()));
    // The 60 x 40 source is smaller than 40 x 30 mm at 100 dpi, so it is sent as it is.
    EXPECT_EQ(draws[0].ToString(), "StretchDIBits 60 60 460 360 (60x40)");
    EXPECT_EQ(draws[5].ToString(), "StretchDIBits 510 410 910 710 (60x40)");
}

TEST_F(PrintJobTest, PageBreaksOnlyBetweenPictures)
{
    struct Case {
        int pictures, perPage, pages;
    };
    for (const Case& c :
        { Case { 8, 4, 2 }, Case { 9, 4, 3 }, Case { 1, 4, 1 }, Case { 4, 1, 4 } }) {
        printer.Clear();
        const PrintReport report = Print(Grid(c.pictures), c.perPage);
        EXPECT_EQ(report.PagesStarted, c.pages) << c.pictures << " at " << c.perPage;
        EXPECT_EQ(printer.CallTexts().count("NewPage"), c.pages - 1);
        EXPECT_EQ(printer.CallTexts().last(), "EndDoc");
    }
}

TEST_F(PrintJobTest, CutMarksAtTheFrameCorners)
{
    struct Case {
        bool at600;
        double frame;
        QStringList marks;
    };
    // FakePrinter: picture 60..460 x 60..360; 600 dpi (23.62 dots/mm, 95-pixel strip): the mark
    // is Trunc(23.62) = 23 long, picture at Trunc(236.2) - 95 = 141 ... Trunc(1181.1) - 95 = 1086,
    // Trunc(944.9) - 95 = 849.
    const Case cases[] = {
        { false, 2,
            { "MoveTo 40 50", "LineTo 40 40", "LineTo 50 40", "MoveTo 480 50", "LineTo 480 40",
                "LineTo 470 40", "MoveTo 480 370", "LineTo 480 380", "LineTo 470 380",
                "MoveTo 40 370", "LineTo 40 380", "LineTo 50 380" } },
        { false, 0,
            { "MoveTo 60 70", "LineTo 60 60", "LineTo 70 60", "MoveTo 460 70", "LineTo 460 60",
                "LineTo 450 60", "MoveTo 460 350", "LineTo 460 360", "LineTo 450 360",
                "MoveTo 60 350", "LineTo 60 360", "LineTo 70 360" } },
        { true, 0,
            { "MoveTo 141 164", "LineTo 141 141", "LineTo 164 141", "MoveTo 1086 164",
                "LineTo 1086 141", "LineTo 1063 141", "MoveTo 1086 826", "LineTo 1086 849",
                "LineTo 1063 849", "MoveTo 141 826", "LineTo 141 849", "LineTo 164 849" } },
    };
    for (const Case& c : cases) {
        if (c.at600)
            printer.SetA4At600Dpi();
        ASSERT_TRUE(ReadPrinterGeometry(printer, g));
        printer.Clear();
        settings.CutMarks = true;
        settings.FrameMM = c.frame;
        Print(Grid(1), 4);
        QStringList ordered;
        for (const QString& call : printer.CallTexts())
            if (call.startsWith("MoveTo") || call.startsWith("LineTo"))
                ordered << call;
        EXPECT_EQ(ordered, c.marks) << "600 dpi " << c.at600 << " F " << c.frame;
        EXPECT_TRUE(CallsNamed(printer, "SetPen").contains("SetPen #000000"));
    }
}

TEST_F(PrintJobTest, NameInsideOnWhiteOrInTheBorderBelow)
{
    struct Case {
        double nameSize, frame;
        QStringList calls;
    };
    // Font height Round(size * 10); TextExtent: 10 pixels per character of "p0.jpg" (60) and the
    // font height. The picture is 60..460 x 60..360.
    const Case cases[] = {
        { 4.5, 5,
            { "SetFontHeight 45 #000000", "SetPen #ffffff", "SetBrush #ffffff solid",
                "Rectangle 60 315 120 360", "TextOut 60 315 p0.jpg" } }, // 4.5 + 0.6 reaches 5
        { 4, 5, { "SetFontHeight 40 #000000", "SetBrush #ffffff clear", "TextOut 60 365 p0.jpg" } },
        { 2, 0,
            { "SetFontHeight 20 #000000", "SetPen #ffffff", "SetBrush #ffffff solid",
                "Rectangle 60 340 120 360", "TextOut 60 340 p0.jpg" } },
    };
    for (const Case& c : cases) {
        printer.Clear();
        settings.Names = true;
        settings.NameSizeMM = c.nameSize;
        settings.FrameMM = c.frame;
        Print(Grid(1), 4);
        const QStringList calls = printer.CallTexts();
        const int from = calls.indexOf(QRegularExpression("^SetFontHeight.*"));
        ASSERT_GE(from, 0);
        EXPECT_EQ(calls.mid(from, c.calls.size()), c.calls) << c.nameSize << " / " << c.frame;
    }
}

TEST_F(PrintJobTest, TenPercentRuleOnTheBitmapSent)
{
    // 90.9 mm and 90.8 mm at 254 dpi are 909 and 908 pixels; the picture is 1000 pixels wide.
    dpi = 254;
    hooks.LoadPicture = [](const QString&) { return Quarters(1000, 100); };
    std::vector<PrintPicture> pictures { { "a.jpg", false, { 10, 10, 90.9, 10 } },
        { "b.jpg", false, { 10, 30, 90.8, 10 } } };
    Print(pictures, 4);
    const QList<RecordedCall> draws = Draws(printer);
    ASSERT_EQ(draws.size(), 2);
    EXPECT_EQ(draws[0].bitmap.size(), QSize(1000, 100));
    EXPECT_EQ(draws[1].bitmap.size(), QSize(908, 100));
}

TEST_F(PrintJobTest, TurnedPictureReducedInItsOwnOrientationThenTurned)
{
    // Placed upright 50 x 100 mm; the file is landscape 2000 x 1000. At 254 dpi the output is
    // 1000 x 500 in the file's orientation, then turned counter-clockwise to 500 x 1000.
    dpi = 254;
    hooks.LoadPicture = [](const QString&) { return Quarters(2000, 1000); };
    std::vector<PrintPicture> pictures { { "a.jpg", true, { 10, 10, 50, 100 } } };
    Print(pictures, 4);
    const QList<RecordedCall> draws = Draws(printer);
    ASSERT_EQ(draws.size(), 1);
    const QImage& b = draws[0].bitmap;
    ASSERT_EQ(b.size(), QSize(500, 1000));
    // Counter-clockwise: the old top-right (green) is now top-left, the old top-left (red)
    // bottom-left.
    EXPECT_EQ(QColor(b.pixel(10, 10)), QColor(Qt::green));
    EXPECT_EQ(QColor(b.pixel(10, 990)), QColor(Qt::red));
    EXPECT_EQ(QColor(b.pixel(490, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(b.pixel(490, 990)), QColor(Qt::blue));
}

TEST_F(PrintJobTest, CancelKeepsThePagesDrawnSoFarAndAddsNoEmptyOne)
{
    struct Case {
        int cancelAt; // the poll answered with yes (1-based)
        int printed;
        int pages;
    };
    const Case cases[] = {
        { 6, 5, 2 }, // the partly filled second page is kept
        { 5, 4, 1 }, // right after a full sheet: no empty second one
        { 9, 8, 2 }, // never asked again after the last picture: all of it
        { 1, 0, 0 }, // before anything: the document is given up, not even one sheet
    };
    for (const Case& c : cases) {
        ScriptedMessages messages;
        FakePrinter printer;
        int polls = 0;
        hooks.CancelRequested = [&] { return ++polls == c.cancelAt; };
        const PrintReport report = PrintPictures(printer, g, Grid(8), 4, settings, color, hooks);
        EXPECT_EQ(report.Cancelled, c.cancelAt <= 8) << c.cancelAt;
        EXPECT_TRUE(messages.all.isEmpty()); // the window asks, not the print loop
        EXPECT_EQ(report.PicturesPrinted, c.printed) << c.cancelAt;
        EXPECT_EQ(Draws(printer).size(), std::size_t(c.printed)) << c.cancelAt;
        EXPECT_EQ(report.PagesStarted, c.pages) << c.cancelAt;
        if (c.printed > 0) {
            EXPECT_EQ(printer.PageCount(), c.pages) << c.cancelAt;
        }
        EXPECT_EQ(printer.CallTexts().last(), c.printed > 0 ? "EndDoc" : "AbandonDoc");
        EXPECT_TRUE(PrintProblems(report).isEmpty()) << c.cancelAt;
    }
}

TEST_F(PrintJobTest, PicturesLeftOutGiveNoBlankSheet)
{
    struct Case {
        const char* what;
        int pictures; // 4 to a sheet
        std::vector<int> failing; // 0-based
        int printed;
        int sheets; // 0: nothing was sent at all
    };
    const Case cases[] = {
        { "all printed", 8, {}, 8, 2 },
        { "the one picture of the last sheet", 5, { 4 }, 4, 1 },
        { "every picture of the last sheet", 8, { 4, 5, 6, 7 }, 4, 1 },
        { "every picture of the first sheet", 8, { 0, 1, 2, 3 }, 4, 1 },
        { "every picture of the middle sheet", 12, { 4, 5, 6, 7 }, 8, 2 },
        { "some of the last sheet", 8, { 5, 7 }, 6, 2 },
        { "not one picture", 5, { 0, 1, 2, 3, 4 }, 0, 0 },
        { "the only picture", 1, { 0 }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrinter printer;
        hooks.LoadPicture = [&c](const QString& file) {
            for (int k : c.failing)
                if (file == QStringLiteral("/photos/p%1.jpg").arg(k))
                    throw std::runtime_error(QStringLiteral("Datei %1 fehlt").arg(k).toStdString());
            return Quarters(60, 40);
        };
        const PrintReport report
            = PrintPictures(printer, g, Grid(c.pictures), 4, settings, color, hooks);
        EXPECT_EQ(report.PicturesPrinted, c.printed);
        EXPECT_EQ(report.Failures.size(), qsizetype(c.failing.size()));
        EXPECT_EQ(report.PagesStarted, c.sheets);
        const QStringList calls = printer.CallTexts();
        EXPECT_EQ(calls.count("NewPage"), std::max(c.sheets - 1, 0));
        EXPECT_EQ(report.NothingPrinted, c.printed == 0);
        if (c.printed == 0) {
            // Nothing reaches the destination: no job for a queue, the old PDF stays.
            EXPECT_EQ(calls.last(), "AbandonDoc");
            EXPECT_EQ(calls.count("EndDoc"), 0);
            const QStringList problems = PrintProblems(report);
            ASSERT_EQ(problems.size(), 1);
            EXPECT_TRUE(
                problems[0].startsWith(QStringLiteral("Kein Bild konnte gedruckt werden:\n")))
                << problems[0].toStdString();
            EXPECT_TRUE(problems[0].contains(QStringLiteral("Datei 0 fehlt")));
        } else {
            EXPECT_EQ(calls.last(), "EndDoc");
            // Every sheet holds a picture.
            int drawn = 0;
            for (const QString& call : calls) {
                if (call == "NewPage") {
                    EXPECT_GT(drawn, 0);
                    drawn = 0;
                }
                drawn += call.startsWith("StretchDIBits");
            }
            EXPECT_GT(drawn, 0);
        }
    }
}

TEST_F(PrintJobTest, CancelDeclinedPrintsTheSamePicture)
{
    int polls = 0;
    hooks.CancelRequested = [&] {
        ++polls;
        return false;
    };
    // The loader runs on the worker threads too, several at once and in any order.
    std::mutex mutex;
    QStringList loaded;
    hooks.LoadPicture = [&](const QString& file) {
        std::lock_guard lock(mutex);
        loaded << file;
        return Quarters(60, 40);
    };
    const auto pictures = Grid(3);
    const PrintReport report = Print(pictures, 4);
    EXPECT_FALSE(report.Cancelled);
    EXPECT_EQ(report.PicturesPrinted, 3);
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList { "/photos/p0.jpg", "/photos/p1.jpg", "/photos/p2.jpg" }));
    EXPECT_EQ(polls, 3); // asked before every picture
}

TEST_F(PrintJobTest, ResolutionBelowTenRaisedToTen)
{
    dpi = 0;
    int setTo = -1;
    hooks.SetOutputResolution = [&](int v) {
        setTo = v;
        dpi = v;
    };
    hooks.LoadPicture = [](const QString&) { return Quarters(200, 200); };
    std::vector<PrintPicture> pictures { { "a.jpg", false, { 10, 10, 254, 127 } } };
    Print(pictures, 4);
    EXPECT_EQ(setTo, 10);
    ASSERT_EQ(Draws(printer).size(), 1);
    EXPECT_EQ(Draws(printer)[0].bitmap.size(), QSize(100, 50)); // 10 and 5 inches at 10 dpi
}

TEST_F(PrintJobTest, UnreadablePictureNamedAndTheOthersPrinted)
{
    hooks.LoadPicture = [](const QString& file) {
        if (file.endsWith("p1.jpg"))
            throw std::runtime_error("Datei nicht gefunden: /photos/p1.jpg");
        return Quarters(60, 40);
    };
    const PrintReport report = Print(Grid(3), 4);
    EXPECT_EQ(report.PicturesPrinted, 2);
    EXPECT_EQ(report.Failures, QStringList { "Datei nicht gefunden: /photos/p1.jpg" });
    EXPECT_EQ(Draws(printer).size(), 2);
}

TEST_F(PrintJobTest, MissingFileThroughTheReaderNamesIt)
{
    hooks.LoadPicture = nullptr; // the program's own reader
    std::vector<PrintPicture> pictures { { "/nonexistent/gone.jpg", false, { 10, 10, 40, 30 } } };
    const PrintReport report = Print(pictures, 4);
    EXPECT_EQ(report.PicturesPrinted, 0);
    ASSERT_EQ(report.Failures.size(), 1);
    EXPECT_TRUE(report.Failures[0].contains("gone.jpg")) << report.Failures[0].toStdString();
    EXPECT_EQ(printer.CallTexts().last(), "AbandonDoc");
}

TEST_F(PrintJobTest, EmptyBitmapStopsWithItsReason)
{
    ScriptedMessages messages;
    hooks.LoadPicture = [](const QString&) { return QImage(); };
    const PrintReport report = Print(Grid(3), 4);
    EXPECT_TRUE(report.Stopped);
    EXPECT_EQ(report.StopReason, "Bitmap Größe 0 in Druckroutine, Abbruch");
    EXPECT_TRUE(messages.all.isEmpty());
    EXPECT_EQ(Draws(printer).size(), 0);
    EXPECT_EQ(printer.CallTexts().last(), "AbandonDoc");
    EXPECT_EQ(PrintProblems(report),
        QStringList {
            "Kein Bild konnte gedruckt werden: Bitmap Größe 0 in Druckroutine, Abbruch" });
}

TEST_F(PrintJobTest, DocumentThatCannotBeOpened)
{
    printer.FailBeginDoc("kein Drucker");
    const PrintReport report = Print(Grid(2), 4);
    EXPECT_FALSE(report.Opened);
    EXPECT_EQ(report.OpenError, "kein Drucker");
    EXPECT_EQ(report.PicturesPrinted, 0);
    EXPECT_TRUE(printer.Calls().isEmpty());
}

TEST_F(PrintJobTest, CorrectionChangedMidJobLeavesTheJobsCopy)
{
    // The colour dialog stays usable while the job lets events run: a change made after the
    // first picture (here every factor to 0, which would print grey) must not reach the rest.
    ResetColorCorrection(color);
    for (auto& row : color.SatFactors)
        for (double& factor : row)
            factor = 0.5;
    settings.ColorCorrect = true;
    hooks.Step = [this](int picture, int, int, int) {
        if (picture == 2)
            for (auto& row : color.SatFactors)
                for (double& factor : row)
                    factor = 0.0;
    };
    const auto pictures = Grid(3);
    ASSERT_EQ(Print(pictures, 4).PicturesPrinted, 3);
    const QList<RecordedCall> draws = Draws(printer);
    ASSERT_EQ(draws.size(), 3);
    EXPECT_NE(draws[0].bitmap, Quarters(60, 40).convertToFormat(draws[0].bitmap.format()));
    for (const RecordedCall& draw : draws)
        EXPECT_EQ(draw.bitmap, draws[0].bitmap);
}

TEST_F(PrintJobTest, PictureThatChangedSinceLoadingLeavesItsPlaceEmpty)
{
    // The catalogue read every picture as 60 x 40; at print time the files read as below.
    const struct {
        const char* file;
        QSize now;
        bool printed;
    } rows[] = {
        { "p0.jpg", QSize(60, 40), true },
        { "p1.jpg", QSize(40, 60), false }, // replaced by an upright one
        { "p2.jpg", QSize(30, 20), false }, // replaced by a smaller one
        { "p3.jpg", QSize(60, 40), true },
    };
    std::vector<PrintPicture> pictures = Grid(4);
    for (PrintPicture& p : pictures)
        p.LoadedSize = QSize(60, 40);
    hooks.LoadPicture = [&rows](const QString& file) {
        for (const auto& r : rows)
            if (file.endsWith(QLatin1String(r.file)))
                return Quarters(r.now.width(), r.now.height());
        return QImage();
    };
    const PrintReport report = Print(pictures, 4);
    EXPECT_EQ(report.PicturesPrinted, 2);
    EXPECT_EQ(report.PicturesLeftOut, 2);
    EXPECT_EQ(Draws(printer).size(), 2);
    ASSERT_EQ(report.Failures.size(), 2);
    int failure = 0;
    for (const auto& r : rows) {
        if (r.printed)
            continue;
        SCOPED_TRACE(r.file);
        const QString& text = report.Failures[failure++];
        EXPECT_TRUE(text.contains(QLatin1String(r.file))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("hat sich seit dem Laden geändert")));
        EXPECT_TRUE(text.contains(
            QStringLiteral("jetzt %1 x %2 statt 60 x 40").arg(r.now.width()).arg(r.now.height())))
            << text.toStdString();
    }
}

TEST_F(PrintJobTest, FilesSwappedOrDamagedAfterLoadingAreNamedThroughTheRealReader)
{
    QTemporaryDir folder;
    const auto path = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray upright = JpegBytes(Quarters(200, 300));
    const QStringList files { path("bleibt.jpg"), path("getauscht.jpg"), path("gekuerzt.jpg") };
    for (const QString& f : files)
        ASSERT_TRUE(write(f, upright));
    // Between loading and printing: one file is replaced by a landscape picture, one is cut
    // off; the catalogue has measured them before.
    Catalogue catalogue(false);
    CatalogueLoadHooks loadHooks;
    loadHooks.Added = [&](int index, int) {
        if (index == 1)
            write(files[1], JpegBytes(Quarters(300, 200)));
        if (index == 2)
            write(files[2], upright.left(upright.size() / 2));
    };
    ASSERT_EQ(catalogue.Load(files, loadHooks).Added, 3);

    FormatSettings format;
    format.Margins = { 10, 10, 10, 10 };
    const std::vector<double> ratios = catalogue.Ratios();
    const LayoutResult layout = LayoutPictures({ g, format, ratios });
    const std::vector<PrintPicture> pictures = PrintPicturesFor(catalogue, layout);
    hooks.LoadPicture = nullptr; // the program's own reader
    const PrintReport report = Print(pictures, layout.PerPage);
    EXPECT_EQ(report.PicturesPrinted, 1);
    EXPECT_EQ(Draws(printer).size(), 1);
    ASSERT_EQ(report.Failures.size(), 2);
    EXPECT_TRUE(report.Failures[0].contains(QStringLiteral("getauscht.jpg\" hat sich seit dem "
                                                           "Laden geändert (jetzt 300 x 200 "
                                                           "statt 200 x 300 Pixel)")))
        << report.Failures[0].toStdString();
    EXPECT_TRUE(report.Failures[1].contains(QStringLiteral("gekuerzt.jpg\" ist beschädigt "
                                                           "(Datei endet vorzeitig")))
        << report.Failures[1].toStdString();
}

TEST(PrintTexts, CountsInSingularWhereTheCountIsOne)
{
    const struct {
        int pictures, pages;
        const char* text;
    } rows[] = {
        { 1, 1, "1 Bild auf 1 Seite gedruckt" },
        { 2, 1, "2 Bilder auf 1 Seite gedruckt" },
        { 9, 2, "9 Bilder auf 2 Seiten gedruckt" },
        { 21, 11, "21 Bilder auf 11 Seiten gedruckt" },
    };
    for (const auto& r : rows)
        EXPECT_EQ(PrintedCountText(r.pictures, r.pages), QString::fromUtf8(r.text));
}

TEST(PrintTexts, WhereAChosenPdfWentIsSaid)
{
    PrintReport written;
    written.Opened = true;
    written.PicturesPrinted = 1;
    written.PagesStarted = 1;
    written.WrittenPdf = QStringLiteral("/home/anna/fotos.pdf");
    EXPECT_EQ(PdfWrittenText(written),
        QStringLiteral("1 Bild auf 1 Seite gedruckt in die PDF-Datei\n/home/anna/fotos.pdf"));
    PrintReport standIn = written; // the PDF for a missing printer is said with its own question
    standIn.SavedDocument = standIn.WrittenPdf;
    PrintReport failed = written;
    failed.DeliveryError = QStringLiteral("Speicher voll");
    PrintReport queue = written;
    queue.WrittenPdf.clear();
    for (const PrintReport& r : { standIn, failed, queue })
        EXPECT_EQ(PdfWrittenText(r), QString());
}
