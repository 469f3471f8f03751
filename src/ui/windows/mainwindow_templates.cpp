// The main window's format templates: "Bildformat" > "Speichern" and "Format Laden" keep the
// format and page setup with the window's bounds in a ".FMT" file (section "Form1" read and
// written by ReadFormatTemplate and WriteFormatTemplate, the bounds in the top level).
#include "core/base/messages.h"
#include "core/layout/formattemplate.h"
#include "core/settings/settingsstore.h"
#include "core/text/texthelpers.h"
#include "ui/controls/realedit.h"
#include "ui/windows/filedialogs.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/windowplacement.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QToolButton>

namespace
{
const QString kFilter = QStringLiteral("Bildformatvorlage (*.fmt)");
} // namespace

void MainWindow::FormatSpeichernClick()
{
    const QString file = FileToSave(FormatSaveDialog
            ? FormatSaveDialog()
            : ChooseFile(this, QStringLiteral("Seitenformat speichern"), kFilter, true),
        TemplateFileName);
    if (!file.isEmpty())
        SaveFormatTemplate(file);
}

bool MainWindow::SaveFormatTemplate(const QString& file)
{
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        WriteFormatTemplate(store, TemplateNow());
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
    const QString chosen = FormatOpenDialog
        ? FormatOpenDialog()
        : ChooseFile(this, QStringLiteral("Seitenformat laden"), kFilter, false);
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
        LoadFormat(store);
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

void MainWindow::LoadFormat(SettingsStore& store)
{
    ShowTemplate(ReadFormatTemplate(store, TemplateNow()));
}

FormatTemplate MainWindow::TemplateNow() const
{
    FormatTemplate t;
    t.Format = ReadFormat();
    t.ColorCorrect = CBColorCorrect->isChecked();
    t.CutMarks = CBPrintCutMarks->isChecked();
    t.Names = CBPrintNames->isChecked();
    t.NameSizeMM = NameSize->Value();
    return t;
}

void MainWindow::ShowTemplate(const FormatTemplate& t)
{
    // The kept ratio and its lock are not part of a template: they stay as they are.
    FormatSettings f = t.Format;
    f.KeptRatio = FRatio;
    f.LockRatio = BTHBConst->isChecked();
    WriteFormat(f);
    CBColorCorrect->setChecked(t.ColorCorrect);
    CBPrintCutMarks->setChecked(t.CutMarks);
    NameSize->SetValue(t.NameSizeMM);
    CBPrintNames->setChecked(t.Names);
}
