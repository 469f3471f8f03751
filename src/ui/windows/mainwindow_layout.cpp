// The main window's side of the sheet layout: it reads the format inputs, lets the layout place
// the pictures in mm, shows the slots of the selected sheet in the preview, and runs the format
// presets. All arithmetic is the layout's; this file only moves controls.
#include "core/base/filenames.h"
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/layout/layoutpreview.h"
#include "core/layout/sheetinsight.h"
#include "core/print/printerdevice.h"
#include "core/print/printergeometry.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelection>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace
{
// An edit already holding exactly this value is left alone, so a write that changes nothing does
// not set it again.
void SetIfChanged(RealEdit* edit, double value)
{
    if (edit->Value() != value)
        edit->SetValue(value);
}
} // namespace

// The format as the controls show it at this moment. The kept ratio is the one part with no
// control of its own; it comes from m_keptRatio, which WriteFormat sets.
FormatSettings MainWindow::ReadFormat() const
{
    FormatSettings f;
    f.WidthMM = m_ui.EDBreite->Value();
    f.HeightMM = m_ui.EDHoehe->Value();
    f.FrameOn = m_ui.CBFrame->isChecked();
    f.FrameWidthMM = m_ui.EDFrame->Value();
    f.Centre = m_ui.CBCenter->isChecked();
    // The margins are filled by position, so the reads must stay in the order top, left, right,
    // bottom.
    f.Margins = { m_ui.PFtop->Value(), m_ui.PFleft->Value(), m_ui.PFright->Value(),
        m_ui.PFbottom->Value() };
    f.KeptRatio = m_keptRatio;
    f.LockRatio = m_ui.BTHBConst->isChecked();
    return f;
}

// The controls change one after another, so a slot reacting to an early one would read a mix of
// old and new values. The caller refreshes the layout once everything is written.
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

// One pass from the inputs to the screen. The order matters: the tabs are set before
// ShowCurrentPage asks which one is selected, and m_layout is replaced before the ppi figures and
// the decoration are taken from it.
void MainWindow::RefreshLayout()
{
    if (m_refreshing)
        return; // a tab switch made by the refresh itself
    m_refreshing = true;
    HourGlass hourGlass;
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    const FormatSettings format = ReadFormat();
    // The result stays in a local until it is known to fit; only then may it replace the places
    // held in m_layout.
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
    const std::vector<std::optional<double>> ppis
        = EffectivePpis(m_layout, m_catalogue.PixelSizes());
    m_ui.ViewPanel->Place(m_geometry, format.Margins, m_layout, DecorationSettings(), ppis);
    ShowCurrentPage();
    ShowInsight(ppis, format);
    m_refreshing = false;
}

void MainWindow::ShowInsight(
    std::span<const std::optional<double>> ppis, const FormatSettings& format)
{
    // A row's text is made and set only when its whole figure changes: a keystroke in a format
    // edit changes the figures of all 500 pictures, a page tab none.
    const int rows = std::min(m_ui.ListView->topLevelItemCount(), int(ppis.size()));
    // Rows new to the list start at -1, the figure of a picture without a ppi, so their text is
    // set only once there is a number to show.
    m_shownPpis.resize(std::size_t(rows), -1);
    for (int i = 0; i < rows; ++i) {
        const std::optional<double>& ppi = ppis[std::size_t(i)];
        // Both 299.7 and 299.2 give 299, so moving between them leaves the row's text alone.
        const int figure = ppi ? int(std::floor(*ppi)) : -1;
        if (figure == m_shownPpis[std::size_t(i)])
            continue;
        m_shownPpis[std::size_t(i)] = figure;
        m_ui.ListView->topLevelItem(i)->setText(kPpiColumn, ppi ? PpiText(*ppi) : QString());
    }
    const std::optional<SheetSummary> summary = SummariseSheets(m_layout, m_geometry, ppis);
    const QString text = summary ? SummaryText(*summary,
                             summary->SmallestIndex >= 0
                                 ? ReadableBaseName(m_catalogue.At(summary->SmallestIndex).FileName)
                                 : QString())
                                 : QString();
    if (m_ui.Summary->text() != text) {
        m_ui.Summary->setText(text);
        m_ui.Summary->setToolTip(text);
    }

    // The way back stays offered while nothing else changed the format or the sheet.
    const auto same = [](const FormatSettings& a, const FormatSettings& b) {
        // Centring, the kept ratio and the lock are not compared, so changing only those keeps the
        // way back. Exact comparison works because both sides were read from the same controls by
        // ReadFormat.
        return a.WidthMM == b.WidthMM && a.HeightMM == b.HeightMM && a.FrameOn == b.FrameOn
            && a.FrameWidthMM == b.FrameWidthMM && a.Margins.Top == b.Margins.Top
            && a.Margins.Left == b.Margins.Left && a.Margins.Right == b.Margins.Right
            && a.Margins.Bottom == b.Margins.Bottom;
    };
    if (m_undo
        && (!same(m_undo->Format, format) || m_undo->PaperWidthMM != m_geometry.PaperWidthMM))
        m_undo.reset();
    m_better.reset();
    // The search gets the number of pictures but an empty list of ratios, and may propose turned
    // paper only if the printer can turn it.
    if (summary)
        m_better = FindBetterArrangement({ m_geometry, format, {} }, m_catalogue.Count(),
            m_printer && m_printer->CanTurnPaper());
    const auto link = [](const QString& href, const QString& caption) {
        // Both arguments are filled in one pass, so a percent sign followed by a digit in the
        // caption is not taken for a placeholder.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(href, caption.toHtmlEscaped());
    };
    // A better arrangement takes precedence over the way back; m_undo is kept meanwhile and shows
    // again when there is nothing better.
    const QString hint = m_better ? link(QStringLiteral("apply"), ArrangementText(*m_better))
        : m_undo                  ? link(QStringLiteral("undo"), m_undo->Text)
                                  : QString();
    if (m_ui.Hint->text() != hint) // a rich text is laid out anew at every setText
        m_ui.Hint->setText(hint);
}

void MainWindow::HintClicked(const QString& link)
{
    if (link == QLatin1String("undo")) {
        // The undo is moved out of m_undo before it runs: reverting a turned format refreshes the
        // layout, and ShowInsight may then reset m_undo, which would destroy the function while it
        // is executing.
        if (const std::optional<ArrangementUndo> undo = std::exchange(m_undo, std::nullopt))
            undo->Revert();
        RefreshLayout();
        return;
    }
    if (link != QLatin1String("apply") || !m_better)
        return;
    // A copy, because PGSwapClick refreshes and ShowInsight resets m_better, while ToLandscape is
    // still read afterwards.
    const BetterArrangement better = *m_better;
    ArrangementUndo undo;
    switch (better.Change) {
    case Arrangement::PaperTurned:
        // If the paper does not turn, nothing has changed and an earlier way back stays in place.
        if (!m_printer || !m_printer->TurnPaper())
            return;
        // The text names the state being left: after turning to landscape it offers "hoch".
        undo.Text = better.ToLandscape ? QStringLiteral("Zurück zu Papier hoch")
                                       : QStringLiteral("Zurück zu Papier quer");
        undo.Revert = [this] {
            if (m_printer)
                m_printer->TurnPaper();
        };
        break;
    case Arrangement::FormatTurned:
        PGSwapClick();
        undo.Text = QStringLiteral("Zurück zum Bildformat %1")
                        .arg(better.ToLandscape ? QStringLiteral("hoch") : QStringLiteral("quer"));
        undo.Revert = [this] { PGSwapClick(); };
        break;
    case Arrangement::AutomaticMargins: {
        // The margins are saved before SetPageMargins overwrites them. The undo puts back only
        // these four and takes the rest of the format as it is by then.
        const PageMarginsMM typed = ReadFormat().Margins;
        SetPageMargins(-1);
        undo.Text = QStringLiteral("Zurück zu den Seitenrändern von vorher");
        undo.Revert = [this, typed] {
            FormatSettings f = ReadFormat();
            f.Margins = typed;
            WriteFormat(f);
        };
        break;
    }
    }
    // The state remembered must be the one after the change. With A4 turned from 210 to 297 mm
    // wide, the old width would differ from the one the refresh reads, and ShowInsight would drop
    // the undo at once.
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    undo.Format = ReadFormat();
    undo.PaperWidthMM = m_geometry.PaperWidthMM;
    m_undo = std::move(undo);
    RefreshLayout();
}

PrintSettings MainWindow::DecorationSettings() const
{
    PrintSettings s;
    // The frame width is the one the layout worked out, not the number in the edit, so m_layout
    // must be current.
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
    // Adding, selecting and removing tabs would otherwise signal a change of page for each step.
    const QSignalBlocker block(m_ui.Tabs);
    // Tabs are added before the selection and removed after it, so the selected tab exists when it
    // is chosen. Going from 5 tabs to 2 with index 1 selected removes the last three.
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
    // Last is one past the end: First 4 and Last 8 select rows 4 to 7. An empty range leaves the
    // selection empty, which clears the list.
    if (shown.First < shown.Last)
        selection.select(m_ui.ListView->model()->index(shown.First, 0),
            m_ui.ListView->model()->index(shown.Last - 1, m_ui.ListView->columnCount() - 1));
    m_ui.ListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void MainWindow::TabsChange()
{
    // The refresh may change the number of tabs and the selected one, so the slots are looked up
    // only afterwards.
    RefreshLayout();
    // The rows of the sheet chosen come into view, its first row on top.
    const SlotRange shown = PageSlots(m_layout, m_ui.Tabs->currentIndex());
    if (shown.First < shown.Last)
        m_ui.ListView->scrollTo(
            m_ui.ListView->model()->index(shown.First, 0), QAbstractItemView::PositionAtTop);
}

void MainWindow::ApplyPreset(const FormatPreset& preset)
{
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    WriteFormat(ApplyFormatPreset(ReadFormat(), preset, m_geometry));
    RefreshLayout();
}

// A negative value asks for automatic margins, which depend on the printer, so its geometry is
// read first. The preview is not refreshed here; the callers do that.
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
    // ReadFormat runs with the lock already off, so WriteFormat leaves it off until the refresh is
    // done.
    WriteFormat(SwapFormatOrientation(ReadFormat()));
    RefreshLayout();
    m_ui.BTHBConst->setChecked(locked);
}

void MainWindow::BTAutoFormatClick()
{
    // Stays empty when there are no pictures. A result that is not Done only shows its message and
    // changes no control.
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
