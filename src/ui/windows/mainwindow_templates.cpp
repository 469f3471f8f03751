// The main window's format templates: "Bildformat" > "Speichern" and "Format Laden" keep the
// format and page setup with the window's bounds in a ".FMT" file (section "Form1" through the
// form walk, the bounds in the top level).
#include "core/base/messages.h"
#include "core/layout/formattemplate.h"
#include "core/settings/settingsstore.h"
#include "core/text/texthelpers.h"
#include "ui/controls/formwalk.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/windowplacement.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
const QString kFilter = QStringLiteral("Bildformatvorlage (*.fmt)");

// The documents folder, where a user can write (the program's own folder is a system one).
QString TemplateFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString RunTemplateDialog(QWidget* parent, bool save)
{
    QFileDialog dialog(parent,
        save ? QStringLiteral("Seitenformat speichern") : QStringLiteral("Seitenformat laden"),
        TemplateFolder(), kFilter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The extension rule may change the name: the window asks about the file really written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
} // namespace

void MainWindow::FormatSpeichernClick()
{
    const QString chosen = FormatSaveDialog ? FormatSaveDialog() : RunTemplateDialog(this, true);
    if (chosen.isEmpty())
        return;
    const QString file = TemplateFileName(chosen);
    if (QFileInfo::exists(file) && !AskYesNo(QStringLiteral("Datei existiert, Überschreiben?")))
        return;
    SaveFormatTemplate(file);
}

bool MainWindow::SaveFormatTemplate(const QString& file)
{
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        SaveForm(store, *this);
        store.WriteInteger(QString(), QStringLiteral("top"), y());
        store.WriteInteger(QString(), QStringLiteral("left"), x());
        store.WriteInteger(QString(), QStringLiteral("width"), width());
        store.WriteInteger(QString(), QStringLiteral("height"), height());
        store.UpdateFile();
        return true;
    } catch (const SettingsError& e) {
        ShowInfo(e.Message());
        return false;
    }
}

void MainWindow::FormatLadenClick()
{
    const QString chosen = FormatOpenDialog ? FormatOpenDialog() : RunTemplateDialog(this, false);
    if (chosen.isEmpty())
        return;
    LoadFormatTemplate(chosen, true);
    RefreshLayout();
}

bool MainWindow::LoadFormatTemplate(const QString& chosen, bool withBounds)
{
    const QString file = TemplateFileToLoad(chosen);
    if (file.isEmpty()) {
        ShowInfo(QStringLiteral("Datei ") + TemplateFileName(chosen)
            + QStringLiteral(" nicht gefunden, Abbruch..."));
        return false;
    }
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        if (!IsFormatTemplate(store)) {
            ShowInfo(QStringLiteral("Datei ") + file
                + QStringLiteral(" ist keine Bildformatvorlage, Abbruch..."));
            return false;
        }
        LoadForm(store, *this);
        if (withBounds) {
            move(x(), IntMax(0, store.ReadInteger(QString(), QStringLiteral("top"), y())));
            move(IntMax(0, store.ReadInteger(QString(), QStringLiteral("left"), x())), y());
            resize(IntMax(0, store.ReadInteger(QString(), QStringLiteral("width"), width())),
                height());
            resize(width(),
                IntMax(0, store.ReadInteger(QString(), QStringLiteral("height"), height())));
            KeepOnScreen(*this);
        }
        return true;
    } catch (const SettingsError& e) {
        ShowInfo(e.Message());
        return false;
    }
}
