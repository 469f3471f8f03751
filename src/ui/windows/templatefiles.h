#pragma once
// The main window's format templates: "Bildformat" > "Speichern" and "Format Laden" keep the
// format and page setup with the window's bounds in a ".FMT" file (section "Form1" read and
// written by ReadFormatTemplate and WriteFormatTemplate, the bounds in the top level).
#include "core/layout/formattemplate.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

class TemplateFiles
{
public:
    // Window is the one whose bounds a template keeps, and the file dialogs' parent.
    explicit TemplateFiles(QWidget& window);

    // Replace the file dialogs: each returns the chosen name, empty when cancelled.
    void SetDialogs(std::function<QString()> save, std::function<QString()> open);
    // The file the user chose to save to (".FMT" appended where the name has no extension), or
    // the one to load; empty when cancelled.
    QString ChooseToSave() const;
    QString ChooseToLoad() const;

    // Writes Now and the window's bounds to File; shows what fails.
    bool Save(const QString& file, const FormatTemplate& now) const;
    // Reads the template for Chosen (see TemplateFileToLoad) over Now, and with WithBounds
    // gives the window the place and size it keeps; shows what fails and returns nothing then.
    std::optional<FormatTemplate> Load(
        const QString& chosen, const FormatTemplate& now, bool withBounds) const;

private:
    QWidget& m_window;
    std::function<QString()> m_saveDialog;
    std::function<QString()> m_openDialog;
};
