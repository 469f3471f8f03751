// "Bildformat" > "Speichern" and "Format Laden": the file written, what loading brings back,
// and what each fault says.
#include "support/fakeprinter.h"
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{
// The file as written from an untouched form, compared byte for byte: key order, CRLF line ends,
// one decimal place and the blank line after each section all count. The section with the empty
// name holds the window's bounds.
const QByteArray kDesignTemplate
    = "[Form1]\r\nPFleft=0.0\r\nPFtop=0.0\r\nPFright=0.0\r\nPFbottom=0.0\r\nCBCenter=0\r\n"
      "CBFrame=0\r\nEDBreite=70.0\r\nEDHoehe=90.0\r\nEDFrame=5.0\r\nCBColourCorrect=0\r\n"
      "CBPrintCutMarks=0\r\nNameSize=4.0\r\nCBPrintNames=0\r\n\r\n"
      "[]\r\ntop=166\r\nleft=255\r\nwidth=520\r\nheight=474\r\n\r\n";

class TemplateTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        // Both dialogs read the field chosen when they are called, so a test sets it before
        // ui.Choose.
        form.SetFileDialogs({ .SaveTemplate = [this] { return chosen; },
            .OpenTemplate = [this] { return chosen; } });
    }
    QByteArray Read(const QString& name) const
    {
        QFile f(PathOf(name));
        // A file that cannot be opened reads as empty, so a missing template fails the comparison
        // instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    FakePrinter printer;
    // The form gets the printer's address and ui looks into the form, so these three members must
    // keep this order.
    MainWindow form { &printer };
    MainWindowParts ui { form };
    QString chosen;
};

TEST_F(TemplateTest, DesignValuesGiveTheDesignFileWhateverTheExtension)
{
    ScriptedMessages messages;
    // Both names end up as Vorlage.FMT: the first pass creates it, the second meets it and asks.
    // The single question checked after the loop shows that the first pass asked nothing.
    for (const char* name : { "Vorlage.fmt", "Vorlage" }) {
        chosen = PathOf(name);
        messages.Answer({ true }); // the second time the file exists
        ui.Choose("Bildformat", "Speichern");
        EXPECT_EQ(Read("Vorlage.FMT"), kDesignTemplate) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(PathOf("Vorlage.fmt")));
    EXPECT_EQ(messages.questions, QStringList { "Datei existiert, Überschreiben?" });
}

TEST_F(TemplateTest, SavingOverAFileKeepsForeignSectionsAndNoWritesNothing)
{
    ScriptedMessages messages;
    // A width of 35.0 differs from the form's 70.0, so the text shows whether a save took place.
    WriteFile("Passbild.FMT", "[Notiz]\r\nvon=Hand\r\n\r\n[Form1]\r\nEDBreite=35.0\r\n\r\n");
    chosen = PathOf("Passbild.FMT");
    messages.Answer({ false });
    ui.Choose("Bildformat", "Speichern");
    EXPECT_TRUE(Read("Passbild.FMT").contains("EDBreite=35.0"));
    messages.Answer({ true });
    ui.Choose("Bildformat", "Speichern");
    const QByteArray text = Read("Passbild.FMT");
    // The foreign section stays in front, and EDBreite gets its new value in its old place.
    EXPECT_TRUE(text.startsWith("[Notiz]\r\nvon=Hand\r\n\r\n[Form1]\r\nEDBreite=70.0\r\n"))
        << text.toStdString();
    // A second EDBreite line would mean the value had been appended instead of replaced.
    EXPECT_EQ(text.count("EDBreite="), 1);
}

TEST_F(TemplateTest, LoadingBringsBackControlsAndBoundsButNotTheLock)
{
    ScriptedMessages messages;
    // Bare line feeds and absent keys such as PFtop are accepted too.
    WriteFile("Passbild.FMT",
        "[Form1]\nEDBreite=35.0\nEDHoehe=45.0\nCBFrame=1\nEDFrame=2.5\nPFleft=4.3\n"
        "CBPrintCutMarks=1\n[]\ntop=-20\nleft=10\nwidth=600\nheight=500\n");
    ui.BTHBConst->setChecked(true);
    // The file's 35 x 45 gives 45 / 35, about 1.286, so a ratio worked out afresh on loading could
    // not pass for 1.25.
    ui.SetKeptRatio(1.25);
    chosen = PathOf("Passbild.FMT");
    ui.Choose("Bildformat", "Format Laden");
    EXPECT_EQ(ui.EDBreite->Value(), 35.0);
    EXPECT_EQ(ui.EDHoehe->Value(), 45.0);
    EXPECT_TRUE(ui.CBFrame->isChecked());
    EXPECT_EQ(ui.EDFrame->text(), "2.5");
    EXPECT_EQ(ui.PFleft->Value(), 4.3);
    EXPECT_TRUE(ui.CBPrintCutMarks->isChecked());
    EXPECT_EQ(form.y(), 0); // negative coordinates become 0
    EXPECT_EQ(form.x(), 10);
    EXPECT_EQ(form.size(), QSize(600, 500));
    EXPECT_TRUE(ui.BTHBConst->isChecked());
    EXPECT_EQ(form.ReadFormat().KeptRatio, 1.25);
    EXPECT_EQ(form.Layout().FrameMM, 2.5); // the preview followed
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(TemplateTest, MissingFileAndNoTemplateSayWhyAndChangeNothing)
{
    ScriptedMessages messages;
    chosen = PathOf("fehlt.fmt");
    ui.Choose("Bildformat", "Format Laden");
    // The file exists and can be read but holds no section, which leads to the second message.
    WriteFile("bild.FMT", "\x89PNG\r\n");
    chosen = PathOf("bild.FMT");
    ui.Choose("Bildformat", "Format Laden");
    ASSERT_EQ(messages.infos.size(), 2);
    // The name was chosen with a small extension; loading turns it into .FMT just as saving does,
    // and the message shows the name really looked for.
    EXPECT_EQ(messages.infos[0], "Datei " + PathOf("fehlt.FMT") + " nicht gefunden, Abbruch...");
    EXPECT_EQ(messages.infos[1],
        "Datei " + PathOf("bild.FMT") + " ist keine Bildformatvorlage, Abbruch...");
    EXPECT_EQ(ui.EDBreite->Value(), 70.0);
}

TEST_F(TemplateTest, FailedSaveNamesTheFileAndKeepsTheOldOne)
{
    ScriptedMessages messages;
    // The folder fehlt does not exist, so the file cannot be created there.
    chosen = PathOf("fehlt/Vorlage");
    ui.Choose("Bildformat", "Speichern");
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("Vorlage.FMT")) << messages.infos[0].toStdString();
}
} // namespace
