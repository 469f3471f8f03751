#pragma once
// A text edit that names a calibration table file (".dat") or holds a constant, and owns the
// table built from that text: leaving the edit loads it, and Interpolate, InverseInterpolate and
// Slope use the table as last loaded. A text that is neither a table nor a number is replaced by
// "error", the last good table kept. A double-click picks a table file and opens it for editing
// by hand. The units of x and y are those of the table's file.
#include "core/calibration/calibrationtable.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>

class QPlainTextEdit;

class LinearisedEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int EditorWidth READ EditorWidth WRITE SetEditorWidth)
    Q_PROPERTY(int EditorHeight READ EditorHeight WRITE SetEditorHeight)
    Q_PROPERTY(bool EditorDefPath READ EditorDefPath WRITE SetEditorDefPath)
public:
    // Receives the edit and a file name it may change; false cancels the double-click.
    using FileHook = std::function<bool(LinearisedEdit& sender, QString& fileName)>;

    explicit LinearisedEdit(QWidget* parent = nullptr);

    // Size of the built-in table editor (initially 300 x 300).
    int EditorWidth() const { return m_editorWidth; }
    void SetEditorWidth(int width) { m_editorWidth = width; }
    int EditorHeight() const { return m_editorHeight; }
    void SetEditorHeight(int height) { m_editorHeight = height; }
    // The file dialog starts in the program's folder instead of the current one.
    bool EditorDefPath() const { return m_editorDefPath; }
    void SetEditorDefPath(bool programFolder) { m_editorDefPath = programFolder; }

    // Replaces the file dialog of the double-click.
    void SetOnFileSelect(FileHook hook) { m_onFileSelect = std::move(hook); }
    // Replaces the built-in table editor of the double-click.
    void SetOnFileEdit(FileHook hook) { m_onFileEdit = std::move(hook); }
    // When set, a double-click does this and nothing else.
    void SetOnDblClick(std::function<void()> handler) { m_onDblClick = std::move(handler); }

    double Interpolate(double x) const { return m_table.Interpolate(x); }
    double InverseInterpolate(double y) const { return m_table.InverseInterpolate(y); }
    double Slope(double x) const { return m_table.Slope(x); }

    // Repaints, then loads the table from the text as leaving the edit does.
    void Update();
    // What a double-click does after the edit's own handling.
    void EditTableFile();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LoadTable();
    bool SelectFile(QString& fileName);
    bool EditFile(QString& fileName);

    CalibrationTable m_table;
    int m_editorWidth = 300;
    int m_editorHeight = 300;
    bool m_editorDefPath = false;
    FileHook m_onFileSelect;
    FileHook m_onFileEdit;
    std::function<void()> m_onDblClick;
};

// The built-in table editor: a plain-text field in a fixed-width font over a table file, a new
// file starting as a single point. Saves only a changed text (a new file always), atomically.
class TableFileEditor : public QDialog
{
    Q_OBJECT
public:
    TableFileEditor(const QString& fileName, QWidget* parent = nullptr);

    // Reads the file into the field. False, with a German Error, for a file that is no text.
    bool Open(QString& error);
    // Writes the field back when there is something to write. False with a German Error.
    bool Save(QString& error);

    QPlainTextEdit* Field() const { return m_field; }

private:
    QString m_fileName;
    QString m_loadedText;
    bool m_isNew = false;
    QPlainTextEdit* m_field = nullptr;
};
