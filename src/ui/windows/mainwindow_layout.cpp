// The main window's side of the sheet layout: it reads the format inputs, lets the layout place
// the pictures in mm, shows the slots of the selected sheet in the preview, and runs the format
// presets. All arithmetic is the layout's; this file only moves controls.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/colour/colorcorrection.h"
#include "core/colour/colorengine.h"
#include "core/layout/layoutpreview.h"
#include "core/print/printergeometry.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelection>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace
{
QRect ToQRect(const PixelRect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

void SetIfChanged(RealEdit* edit, double value)
{
    if (edit->Value() != value)
        edit->SetValue(value);
}
} // namespace

FormatSettings MainWindow::ReadFormat() const
{
    FormatSettings f;
    f.WidthMM = EDBreite->Value();
    f.HeightMM = EDHoehe->Value();
    f.FrameOn = CBFrame->isChecked();
    f.FrameWidthMM = EDFrame->Value();
    f.Centre = CBCenter->isChecked();
    f.Margins = { PFtop->Value(), PFleft->Value(), PFright->Value(), PFbottom->Value() };
    f.KeptRatio = FRatio;
    f.LockRatio = BTHBConst->isChecked();
    return f;
}

void MainWindow::WriteFormat(const FormatSettings& f)
{
    SetIfChanged(EDBreite, f.WidthMM);
    SetIfChanged(EDHoehe, f.HeightMM);
    if (CBFrame->isChecked() != f.FrameOn)
        CBFrame->setChecked(f.FrameOn);
    SetIfChanged(EDFrame, f.FrameWidthMM);
    if (CBCenter->isChecked() != f.Centre)
        CBCenter->setChecked(f.Centre);
    SetIfChanged(PFtop, f.Margins.Top);
    SetIfChanged(PFleft, f.Margins.Left);
    SetIfChanged(PFright, f.Margins.Right);
    SetIfChanged(PFbottom, f.Margins.Bottom);
    FRatio = f.KeptRatio;
    if (BTHBConst->isChecked() != f.LockRatio)
        BTHBConst->setChecked(f.LockRatio);
}

void MainWindow::RefreshLayout()
{
    if (m_refreshing)
        return; // a tab switch made by the refresh itself
    m_refreshing = true;
    HourGlass hourGlass;
    // The geometry and the preview scale first, so that slots and page outlines agree at once.
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    m_preview = ComputePreviewScale(ViewPanel->width(), ViewPanel->height(), m_geometry);

    const std::vector<double> ratios = m_catalogue.Ratios();
    LayoutResult layout = LayoutPictures({ m_geometry, ReadFormat(), ratios });
    NoFitLabel->SetVisible(!layout.Fits());
    if (layout.Fits()) {
        SetPageCount(layout.PageCount);
        m_layout = std::move(layout);
        const PrintSettings decorations = DecorationSettings();
        for (std::size_t i = 0; i < m_layout.Pictures.size(); ++i) {
            PreviewSlot& slot = m_slots[i];
            const SlotPreviewRects r
                = PreviewSlotRects(m_preview, m_layout.Pictures[i], m_layout.FrameMM, 0);
            slot.Preview->SetBoundsRect(ToQRect(r.Picture));
            slot.FrameShape->SetBoundsRect(ToQRect(r.Frame));
            slot.CellShape->SetBoundsRect(ToQRect(r.Cell));
            // The frame's outline is one pixel larger than its span; the marks lie on its lines.
            const PixelRect& p = r.Picture;
            const PixelRect& f = r.Frame;
            slot.Decorations->SetPlace({ p.Left, p.Top, p.Left + p.Width, p.Top + p.Height },
                { f.Left, f.Top, f.Left + f.Width - 1, f.Top + f.Height - 1 }, m_preview.ScaleY,
                decorations);
        }
    } else {
        // Nothing fits: an empty sheet that says why, and one tab; the pictures' places stay
        // as they were.
        m_layout.PerPage = 0;
        SetPageCount(0);
    }
    ShowCurrentPage();
    PlacePageShapes();
    m_refreshing = false;
}

PrintSettings MainWindow::DecorationSettings() const
{
    PrintSettings s;
    s.FrameMM = m_layout.FrameMM;
    s.ColorCorrect = CBColorCorrect->isChecked();
    s.CutMarks = CBPrintCutMarks->isChecked();
    s.Names = CBPrintNames->isChecked();
    s.NameSizeMM = NameSize->Value();
    return s;
}

void MainWindow::SetPageCount(int pages)
{
    const PageTabs tabs = PageTabsFor(pages, Tabs->count(), Tabs->currentIndex());
    const QSignalBlocker block(Tabs);
    while (Tabs->count() < tabs.TabCount)
        Tabs->addTab(QString::number(Tabs->count() + 1));
    Tabs->setCurrentIndex(tabs.Selected);
    while (Tabs->count() > tabs.TabCount)
        Tabs->removeTab(Tabs->count() - 1);
}

void MainWindow::ShowCurrentPage()
{
    const SlotRange shown = PageSlots(m_layout, Tabs->currentIndex());
    const bool decorated = CBPrintNames->isChecked() || CBPrintCutMarks->isChecked();
    for (int i = 0; i < MaxPictures; ++i) {
        PreviewSlot& slot = m_slots[std::size_t(i)];
        if (shown.Contains(i) && i < m_catalogue.Count()) {
            const bool rotated = m_layout.Pictures[std::size_t(i)].Rotated;
            slot.FrameShape->SetVisible(true);
            slot.CellShape->SetVisible(true);
            if (!slot.Preview->Visible() || rotated != slot.ShownRotated) {
                // The thumbnail is fetched only when the slot appears or turns.
                FetchThumbnail(i, rotated);
                slot.Preview->SetVisible(true);
                slot.ShownRotated = rotated;
            }
            slot.Decorations->SetVisible(decorated);
        } else if (slot.Preview->Visible() || slot.FrameShape->Visible()) {
            slot.Preview->SetVisible(false);
            // The thumbnail's memory goes to the next slot that appears: taking fresh memory
            // from the system for every thumbnail of every sheet shown costs more than the copy.
            if (m_spareThumbnails.size() < kSpareThumbnails && !slot.Preview->Picture().isNull())
                m_spareThumbnails.push_back(std::move(slot.Preview->Picture()));
            slot.Preview->ReleasePicture();
            slot.FrameShape->SetVisible(false);
            slot.CellShape->SetVisible(false);
            slot.Decorations->SetVisible(false);
        }
    }
    // The list selection is exactly the page shown.
    QItemSelection selection;
    if (shown.First < shown.Last)
        selection.select(ListView->model()->index(shown.First, 0),
            ListView->model()->index(shown.Last - 1, ListView->columnCount() - 1));
    ListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void MainWindow::FetchThumbnail(int index, bool rotated)
{
    PreviewSlot& slot = m_slots[std::size_t(index)];
    const ThumbnailStore& store = m_catalogue.Thumbnails(rotated);
    if (index >= store.Count())
        return;
    if (slot.Preview->Picture().isNull() && !m_spareThumbnails.empty()) {
        slot.Preview->Picture() = std::move(m_spareThumbnails.back());
        m_spareThumbnails.pop_back();
    }
    store.Get(index, slot.Preview->Picture());
    if (CBColorCorrect->isChecked())
        ApplyColorCorrection(slot.Preview->Picture(), slot.Preview->Picture(), *m_correction);
    slot.Preview->Changed();
}

void MainWindow::RefreshCorrectedPreview()
{
    // A full sheet of corrected thumbnails takes longer than a frame, so they are redone a few
    // per pass of the event loop: a drag in the colour dialog stays smooth meanwhile.
    m_previewNext = 0;
    if (!m_previewPending) {
        m_previewPending = true;
        QTimer::singleShot(0, this, &MainWindow::ContinueCorrectedPreview);
    }
}

void MainWindow::ContinueCorrectedPreview()
{
    constexpr int batch = 10;
    m_previewPending = false;
    const SlotRange shown = PageSlots(m_layout, Tabs->currentIndex());
    int i = std::max(m_previewNext, shown.First);
    for (int done = 0; i < shown.Last && i < m_catalogue.Count() && done < batch; ++i) {
        const PreviewSlot& slot = m_slots[std::size_t(i)];
        if (slot.Preview->Visible()) {
            FetchThumbnail(i, slot.ShownRotated);
            ++done;
        }
    }
    if (i < shown.Last && i < m_catalogue.Count()) {
        m_previewNext = i;
        m_previewPending = true;
        QTimer::singleShot(0, this, &MainWindow::ContinueCorrectedPreview);
    }
}

void MainWindow::PlacePageShapes()
{
    const PageShapeRects r = PreviewPageShapes(m_preview, m_geometry, ReadFormat().Margins);
    ViewShape->SetBoundsRect(ToQRect(r.Paper));
    PrintShape->SetBoundsRect(ToQRect(r.Printable));
    PageFrameShape->SetBoundsRect(ToQRect(r.InsideMargins));
    // The reason stands in the middle of the sheet, or at its left edge when it is wider.
    const QRect paper = ToQRect(r.Paper);
    const int left = paper.left() + std::max(2, (paper.width() - NoFitLabel->Width()) / 2);
    NoFitLabel->SetBounds(left, paper.center().y() - NoFitLabel->Height() / 2, NoFitLabel->Width(),
        NoFitLabel->Height());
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
    const bool locked = BTHBConst->isChecked();
    BTHBConst->setChecked(false);
    WriteFormat(SwapFormatOrientation(ReadFormat()));
    RefreshLayout();
    BTHBConst->setChecked(locked);
}

void MainWindow::BTAutoFormatClick()
{
    std::optional<double> first;
    if (PictureCount() > 0)
        first = m_catalogue.At(0).Ratio;
    const AutoFormatResult result = AutoFormatFromPicture(ReadFormat(), first);
    if (!result.Done) {
        ShowInfo(result.Message);
        return;
    }
    WriteFormat(result.Format);
    RefreshLayout();
}
