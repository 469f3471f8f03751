/*
 * Loads a calibration table from the edit's text when the focus leaves or Update is called, and
 * lets the user edit the table's file on a double click. The double click goes through steps that
 * can each end it: find the file or have one chosen, edit and save it; only then is the table
 * loaded and the text replaced. Handlers can take over the whole double click, the choice of file
 * or the editing.
 */
#include "ui/controls/linearisededit.h"

#include "core/base/messages.h"
#include "core/controls/tablefiles.h"
#include "core/text/texthelpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// The file a text names: as given, or with ".dat" added as the table loader does; empty if none.
QString ExistingTableFile(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The exact name wins: for "lin", "lin.dat" is tried only if there is no file "lin". A folder
    // of that name does not count.
    if (QFileInfo(text).isFile())
        return text;
    if (QFileInfo(text + QStringLiteral(".dat")).isFile())
        return text + QStringLiteral(".dat");
    return {};
}

QFont TableFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    // QFontInfo tells the font really in use; another family means Courier New is not installed,
    // and the system's fixed-width font takes its place so that columns still line up.
    if (QFontInfo(font).family() != font.family()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
    }
    return font;
}

} // namespace

LinearisedEdit::LinearisedEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void LinearisedEdit::Update()
{
    repaint();
    LoadTable();
}

void LinearisedEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The context menu and a switch to another window do not leave the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    LoadTable();
}

void LinearisedEdit::LoadTable()
{
    // A failed load leaves the table as it was, so the last good table stays in use.
    if (!m_table.LoadOrConstant(text()))
        setText(QStringLiteral("error"));
}

void LinearisedEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (m_onDblClick) {
        m_onDblClick();
        return;
    }
    EditTableFile();
}

void LinearisedEdit::EditTableFile()
{
    QString fileName = ExistingTableFile(text());
    if (fileName.isEmpty()) {
        fileName = text();
        if (!SelectFile(fileName))
            return; // cancelled: nothing written, the table and the text stay
    }
    if (!EditFile(fileName))
        return;
    // Reached even when the file was left unchanged, since EditFile returns true then too.
    if (!m_table.LoadOrConstant(fileName))
        fileName = QStringLiteral("error");
    setText(fileName);
}

bool LinearisedEdit::SelectFile(QString& fileName)
{
    if (m_onFileSelect)
        return m_onFileSelect(*this, fileName);
    const QString folder = m_editorDefPath ? ProgramDir() : QDir::currentPath();
    const QString chosen = QFileDialog::getOpenFileName(this,
        QStringLiteral("Kalibriertabelle wählen"), QDir(folder).filePath(fileName),
        QStringLiteral("Kalibriertabellen (*.dat);;Alle Dateien (*)"));
    if (chosen.isEmpty())
        return false;
    // Shortened against the current folder even if the dialog started in the program's folder,
    // because Qt resolves relative file names against the current folder.
    fileName = RelativeInsideFolder(chosen, QDir::currentPath());
    return true;
}

bool LinearisedEdit::EditFile(QString& fileName)
{
    if (m_onFileEdit)
        return m_onFileEdit(*this, fileName);
    TableFileEditor editor(fileName, this);
    editor.resize(m_editorWidth, m_editorHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        editor.move(screen->geometry().center() - editor.rect().center());
    QString error;
    if (!editor.Open(error)) {
        ShowInfo(error);
        return false;
    }
    // The dialog's result is not used: however it is closed, Save follows.
    editor.exec();
    if (!editor.Save(error)) {
        ShowInfo(error);
        return false;
    }
    return true;
}

TableFileEditor::TableFileEditor(const QString& fileName, QWidget* parent)
    : QDialog(parent)
    , m_fileName(fileName)
{
    setModal(true);
    setWindowTitle(fileName);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));
    m_field = new QPlainTextEdit(this);
    m_field->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_field->setFont(TableFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
}

bool TableFileEditor::Open(QString& error)
{
    QString text;
    // Remembered for Save, which writes a new file even if its starting text was not touched.
    m_isNew = !QFileInfo::exists(m_fileName);
    if (m_isNew)
        text = NewTableFileText();
    else if (!ReadTableFileText(m_fileName, text, error))
        return false;
    // The final line break would show as an empty last line; Save adds it again.
    if (text.endsWith(u'\n'))
        text.chop(1);
    m_field->setPlainText(text);
    // Read back from the field, which turns line ends into plain "\n"; comparing with the file's
    // own text could report a change nobody made.
    m_loadedText = m_field->toPlainText();
    return true;
}

bool TableFileEditor::Save(QString& error)
{
    const QString text = m_field->toPlainText();
    if (!m_isNew && text == m_loadedText)
        return true; // unchanged: the file stays as it is, bytes and all
    return WriteTableFileText(m_fileName, text.endsWith(u'\n') ? text : text + u'\n', error);
}
