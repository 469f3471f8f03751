// Format templates read without a window, as the batch reads them: the file name rule and the
// values the controls would hold after "Format Laden".
#include "core/layout/formattemplate.h"
#include "core/settings/settingsstore.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <gtest/gtest.h>

namespace
{
TEST(FormatTemplate, FileNameGetsTheTemplateExtension)
{
    const std::pair<const char*, const char*> rows[] = {
        { "Vorlage.fmt", "Vorlage.FMT" },
        { "Vorlage", "Vorlage.FMT" },
        { "/home/a/Passbild.txt", "/home/a/Passbild.FMT" },
        { "/home/a.b/Passbild", "/home/a.b/Passbild.FMT" }, // a dot in a folder is no extension
        { "a\\b.c", "a\\b.FMT" }, // '\' belongs to the name here
        { "/home/a/.fmt", "/home/a/.fmt.FMT" },
    };
    for (const auto& [chosen, expected] : rows)
        EXPECT_EQ(TemplateFileName(chosen), QString::fromUtf8(expected)) << chosen;
}

class FormatTemplateFile : public TempDirTest
{
protected:
    FormatTemplate Read(const QByteArray& text)
    {
        const QString file = WriteFile("t.FMT", text);
        SettingsStore store = SettingsStore::CreateIniFile(file);
        EXPECT_TRUE(IsFormatTemplate(store)) << text.toStdString();
        return ReadFormatTemplate(store, FormatTemplate());
    }
};

TEST_F(FormatTemplateFile, ValuesAsTheControlsHoldThem)
{
    struct Row {
        const char* what;
        QByteArray text;
        double width, height, left;
        bool frame, names;
    };
    const Row rows[] = {
        { "design example",
            "[Form1]\r\nPFleft=0.0\r\nCBFrame=0\r\nEDBreite=70.0\r\nEDHoehe=90.0\r\n"
            "CBPrintNames=0\r\n\r\n[]\r\ntop=166\r\n",
            70, 90, 0, false, false },
        { "CR-only lines, blanks around '=', lower case",
            "[form1]\rpfleft = 4.25\redbreite= 100 \rcbframe =1\r", 100, 90, 4.3, true, false },
        { "a BOM and a key without '='",
            "\xEF\xBB\xBF[Form1]\nEDHoehe\nEDHoehe=150\nCBPrintNames=1\n", 70, 150, 0, false,
            true },
        { "odd values read as 0", "[Form1]\nEDBreite=NAN\nEDHoehe=1e400\nPFleft=1,5\n", 0, 0, 0,
            false, false },
        { "unit or nothing after the number", "[Form1]\nEDBreite=70.0mm\nEDHoehe=\n", 0, 0, 0,
            false, false },
        { "the last of a duplicated key", "[Form1]\nEDBreite=10\nEDBreite=20\n", 20, 90, 0, false,
            false },
        // A stored minus zero is 0, or the edit would show "-0.0".
        { "minus zero", "[Form1]\nEDBreite=-0\nEDHoehe=-0.0\nPFleft=-0.04\n", 0, 0, 0, false,
            false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const FormatTemplate t = Read(r.text);
        EXPECT_EQ(t.Format.WidthMM, r.width);
        EXPECT_EQ(t.Format.HeightMM, r.height);
        EXPECT_DOUBLE_EQ(t.Format.Margins.Left, r.left);
        EXPECT_EQ(t.Format.FrameOn, r.frame);
        EXPECT_EQ(t.Names, r.names);
        EXPECT_TRUE(std::isfinite(t.Format.WidthMM));
        EXPECT_FALSE(std::signbit(t.Format.WidthMM) || std::signbit(t.Format.HeightMM)
            || std::signbit(t.Format.Margins.Left));
    }
}

TEST_F(FormatTemplateFile, NoTemplateWithoutItsSections)
{
    // A colour definition has a top level too (its markers and factors), and a template without
    // "Form1" holds nothing of the format.
    for (const QByteArray& text : { QByteArray(), QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16),
             QByteArray("[Andere]\nx=1\n"), QByteArray("[]\ntop=5\n"),
             QByteArray("[ColorDLG]\r\nSBYSat=100\r\n\r\n[]\r\nCP1X=240\r\nsf00= 1.00\r\n") }) {
        SettingsStore store = SettingsStore::CreateIniFile(WriteFile("x.FMT", text));
        EXPECT_FALSE(IsFormatTemplate(store));
    }
}

TEST_F(FormatTemplateFile, LowerCaseExtensionLoadsWhenNoUpperCaseOneExists)
{
    const QString lower = WriteFile("vorlage.fmt", "[Form1]\n");
    EXPECT_EQ(TemplateFileToLoad(lower), lower);
    const QString upper = WriteFile("vorlage.FMT", "[Form1]\n");
    EXPECT_EQ(TemplateFileToLoad(lower), upper);
    EXPECT_TRUE(TemplateFileToLoad(PathOf("fehlt.fmt")).isEmpty());
}

TEST_F(FormatTemplateFile, ANameWithAnExtensionOfItsOwnIsThatFile)
{
    WriteFile("urlaub.FMT", "[Form1]\n");
    const QString colour = WriteFile("urlaub.kvc", "[ColorDLG]\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.FMT"));
    const struct {
        QString chosen, expected;
    } rows[] = {
        { colour, colour }, // not the template beside it
        { PathOf("urlaub.2024"), PathOf("urlaub.FMT") }, // no such file: the extension replaced
        { PathOf("urlaub"), PathOf("urlaub.FMT") },
        { PathOf("ordner.FMT"), PathOf("ordner.FMT") }, // a folder: the reading says what it is
        { PathOf("fehlt.kvc"), QString() },
    };
    for (const auto& r : rows)
        EXPECT_EQ(TemplateFileToLoad(r.chosen), r.expected) << r.chosen.toStdString();
}
} // namespace

// What the window's "Speichern" writes: every key in the order of the controls, lengths as the
// one-decimal edits show them, and the same values read back.
TEST_F(FormatTemplateFile, WrittenAsTheWindowShowsItAndReadBack)
{
    FormatTemplate t;
    t.Format.Margins = { 3.0, 4.5, 0.0, 12.25 }; // top, left, right, bottom
    t.Format.Centre = true;
    t.Format.FrameOn = true;
    t.Format.WidthMM = 100;
    t.Format.HeightMM = 76.94; // shown as 76.9
    t.Format.FrameWidthMM = 3;
    t.CutMarks = true;
    t.NameSizeMM = 5.5;
    const QString file = PathOf("w.FMT");
    {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        WriteFormatTemplate(store, t);
        store.UpdateFile();
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(),
        "[Form1]\r\nPFleft=4.5\r\nPFtop=3.0\r\nPFright=0.0\r\nPFbottom=12.3\r\nCBCenter=1\r\n"
        "CBFrame=1\r\nEDBreite=100.0\r\nEDHoehe=76.9\r\nEDFrame=3.0\r\nCBColourCorrect=0\r\n"
        "CBPrintCutMarks=1\r\nNameSize=5.5\r\nCBPrintNames=0\r\n\r\n");

    SettingsStore store = SettingsStore::CreateIniFile(file);
    const FormatTemplate back = ReadFormatTemplate(store, FormatTemplate());
    EXPECT_EQ(back.Format.Margins.Left, 4.5);
    EXPECT_EQ(back.Format.Margins.Bottom, 12.3);
    EXPECT_EQ(back.Format.HeightMM, 76.9);
    EXPECT_TRUE(back.Format.Centre);
    EXPECT_TRUE(back.CutMarks);
    EXPECT_FALSE(back.Names);
    EXPECT_EQ(back.NameSizeMM, 5.5);
}
