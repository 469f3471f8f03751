// The colour dialog's colour definition files ("Laden", "Speichern" on both sheets) and its
// button "Testbild", which opens the test window.
#include "core/base/messages.h"
#include "core/settings/settingsstore.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/filedialogs.h"

#include <QFileInfo>
#include <QPushButton>

namespace
{
// Both spellings: a file saved elsewhere as "X.KVC" is a different name here, but the same kind.
const QString kFilter = QStringLiteral("Kelvora Colordefinition (*.kvc *.KVC)");
} // namespace

void ColorDialog::BTCloadClick()
{
    const QString file = m_openDialog ? m_openDialog()
                                      : ChooseFile(this, FileKind::ColourFiles,
                                          QStringLiteral("Farbdefinition laden"), kFilter, false);
    // A name that is not there (typed into the dialog) is passed over without a word.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    LoadColorFile(file);
}

void ColorDialog::BTCSaveClick()
{
    const QString file
        = FileToSave(m_saveDialog ? m_saveDialog()
                                  : ChooseFile(this, FileKind::ColourFiles,
                                      QStringLiteral("Farbdefinition speichern"), kFilter, true),
            ColorFileName);
    if (!file.isEmpty())
        SaveColorFile(file);
}

bool ColorDialog::LoadColorFile(const QString& file)
{
    if (!QFileInfo(file).isFile()) {
        ShowInfo(QStringLiteral("Datei %1 nicht gefunden, Abbruch...").arg(file));
        return false;
    }
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        if (!IsColorDefinition(store)) {
            ShowInfo(QStringLiteral("Datei %1 ist keine Farbdefinition, Abbruch...").arg(file));
            return false;
        }
        ReadSettingsAsStep(store);
        return true;
    } catch (const SettingsError& e) {
        ShowInfo(e.Message());
        return false;
    }
}

bool ColorDialog::SaveColorFile(const QString& file)
{
    try {
        // Over an existing file: its other sections and keys are written back unchanged.
        SettingsStore store = SettingsStore::CreateIniFile(file);
        m_model.WriteSettings(store);
        store.UpdateFile();
        return true;
    } catch (const SettingsError& e) {
        ShowInfo(e.Message());
        return false;
    }
}

void ColorDialog::SetColorFileDialogs(std::function<QString()> open, std::function<QString()> save)
{
    m_openDialog = std::move(open);
    m_saveDialog = std::move(save);
}

void ColorDialog::SetTestWindow(ColorTestView* window)
{
    m_testWindow = window;
    m_testPicture->setEnabled(window != nullptr);
}

void ColorDialog::BTTestbildClick()
{
    if (m_testWindow)
        m_testWindow->Present();
}
