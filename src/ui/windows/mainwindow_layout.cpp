// The main window's side of the sheet layout: it reads the format inputs, lets the layout place
// the pictures in mm, shows the slots of the selected sheet in the preview, and runs the format
// presets. All arithmetic is the layout's; this file only moves controls.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/layout/layoutpreview.h"
#include "core/print/printergeometry.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelection>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace
{
void SetIfChanged(RealEdit* edit, double value)
{
    if (edit->Value() != value)
        edit->SetValue(value);
}
} // namespace

FormatSettings MainWindow::ReadFormat() const
{
    FormatSettings f;
    f.WidthMM = m_ui.EDBreite->Value();
    f.HeightMM = m_ui.EDHoehe->Value();
    f.FrameOn = m_ui.CBFrame->isChecked();
    f.FrameWidthMM = m_ui.EDFrame->Value();
    f.Centre = m_ui.CBCenter->isChecked();
    f.Margins = { m_ui.PFtop->Value(), m_ui.PFleft->Value(), m_ui.PFright->Value(),
        m_ui.PFbottom->Value() };
    f.KeptRatio = m_keptRatio;
    f.LockRatio = m_ui.BTHBConst->isChecked();
    return f;
}

void MainWindow::WriteFormat(const FormatSettings& f)
{
    SetIfChanged(m_ui.EDBreite, f.WidthMM);
    SetIfChanged(m_ui.EDHoehe, f.HeightMM);
    if (m_ui.CBFrame->isChecked() != f.FrameOn)
        m_ui.CBFrame->setChecked(f.FrameOn);
    SetIfChanged(m_ui.EDFrame, f.FrameWidthMM);
    if (m_ui.CBCenter->isChecked() != f.Centre)
        m_ui.CBCenter->setChecked(f.Centre);
    SetIfChanged(m_ui.PFtop, f.Margins.Top);
    SetIfChanged(m_ui.PFleft, f.Margins.Left);
    SetIfChanged(m_ui.PFright, f.Margins.Right);
    SetIfChanged(m_ui.PFbottom, f.Margins.Bottom);
    m_keptRatio = f.KeptRatio;
    if (m_ui.BTHBConst->isChecked() != f.LockRatio)
        m_ui.BTHBConst->setChecked(f.LockRatio);
}

void MainWindow::RefreshLayout()
{
    if (m_refreshing)
        return; // a tab switch made by the refresh itself
    m_refreshing = true;
    HourGlass hourGlass;
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    const FormatSettings format = ReadFormat();
    LayoutResult layout = LayoutPictures({ m_geometry, format, m_catalogue.Ratios() });
    if (layout.Fits()) {
        SetPageCount(layout.PageCount);
        m_layout = std::move(layout);
    } else {
        // Nothing fits: an empty sheet that says why, and one tab; the pictures' places stay
        // as they were.
        m_layout.PerPage = 0;
        SetPageCount(0);
    }
    m_ui.ViewPanel->Place(m_geometry, format.Margins, m_layout, DecorationSettings());
    ShowCurrentPage();
    m_refreshing = false;
}

PrintSettings MainWindow::DecorationSettings() const
{
    PrintSettings s;
    s.FrameMM = m_layout.FrameMM;
    s.ColorCorrect = m_ui.CBColorCorrect->isChecked();
    s.CutMarks = m_ui.CBPrintCutMarks->isChecked();
    s.Names = m_ui.CBPrintNames->isChecked();
    s.NameSizeMM = m_ui.NameSize->Value();
    return s;
}

void MainWindow::SetPageCount(int pages)
{
    const PageTabs tabs = PageTabsFor(pages, m_ui.Tabs->count(), m_ui.Tabs->currentIndex());
    const QSignalBlocker block(m_ui.Tabs);
    while (m_ui.Tabs->count() < tabs.TabCount)
        m_ui.Tabs->addTab(QString::number(m_ui.Tabs->count() + 1));
    m_ui.Tabs->setCurrentIndex(tabs.Selected);
    while (m_ui.Tabs->count() > tabs.TabCount)
        m_ui.Tabs->removeTab(m_ui.Tabs->count() - 1);
}

void MainWindow::ShowCurrentPage()
{
    const SlotRange shown = PageSlots(m_layout, m_ui.Tabs->currentIndex());
    m_ui.ViewPanel->ShowPage(
        m_layout, shown, m_ui.CBPrintNames->isChecked() || m_ui.CBPrintCutMarks->isChecked());
    // The list selection is exactly the page shown.
    QItemSelection selection;
    if (shown.First < shown.Last)
        selection.select(m_ui.ListView->model()->index(shown.First, 0),
            m_ui.ListView->model()->index(shown.Last - 1, m_ui.ListView->columnCount() - 1));
    m_ui.ListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void MainWindow::TabsChange()
{
    RefreshLayout();
}

void MainWindow::ApplyPreset(const FormatPreset& preset)
{
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    WriteFormat(ApplyFormatPreset(ReadFormat(), preset, m_geometry));
    RefreshLayout();
}

void MainWindow::SetPageMargins(double valueMM)
{
    if (valueMM < 0 && m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    WriteFormat(::SetPageMargins(ReadFormat(), valueMM, m_geometry));
}

void MainWindow::MarginPresetClick(double valueMM)
{
    SetPageMargins(valueMM);
    RefreshLayout();
}

void MainWindow::BtAutoFrameClick()
{
    MarginPresetClick(-1);
}

void MainWindow::PGSwapClick()
{
    // The lock is released for the swap and put back afterwards; the kept ratio stays.
    const bool locked = m_ui.BTHBConst->isChecked();
    m_ui.BTHBConst->setChecked(false);
    WriteFormat(SwapFormatOrientation(ReadFormat()));
    RefreshLayout();
    m_ui.BTHBConst->setChecked(locked);
}

void MainWindow::BTAutoFormatClick()
{
    std::optional<double> first;
    if (m_catalogue.Count() > 0)
        first = m_catalogue.At(0).Ratio;
    const AutoFormatResult result = AutoFormatFromPicture(ReadFormat(), first);
    if (!result.Done) {
        ShowInfo(result.Message);
        return;
    }
    WriteFormat(result.Format);
    RefreshLayout();
}
