// The main window's format templates and file dialogs: the controls a template keeps, as one
// value and back; the files themselves are TemplateFiles' job.
#include "core/layout/formattemplate.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QCheckBox>
#include <QToolButton>

void MainWindow::SetFileDialogs(MainWindowDialogs dialogs)
{
    m_openPicturesDialog = std::move(dialogs.OpenPictures);
    m_templates.SetDialogs(std::move(dialogs.SaveTemplate), std::move(dialogs.OpenTemplate));
}

void MainWindow::FormatSpeichernClick()
{
    const QString file = m_templates.ChooseToSave();
    if (!file.isEmpty())
        m_templates.Save(file, TemplateNow());
}

void MainWindow::FormatLadenClick()
{
    const QString chosen = m_templates.ChooseToLoad();
    if (chosen.isEmpty())
        return;
    LoadFormatTemplate(chosen, true);
    RefreshLayout();
}

bool MainWindow::LoadFormatTemplate(const QString& chosen, bool withBounds)
{
    const std::optional<FormatTemplate> loaded
        = m_templates.Load(chosen, TemplateNow(), withBounds);
    if (loaded)
        ShowTemplate(*loaded);
    return loaded.has_value();
}

void MainWindow::LoadFormat(SettingsStore& store)
{
    ShowTemplate(ReadFormatTemplate(store, TemplateNow()));
}

FormatTemplate MainWindow::TemplateNow() const
{
    FormatTemplate t;
    t.Format = ReadFormat();
    t.ColorCorrect = m_ui.CBColorCorrect->isChecked();
    t.CutMarks = m_ui.CBPrintCutMarks->isChecked();
    t.Names = m_ui.CBPrintNames->isChecked();
    t.NameSizeMM = m_ui.NameSize->Value();
    return t;
}

void MainWindow::ShowTemplate(const FormatTemplate& t)
{
    // The kept ratio and its lock are not part of a template: they stay as they are.
    FormatSettings f = t.Format;
    f.KeptRatio = m_keptRatio;
    f.LockRatio = m_ui.BTHBConst->isChecked();
    WriteFormat(f);
    m_ui.CBColorCorrect->setChecked(t.ColorCorrect);
    m_ui.CBPrintCutMarks->setChecked(t.CutMarks);
    m_ui.NameSize->SetValue(t.NameSizeMM);
    m_ui.CBPrintNames->setChecked(t.Names);
}
