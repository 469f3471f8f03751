/*
 * Checks an edit that holds either a constant or the name of a table file and interpolates with
 * it, and the text editor for such files. Leaving or Update loads the text; EditTableFile, which a
 * double click reaches by default, goes from the select hook to the edit hook and then loads the
 * result. A text that fails to load shows "error" while the last good table stays in use. Files
 * are written to a temporary folder that each test gets anew, and messages are collected in
 * m_messages instead of being awaited on screen.
 */
#include "core/controls/tablefiles.h"
#include "edittesting.h"
#include "support/scriptedmessages.h"
#include "ui/controls/linearisededit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace
{

class LinearisedEditTest : public EditWindowTest
{
protected:
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // A failed EXPECT does not end the function, so the path comes back even then. The file is
        // closed, and its bytes flushed, when f goes out of scope.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Deletes the folder and all files in it when the test ends.
    QTemporaryDir m_dir;
    ScriptedMessages m_messages;
};

// The line through (0, 0) and (10, 100) has slope 10, so 5 gives 50 and, backwards, 30 gives 3.
// The title line before BEGIN is allowed.
const QByteArray kTable = "Kennlinie\nBEGIN\n0 0\n10 100\nEND\n";

} // namespace

TEST_F(LinearisedEditTest, LeavingLoadsATableOrAConstant)
{
    auto* edit = Add<LinearisedEdit>();
    const QString table = WriteFile("kennlinie.dat", kTable);
    struct Case {
        QString text;
        QString shown;
        double at5; // Interpolate(5) afterwards
    };
    // The order matters, since one edit runs through all rows: the 50 after "Unsinn" and "12,5"
    // comes from the table loaded in the row before them. A decimal comma is no number here.
    const Case cases[] = {
        { "2.5", "2.5", 2.5 },
        { table, table, 50 },
        { "Unsinn", "error", 50 }, // the last good table stays
        { "12,5", "error", 50 },
        { table.chopped(4), table.chopped(4), 50 }, // ".dat" may be left out
        { "-3", "-3", -3 },
    };
    for (const Case& c : cases) {
        edit->setText(c.text);
        Leave(edit);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_DOUBLE_EQ(edit->Interpolate(5), c.at5) << c.text.toStdString();
    }
    // The last row left the constant -3 behind, so the table has to be loaded again before its
    // inverse and slope can be checked.
    edit->setText(table);
    edit->Update();
    EXPECT_DOUBLE_EQ(edit->InverseInterpolate(30), 3);
    EXPECT_DOUBLE_EQ(edit->Slope(5), 10);
    edit->setText(QStringLiteral("Unsinn"));
    Leave(edit, Qt::PopupFocusReason); // its own context menu: not left
    EXPECT_EQ(edit->text(), QStringLiteral("Unsinn"));
}

TEST_F(LinearisedEditTest, DoubleClickSelectsAndEditsThroughTheHooks)
{
    LinearisedEdit edit;
    edit.setText(QStringLiteral("neu"));
    QStringList selected, edited;
    const QString path = m_dir.filePath("neu.dat");
    // The hook gets the typed name by reference and puts the chosen path in its place; returning
    // true lets the edit hook run with that path.
    edit.SetOnFileSelect([&](LinearisedEdit& sender, QString& name) {
        EXPECT_EQ(&sender, &edit);
        selected << name;
        name = path;
        return true;
    });
    // Writes the file that did not exist until now. Its true result makes the edit load the table,
    // hence the 50 below.
    edit.SetOnFileEdit([&](LinearisedEdit&, QString& name) {
        edited << name;
        QString error;
        return WriteTableFileText(name, QString::fromLatin1(kTable), error);
    });
    edit.EditTableFile();
    EXPECT_EQ(selected, QStringList { "neu" });
    EXPECT_EQ(edited, QStringList { path });
    EXPECT_EQ(edit.text(), path);
    EXPECT_DOUBLE_EQ(edit.Interpolate(5), 50);

    // An existing file goes straight to the editor; "neu" finds "neu.dat".
    selected.clear();
    edited.clear();
    edit.setText(m_dir.filePath("neu"));
    edit.EditTableFile();
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(edited, QStringList { path });
    EXPECT_EQ(edit.text(), path);
}

TEST_F(LinearisedEditTest, CancellingTheSelectionChangesNothing)
{
    const QString cwd = QDir::currentPath();
    // A relative name such as "2.5" would be created in the current folder, so the test moves into
    // the empty temporary one, where a stray file would show up. The current folder belongs to the
    // whole process and is put back at the end.
    QDir::setCurrent(m_dir.path());
    LinearisedEdit edit;
    edit.setText(QStringLiteral("2.5"));
    edit.Update();
    bool editorCalled = false;
    edit.SetOnFileSelect([](LinearisedEdit&, QString&) { return false; });
    // The assignment is meant: it notes the call and returns true in one go.
    edit.SetOnFileEdit([&](LinearisedEdit&, QString&) { return editorCalled = true; });
    edit.EditTableFile();
    EXPECT_FALSE(editorCalled);
    EXPECT_EQ(edit.text(), QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(edit.Interpolate(1), 2.5);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty()); // no file "2.5"
    QDir::setCurrent(cwd);
}

TEST_F(LinearisedEditTest, AnEditedFileThatIsNoTableShowsError)
{
    LinearisedEdit edit;
    const QString path = WriteFile("t.dat", kTable);
    edit.setText(path);
    edit.Update();
    // The write itself succeeds and the hook returns true, so "error" can come only from loading a
    // text without BEGIN.
    edit.SetOnFileEdit([](LinearisedEdit&, QString& name) {
        QString error;
        return WriteTableFileText(name, QStringLiteral("kein BEGIN\n"), error);
    });
    edit.EditTableFile();
    EXPECT_EQ(edit.text(), QStringLiteral("error"));
    EXPECT_DOUBLE_EQ(edit.Interpolate(5), 50);
}

TEST_F(LinearisedEditTest, EditorShowsANewFileAsASinglePoint)
{
    const QString path = m_dir.filePath("leer.dat");
    TableFileEditor editor(path);
    QString error;
    ASSERT_TRUE(editor.Open(error));
    EXPECT_EQ(editor.windowTitle(), path);
    EXPECT_EQ(editor.Field()->toPlainText(), QStringLiteral("BEGIN\n0, 0\nEND"));
    EXPECT_TRUE(QFontInfo(editor.Field()->font()).fixedPitch());
    EXPECT_EQ(editor.Field()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(editor.Field()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    ASSERT_TRUE(editor.Save(error)); // a new file is written however the editor closed
    EXPECT_EQ(ReadFile(path), QByteArray("BEGIN\n0, 0\nEND\n"));
}

TEST_F(LinearisedEditTest, EditorWritesAnExistingFileOnlyWhenChanged)
{
    // Windows line ends serve as a marker: Save writes plain \n, so any rewriting of the unchanged
    // file would alter its bytes.
    const QByteArray original = "BEGIN\r\n1; 2\r\nEND\r\n";
    const QString path = WriteFile("alt.dat", original);
    QString error;
    {
        TableFileEditor editor(path);
        ASSERT_TRUE(editor.Open(error));
        ASSERT_TRUE(editor.Save(error));
        EXPECT_EQ(ReadFile(path), original); // untouched, line ends and all
    }
    TableFileEditor editor(path);
    ASSERT_TRUE(editor.Open(error));
    editor.Field()->setPlainText(QStringLiteral("BEGIN\n1; 3\nEND"));
    ASSERT_TRUE(editor.Save(error));
    EXPECT_EQ(ReadFile(path), QByteArray("BEGIN\n1; 3\nEND\n"));
}

TEST_F(LinearisedEditTest, EditorRefusesAFileThatIsNoText)
{
    // The length is given because the zero byte in the middle would otherwise end the string
    // early.
    const QString path = WriteFile("foto.jpg", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10));
    LinearisedEdit edit;
    edit.setText(path);
    edit.EditTableFile(); // the built-in editor: refused before it opens
    ASSERT_EQ(m_messages.infos.size(), 1);
    EXPECT_TRUE(m_messages.infos[0].contains(path));
    EXPECT_EQ(edit.text(), path);
    EXPECT_EQ(ReadFile(path).size(), 10);
}

TEST_F(LinearisedEditTest, DoubleClickRunsTheHandlerInsteadWhenOneIsSet)
{
    auto* edit = Add<LinearisedEdit>();
    edit->setText(QStringLiteral("2.5"));
    int selects = 0, handled = 0;
    // "2.5" names no file, so the double click asks for one first. Returning false stops there,
    // before any editor opens.
    edit->SetOnFileSelect([&](LinearisedEdit&, QString&) {
        ++selects;
        return false;
    });
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(selects, 1);
    edit->SetOnDblClick([&] { ++handled; });
    // selects stays at 1: the handler replaces the default action and does not run in addition to
    // it.
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(selects, 1);
}
