/*
 * Feeds word lists to ParseCommandLine and checks the Error and Options it returns; no program is
 * started and the files named are never created. An empty Error means the line was accepted, so
 * the tests check it before they trust the options. Settings that may be absent are optionals,
 * which keeps "not given" apart from every real value. The last test checks the paper name lookup
 * on its own.
 */
#include "app/commandline.h"

#include <gtest/gtest.h>

TEST(CommandLine, OptionsAreRead)
{
    // Mixes both spellings of a value, "--frame=3" and "--dpi 300", and puts options before and
    // after each other's values to show that each takes just its own word.
    const CommandLine cl = ParseCommandLine(
        { "--print", "--format", "76.9x76.9", "--frame=3", "--center", "--margins", "auto",
            "--cut-marks", "--names=4.5", "--dpi", "300", "--colour-correction", "--paper",
            "letter", "--landscape", "--output", "out.pdf", "a.jpg", "--", "--odd.jpg" });
    ASSERT_TRUE(cl.Error.isEmpty()) << cl.Error.toStdString();
    const BatchOptions& o = cl.Options;
    EXPECT_TRUE(o.Print);
    // Compared exactly, without a tolerance: the text 76.9 must become the same double as the
    // literal.
    EXPECT_EQ(*o.WidthMM, 76.9);
    EXPECT_EQ(*o.HeightMM, 76.9);
    EXPECT_EQ(*o.FrameMM, 3.0);
    // "--names=4.5" has to do two things, switch the names on here and set their size in the next
    // check.
    EXPECT_TRUE(o.Center && o.AutoMargins && o.CutMarks && o.Names && o.UseColorCorrection);
    EXPECT_EQ(*o.NameSizeMM, 4.5);
    EXPECT_EQ(*o.Dpi, 300);
    EXPECT_EQ(o.Paper, QStringLiteral("letter"));
    EXPECT_TRUE(o.Landscape);
    EXPECT_EQ(o.Output, QStringLiteral("out.pdf"));
    // The bare "--" ends the options and is dropped itself, so "--odd.jpg" after it is a file and
    // not an unknown option.
    EXPECT_EQ(o.Files, QStringList({ "a.jpg", "--odd.jpg" }));
}

TEST(CommandLine, PictureQualityOptions)
{
    const CommandLine none = ParseCommandLine({ "--print", "a.jpg" });
    // Empty optionals show that nothing was asked for, which a default value could not.
    EXPECT_FALSE(none.Options.Scaling || none.Options.Sharpen || none.Options.Surface);
    EXPECT_FALSE(none.Options.Lossless);
    const CommandLine cl = ParseCommandLine({ "--print", "--scaling", "fast", "--sharpen=high",
        "--paper-surface", "matte", "--lossless", "a.jpg" });
    ASSERT_TRUE(cl.Error.isEmpty()) << cl.Error.toStdString();
    EXPECT_EQ(*cl.Options.Scaling, PrintScaling::Fast);
    EXPECT_EQ(*cl.Options.Sharpen, Sharpening::High);
    EXPECT_EQ(*cl.Options.Surface, PaperSurface::Matte);
    EXPECT_TRUE(cl.Options.Lossless);
}

TEST(CommandLine, ColorFileImpliesTheCorrectionWhenPrinting)
{
    const CommandLine print
        = ParseCommandLine({ "--print", "--colour", "warm.kvc", "--output", "o.pdf", "a.jpg" });
    ASSERT_TRUE(print.Error.isEmpty()) << print.Error.toStdString();
    EXPECT_EQ(print.Options.ColorFile, QStringLiteral("warm.kvc"));
    // No --colour-correction was given; naming the file alone switches it on.
    EXPECT_TRUE(print.Options.UseColorCorrection);

    // Without --print the window starts with the file loaded.
    const CommandLine window = ParseCommandLine({ "--colour=warm.kvc", "a.jpg" });
    ASSERT_TRUE(window.Error.isEmpty()) << window.Error.toStdString();
    EXPECT_EQ(window.Options.ColorFile, QStringLiteral("warm.kvc"));
    EXPECT_FALSE(window.Options.UseColorCorrection);
    // An empty file name is an error, not the same as leaving the option out.
    EXPECT_FALSE(ParseCommandLine({ "--print", "--colour=", "a.jpg" }).Error.isEmpty());
}

TEST(CommandLine, PrinterProfileWithItsIntent)
{
    // The first row pins the defaults, perceptual with black point compensation. In the last row
    // --no-bpc is followed by --bpc, and the later word wins.
    const struct {
        QStringList args;
        bool perceptual;
        bool bpc;
    } cases[] = {
        { { "--print", "--printer-profile", "p.icc", "a.jpg" }, true, true },
        { { "--print", "--printer-profile=p.icc", "--intent", "relative", "--no-bpc", "a.jpg" },
            false, false },
        { { "--print", "--printer-profile=p.icc", "--intent=perceptual", "--no-bpc", "--bpc",
              "a.jpg" },
            true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = ParseCommandLine(c.args);
        ASSERT_TRUE(cl.Error.isEmpty()) << cl.Error.toStdString();
        EXPECT_EQ(cl.Options.PrinterProfile, QStringLiteral("p.icc"));
        EXPECT_EQ(cl.Options.PerceptualIntent, c.perceptual);
        EXPECT_EQ(cl.Options.BlackPointCompensation, c.bpc);
    }
}

TEST(CommandLine, PresetByMenuTextWinsOverSize)
{
    // The text with its spaces is kept as a preset and leaves the width unset, whereas "76.9x76.9"
    // in the first test is read as a size.
    const CommandLine cl = ParseCommandLine({ "--print", "--format", "10 x 15", "a.jpg" });
    ASSERT_TRUE(cl.Error.isEmpty());
    EXPECT_EQ(cl.Options.PresetText, QStringLiteral("10 x 15"));
    EXPECT_FALSE(cl.Options.WidthMM.has_value());
}

TEST(CommandLine, WrongWordsAreUsageErrors)
{
    // A row proves its rule only if the rest of its line is valid, because any error satisfies the
    // check below; a second mistake would hide a rule that stopped working. Several values are
    // readable numbers and still refused: "nan", 1e9 mm and 0.01 mm as a width, and 0 dpi.
    // "10,5x10" shows that a decimal comma is not taken.
    const QStringList bad[] = {
        { "--print", "--frobnicate", "a.jpg" }, { "--print", "--format", "10x", "a.jpg" },
        { "--print", "--format", "0x10", "a.jpg" }, { "--print", "--format", "10,5x10", "a.jpg" },
        { "--print", "--dpi", "abc", "a.jpg" }, { "--print", "--dpi", "0", "a.jpg" },
        { "--print", "--margins", "-1", "a.jpg" }, { "--print", "--paper", "B99", "a.jpg" },
        { "--print", "--output" }, { "--print" }, { "--format", "100x150", "a.jpg" },
        { "--print", "--printer", "p", "--output", "o.pdf", "a" },
        { "--print", "--names=0", "a.jpg" }, { "--center=1", "--print", "a.jpg" },
        { "--print", "--format", "0.01x10", "a.jpg" }, { "--print", "--printer=", "a.jpg" },
        { "--print", "--frame", "nan", "a.jpg" }, { "--print", "--format", "1e9x10", "a.jpg" },
        { "--print", "--new-window", "a.jpg" }, // the batch opens no window
        { "--new-window=1", "a.jpg" }, { "--print", "--scaling", "lanczos", "a.jpg" },
        { "--print", "--sharpen", "Normal", "a.jpg" },
        { "--print", "--paper-surface", "satin", "a.jpg" }, { "--print", "--lossless=1", "a.jpg" },
        { "--scaling", "fast", "a.jpg" }, // print options without --print
        { "--print", "--gray-wedge", "--sharpen", "low" }, // a wedge is never sharpened
        { "--print", "--printer-profile=", "a.jpg" },
        { "--print", "--printer-profile", "p.icc", "--intent", "absolute", "a.jpg" },
        { "--print", "--intent", "relative", "a.jpg" }, // an intent without a profile
        { "--print", "--no-bpc", "a.jpg" },
        { "--print", "--printer-profile", "p.icc", "--bpc=1", "a.jpg" },
        { "--printer-profile", "p.icc", "a.jpg" }, // the window keeps it in its options
    };
    // Not fatal, so one run reports every line that was wrongly accepted, each with its words.
    for (const QStringList& args : bad)
        EXPECT_FALSE(ParseCommandLine(args).Error.isEmpty()) << args.join(' ').toStdString();
}

TEST(CommandLine, PlainFilesOpenTheWindow)
{
    // A lone "-" counts as a file name, and a name with a space stays one entry, since the words
    // arrive already split.
    const CommandLine cl = ParseCommandLine({ "a.jpg", "b c.png", "-" });
    ASSERT_TRUE(cl.Error.isEmpty());
    EXPECT_FALSE(cl.Options.Print);
    EXPECT_EQ(cl.Options.Files, QStringList({ "a.jpg", "b c.png", "-" }));
    EXPECT_FALSE(cl.Options.NewWindow);

    // The same option is refused with --print or with a value, as the rows above show.
    const CommandLine own = ParseCommandLine({ "--new-window", "a.jpg" });
    ASSERT_TRUE(own.Error.isEmpty()) << own.Error.toStdString();
    EXPECT_TRUE(own.Options.NewWindow);
    EXPECT_EQ(own.Options.Files, QStringList { "a.jpg" });
    // --version answers whatever else is on the line, as --help does.
    EXPECT_TRUE(ParseCommandLine({ "--version", "--print" }).Options.Version);
}

TEST(CommandLine, PaperNames)
{
    // Upper and lower case are both accepted. Ids start at 0, so only a negative result means
    // unknown; the checks leave the actual ids open.
    EXPECT_GE(PaperSizeId(QStringLiteral("A4")), 0);
    EXPECT_GE(PaperSizeId(QStringLiteral("a5")), 0);
    EXPECT_GE(PaperSizeId(QStringLiteral("Letter")), 0);
    EXPECT_EQ(PaperSizeId(QStringLiteral("Serviette")), -1);
}
