/*
 * Runs the file dialogs and keeps one last-used folder per kind of file in the settings.
 * ChooseFile starts in the folder LastFolder finds and hands the chosen file to RememberFolder.
 * FileToSave comes afterwards, when a name has been chosen for saving.
 */
#include "ui/windows/filedialogs.h"

#include "core/base/messages.h"
#include "core/settings/settingskey.h"
#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
QString DocumentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may be named by the system without existing on disk; the home folder
    // then takes its place.
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}
} // namespace

QString LastFolder(FileKind kind, const QString& fallback)
{
    try {
        SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
        return StartFolder(store, kind, fallback);
    } catch (const SettingsError&) {
        // Unreadable settings must not keep the dialog from opening.
        return fallback;
    }
}

void RememberFolder(FileKind kind, const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    try {
        SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
        KeepFolder(store, kind, chosen);
        store.UpdateFile();
    } catch (const SettingsError&) {
    }
}

QString ChooseFile(
    QWidget* parent, FileKind kind, const QString& title, const QString& filter, bool save)
{
    QFileDialog dialog(parent, title, LastFolder(kind, DocumentsFolder()), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Reached only after a file was accepted, so cancelling leaves the remembered folder as it
    // was.
    RememberFolder(kind, dialog.selectedFiles().front());
    return dialog.selectedFiles().front();
}

QString FileToSave(const QString& chosen, const std::function<QString(const QString&)>& nameRule)
{
    if (chosen.isEmpty())
        return {};
    const QString file = nameRule(chosen);
    // The question is about the name made by the rule, which can differ from the one chosen. If
    // the rule turns "a" into "a.fmt", it is "a.fmt" that must not be replaced unasked.
    if (QFileInfo::exists(file) && !AskYesNo(QStringLiteral("Datei existiert, Überschreiben?")))
        return {};
    return file;
}
