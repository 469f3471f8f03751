// "Laden" and "Speichern" of the color dialog as a user meets them: the question before a file is
// replaced, the extension a bare name gets, and what a load or save that fails says and keeps.
#include "support/findchild.h"
#include "support/qstringprinter.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/windows/colordialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <gtest/gtest.h>

namespace
{
class ColorFilesDialogTest : public TempDirTest
{
protected:
    // Gives an empty array when the file can't be opened, so a missing file and an empty one look
    // alike; tests that care check the existence as well. Without the Text flag "\r\n" arrives
    // unchanged, which the byte comparisons need.
    QByteArray Read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the file dialogs of "Laden" and "Speichern" return.
    void ChooseToSave(const QString& name) { saveName = name.isEmpty() ? name : PathOf(name); }
    // Takes a full path, while ChooseToSave puts a bare name into the test's folder. An empty
    // string in either one stands for a cancelled dialog.
    void ChooseToLoad(const QString& path) { openName = path; }
    QScrollBar* BarOf(Bar bar) const { return FindChild<QScrollBar>(dlg, BarInfo(bar).name); }
    QPushButton* Button(const char* name) const { return FindChild<QPushButton>(dlg, name); }
    void SetUp() override
    {
        // The lambdas read the members only when a button asks for a name, so a test can choose a
        // file long after the dialog was set up.
        dlg.SetColorFileDialogs([this] { return openName; }, [this] { return saveName; });
    }

    ScriptedMessages messages;
    ColorCorrection correction;
    ColorDialog dlg { correction, nullptr };
    QString openName;
    QString saveName;
};
} // namespace

TEST_F(ColorFilesDialogTest, SaveAndLoadFromEitherSheet)
{
    BarOf(Bar::SBGSat)->setValue(170);
    ChooseToSave(QStringLiteral("gruen"));
    Button("Button4")->click(); // "Speichern" on "Farbsättigung"
    // The name was chosen as "gruen" alone; the ".kvc" has to come from the dialog.
    const QString file = PathOf(QStringLiteral("gruen.kvc"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(Read(file).contains("SBGSat=170\r\n"));

    // Moves the bar away from the saved 170, so that the load has something to change. It is also
    // the value the undo below must bring back.
    BarOf(Bar::SBGSat)->setValue(20);
    ChooseToLoad(file);
    Button("BTCload")->click(); // "Laden" on "Farbstich"
    EXPECT_EQ(BarOf(Bar::SBGSat)->value(), 170);
    // The bar counts in percent: 170 becomes the factor 1.7.
    EXPECT_EQ(correction.SatFactors[3][2], 1.7);
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();

    // Undo takes the load back as one step.
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(BarOf(Bar::SBGSat)->value(), 20);
}

TEST_F(ColorFilesDialogTest, ReplacingAFileAsksFirst)
{
    const QString file = WriteFile(QStringLiteral("alt.kvc"), "[ColorDLG]\r\nSBRSat=10\r\n");
    ChooseToSave(QStringLiteral("alt.kvc"));
    // The first answer is No: the old file must stay byte for byte as it was.
    messages.Answer({ false });
    Button("BTCSave")->click();
    EXPECT_EQ(
        messages.questions, QStringList { QStringLiteral("Datei existiert, Überschreiben?") });
    EXPECT_EQ(Read(file), QByteArray("[ColorDLG]\r\nSBRSat=10\r\n"));

    messages.Answer({ true });
    Button("BTCSave")->click();
    // 10 was the old file's value and 100 comes from the untouched bar, so this line proves that
    // the content was replaced.
    EXPECT_TRUE(Read(file).contains("SBRSat=100\r\n"));
}

TEST_F(ColorFilesDialogTest, FailuresNameTheFileAndChangeNothing)
{
    const QString folderGone = PathOf(QStringLiteral("fehlt/warm.kvc"));
    const QString notColor = WriteFile(QStringLiteral("bild.kvc"), "\x89PNG\r\n\x1a\n");
    const QString empty = WriteFile(QStringLiteral("leer.kvc"), "");
    const QString tooBig = PathOf(QStringLiteral("gross.kvc"));
    {
        // The inner block closes the file before it is loaded. Resizing gives 17 x 1024 x 1024 =
        // 17825792 bytes without writing any content.
        QFile f(tooBig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(17 * 1024 * 1024));
    }
    BarOf(Bar::SBMSat)->setValue(150);
    // One copy serves all the cases, because none of them may change the correction.
    const ColorCorrection before = correction;

    struct Case {
        const char* what;
        QString file;
        bool save;
    } cases[] = {
        { "a save into a missing folder", folderGone, true },
        { "a picture renamed", notColor, false },
        { "an empty file", empty, false },
        { "a file too large to read", tooBig, false },
        { "a file that is gone", PathOf(QStringLiteral("weg.kvc")), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count of one below belongs to this failure alone.
        messages.infos.clear();
        // Called directly instead of through the buttons, because the return value is checked too.
        const bool done = c.save ? dlg.SaveColorFile(c.file) : dlg.LoadColorFile(c.file);
        EXPECT_FALSE(done);
        ASSERT_EQ(messages.infos.size(), 1);
        EXPECT_TRUE(messages.infos[0].contains(c.file)) << messages.infos[0].toStdString();
        EXPECT_EQ(BarOf(Bar::SBMSat)->value(), 150);
        EXPECT_EQ(std::memcmp(&before, &correction, sizeof before), 0);
    }
    // The failed save must not have created the missing folder on its way.
    EXPECT_FALSE(QFileInfo::exists(folderGone));
    EXPECT_EQ(Read(notColor), QByteArray("\x89PNG\r\n\x1a\n"));
}

TEST_F(ColorFilesDialogTest, CancelledDialogsDoNothing)
{
    ChooseToSave(QString());
    ChooseToLoad(QString());
    Button("Button4")->click();
    Button("Button3")->click();
    EXPECT_TRUE(messages.all.isEmpty());
    // Nothing was written either, not even a file that consists of the extension alone.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
