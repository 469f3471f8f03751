// "kelvora --print --gray-wedge[=N]": one gray wedge without a window, into a PDF, checked as a
// reader of the PDF sees it; the words it takes and refuses.
#include "app/commandline.h"
#include "batchrun.h"
#include "core/colour/colordialogmodel.h"
#include "core/print/printergeometry.h"
#include "support/tempdir.h"
#include "ui/printer/graywedgesheet.h"
#include "ui/printer/qtprinterdevice.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{
// Sets up what a correct wedge page looks like, runs the real program, and compares the PDF it
// wrote with that. SetUp works out the printer geometry and resolution inside the test process,
// Print starts the program in the test's folder, and Check hands both sides to CheckGrayWedgePdf.
// The tests pass the relative name w.pdf and look at the absolute path in pdf, so the two meet
// only because the program runs in that folder. The command line test needs none of this and only
// parses words.
class BatchGrayWedgeTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        pdf = PathOf(QStringLiteral("w.pdf"));
        // The geometry of the PDF file printer that --output prints on.
        QtPrinterDevice device;
        device.SelectPdfFile(pdf);
        // A fatal failure here keeps the test body from running, so Check never works with a
        // geometry that was not read.
        ASSERT_TRUE(ReadPrinterGeometry(device, g));
        deviceDpi = device.DeviceCaps(DeviceCap::LogPixelsX);
        // The expectation for runs without --colour; those tests pass it to Check unchanged.
        ResetColorCorrection(identity);
    }
    ProgramRun Print(const QStringList& args) const
    {
        return RunKelvora(QStringList { QStringLiteral("--print") } + args, dir.path());
    }
    void Check(int dpi, int n, const ColorCorrection& correction)
    {
        // Two resolutions go in: deviceDpi is the PDF printer's own, read in SetUp, while dpi is
        // the one the wedge itself is expected to have.
        CheckGrayWedgePdf(
            pdf, deviceDpi, QPoint(g.OffsetXPx, g.OffsetYPx), g, dpi, n, correction, dir.path());
    }

    QString pdf;
    PageGeometry g;
    int deviceDpi = 0;
    ColorCorrection identity;
};
} // namespace

TEST(GrayWedgeCommandLine, PositionAndTheWordsThatGoWithIt)
{
    struct Case {
        QStringList args;
        // Position 0 is valid, so a refusal needs a negative marker.
        int wedge; // -1: a usage error
    };
    // Without a number the position is 1, which differs from an explicit 0. An empty, non-numeric,
    // negative or overflowing number is refused and does not fall back to 1.
    const Case cases[] = {
        { { "--print", "--gray-wedge" }, 1 },
        { { "--print", "--gray-wedge=0" }, 0 },
        { { "--print", "--gray-wedge=3", "--dpi", "150", "--output", "w.pdf" }, 3 },
        { { "--print", "--gray-wedge", "--paper", "A5", "--landscape", "--printer", "p" }, 1 },
        { { "--print", "--gray-wedge=-1" }, -1 },
        { { "--print", "--gray-wedge=" }, -1 },
        { { "--print", "--gray-wedge=x" }, -1 },
        { { "--print", "--gray-wedge=99999999999" }, -1 },
        { { "--gray-wedge" }, -1 }, // only with --print
        { { "--print", "--gray-wedge", "a.jpg" }, -1 }, // the wedge replaces the pictures
        { { "--print", "--gray-wedge", "--format", "100x150" }, -1 },
        { { "--print", "--gray-wedge", "--template", "a.FMT" }, -1 },
        { { "--print", "--gray-wedge", "--printer", "p", "--output", "w.pdf" }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = ParseCommandLine(c.args);
        // For refused words only the presence of an error counts; the options are not looked at.
        if (c.wedge < 0) {
            EXPECT_FALSE(cl.Error.isEmpty());
            continue;
        }
        EXPECT_TRUE(cl.Error.isEmpty()) << cl.Error.toStdString();
        // Must be fatal, since the next line dereferences the optional. It ends the whole test, so
        // later cases are not tried.
        ASSERT_TRUE(cl.Options.GrayWedge.has_value());
        EXPECT_EQ(*cl.Options.GrayWedge, c.wedge);
    }
    EXPECT_TRUE(CommandLineHelp().contains(QStringLiteral("--gray-wedge[=N]")));
}

TEST_F(BatchGrayWedgeTest, WedgeIntoAPdf)
{
    const ProgramRun run = Print({ "--gray-wedge=3", "--output", "w.pdf" });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Graukeil 3 gedruckt"))) << run.err.toStdString();
    // No --dpi was given, so this also pins the default of 300.
    Check(300, 3, identity);
    // No partial file may stay beside the finished PDF.
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));
}

TEST_F(BatchGrayWedgeTest, DefaultPositionAtTheResolutionAsked)
{
    // The bare option must give position 1, and 150 must replace the default of 300.
    const ProgramRun run = Print({ "--gray-wedge", "--dpi", "150", "--output", "w.pdf" });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    Check(150, 1, identity);
}

TEST_F(BatchGrayWedgeTest, WedgeOffTheSheetFailsAndKeepsTheOldFile)
{
    // A4 at 600 dpi, 4.2 mm strips: 288 mm of printable height, so 28 x 10 mm + 9 mm do not fit.
    ASSERT_FALSE(WriteFile(QStringLiteral("w.pdf"), "%PDF-1.4 old").isEmpty());
    // By the figures above, 28 needs 280 + 9 = 289 mm, 1 mm more than there is; 27 would need 279
    // mm. The output names the file just written, so a failing run has something to destroy.
    const ProgramRun run = Print({ "--gray-wedge=28", "--output", "w.pdf" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("Graukeil passt bei 28 x 10 mm nicht mehr auf die Seite, Abbruch")))
        << run.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Fails if the target is truncated or replaced before the program knows that the wedge fits.
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 old"));
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));
}

TEST_F(BatchGrayWedgeTest, WedgeThroughAColorFile)
{
    // The file's curves as the colour dialog derives them from its controls.
    WriteFile(QStringLiteral("x.kvc"),
        "[ColorDLG]\nSBRgamma=60\nSBBKontrast=-40\nSBhighOff=-20\n\n[]\nCP1X=240\nCP1Y=90\n"
        "CP2X=80\nCP2Y=90\n\n");
    ColorCorrection expected;
    // The model works on expected itself: the positions set below, the same numbers as in the
    // file, reach its curves through DeriveCurves.
    ColorDialogModel model(expected);
    model.SetPosition(Bar::SBRgamma, 60);
    model.SetPosition(Bar::SBBKontrast, -40);
    model.SetPosition(Bar::SBhighOff, -20);
    model.DeriveCurves();
    // Guards the comparison: with curves left at zero, a program that ignored the file could pass
    // as well.
    ASSERT_NE(expected.Curves[0].Gamma, 0.0);
    ASSERT_NE(expected.Curves[2].Contrast, 0.0);

    const ProgramRun run = Print({ "--gray-wedge=3", "--colour", "x.kvc", "--output", "w.pdf" });
    // Only exit code 2 together with a message naming the option counts as a build without it; any
    // other failure goes on to the assertion below.
    if (run.exitCode == 2 && run.err.contains(QStringLiteral("\"--colour\"")))
        GTEST_SKIP() << "this build has no --colour";
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    Check(300, 3, expected);
}
