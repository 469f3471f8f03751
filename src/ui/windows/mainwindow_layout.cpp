// The main window's side of the sheet layout: it reads the format inputs, lets the layout place
// the pictures in mm, shows the slots of the selected sheet in the preview, and runs the format
// presets. All arithmetic is the layout's; this file only moves controls.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/layout/layoutpreview.h"
#include "ui/controls/graphiccontrols.h"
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
QRect ToQRect(const PixelRect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

void SetIfChanged(RealEdit* edit, double value)
{
    if (edit->Wert() != value)
        edit->SetWert(value);
}
} // namespace

FormatSettings MainWindow::ReadFormat() const
{
    FormatSettings f;
    f.WidthMM = EDBreite->Wert();
    f.HeightMM = EDHoehe->Wert();
    f.FrameOn = CBFrame->isChecked();
    f.FrameWidthMM = EDFrame->Wert();
    f.Centre = CBCenter->isChecked();
    f.Margins = { PFtop->Wert(), PFleft->Wert(), PFright->Wert(), PFbottom->Wert() };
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
        ReadPrinterGeometry(*m_printer, FGeometry);
    const PreviewTransform t
        = ComputePreviewScale(ViewPanel->width(), ViewPanel->height(), FGeometry);
    FScaleX = t.ScaleX;
    FScaleY = t.ScaleY;
    FPreviewLeft = t.Left;
    FPreviewTop = t.Top;
    FPreviewWidth = t.Width;
    FPreviewHeight = t.Height;

    const int n = PictureCount();
    std::vector<double> ratios(n);
    for (int i = 0; i < n; ++i)
        ratios[i] = FSlots[i].Ratio;
    LayoutResult layout = LayoutPictures({ FGeometry, ReadFormat(), ratios });
    FPerPage = layout.PerPage;
    if (layout.Fits()) {
        SetPageCount(layout.PageCount);
        const int labelHeight = FSlots[0].NameLabel->Height();
        for (int i = 0; i < n; ++i) {
            PreviewSlot& slot = FSlots[i];
            const PictureLayout& place = layout.Pictures[i];
            slot.Rotated = place.Rotated;
            slot.PicLeft = place.Picture.Left;
            slot.PicTop = place.Picture.Top;
            slot.PicWidth = place.Picture.Width;
            slot.PicHeight = place.Picture.Height;
            const SlotPreviewRects r = PreviewSlotRects(t, place, layout.FrameMM, labelHeight);
            slot.Preview->SetBoundsRect(ToQRect(r.Picture));
            slot.FrameShape->SetBoundsRect(ToQRect(r.Frame));
            slot.CellShape->SetBoundsRect(ToQRect(r.Cell));
            slot.NameLabel->SetBounds(
                r.NameLeft, r.NameTop, slot.NameLabel->Width(), slot.NameLabel->Height());
        }
        m_layout = std::move(layout);
    } else {
        // Nothing fits: an empty page; the tabs and the pictures' places stay as they were.
        m_layout.PerPage = 0;
    }
    ShowCurrentPage();
    PlacePageShapes();
    m_refreshing = false;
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
    FPageCount = tabs.TabCount;
}

void MainWindow::ShowCurrentPage()
{
    const int n = PictureCount();
    const int page = Tabs->currentIndex();
    const int first = FPerPage > 0 ? page * FPerPage : n;
    const int last = FPerPage > 0 ? std::min(n, first + FPerPage) : n;
    const bool names = CBPrintNames->isChecked();
    for (int i = 0; i < MaxPictures; ++i) {
        PreviewSlot& slot = FSlots[i];
        if (i >= first && i < last) {
            slot.FrameShape->SetVisible(true);
            slot.CellShape->SetVisible(true);
            if (!slot.Preview->Visible() || slot.Rotated != slot.ShownRotated) {
                // The thumbnail is fetched only when the slot appears or turns.
                const ThumbnailStore& store = slot.Rotated ? *FThumbsRotated : *FThumbs;
                if (i < store.Count()) {
                    store.Get(i, slot.Preview->Picture());
                    slot.Preview->Changed();
                }
                slot.Preview->SetVisible(true);
                slot.ShownRotated = slot.Rotated;
            }
            slot.NameLabel->SetVisible(names);
        } else if (slot.Preview->Visible() || slot.FrameShape->Visible()) {
            slot.Preview->SetVisible(false);
            slot.Preview->ReleasePicture();
            slot.FrameShape->SetVisible(false);
            slot.CellShape->SetVisible(false);
            slot.NameLabel->SetVisible(false);
        }
    }
    // The list selection is exactly the page shown.
    QItemSelection selection;
    if (first < last)
        selection.select(ListView->model()->index(first, 0),
            ListView->model()->index(last - 1, ListView->columnCount() - 1));
    ListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void MainWindow::PlacePageShapes()
{
    const PreviewTransform t { FScaleX, FScaleY, FPreviewLeft, FPreviewTop, FPreviewWidth,
        FPreviewHeight };
    const PageShapeRects r = PreviewPageShapes(t, FGeometry, ReadFormat().Margins);
    ViewShape->SetBoundsRect(ToQRect(r.Paper));
    PrintShape->SetBoundsRect(ToQRect(r.Printable));
    PageFrameShape->SetBoundsRect(ToQRect(r.InsideMargins));
}

void MainWindow::TabsChange()
{
    RefreshLayout();
}

void MainWindow::ApplyPreset(const FormatPreset& preset)
{
    if (m_printer)
        ReadPrinterGeometry(*m_printer, FGeometry);
    WriteFormat(ApplyFormatPreset(ReadFormat(), preset, FGeometry));
    RefreshLayout();
}

void MainWindow::SetPageMargins(double valueMM)
{
    if (valueMM < 0 && m_printer)
        ReadPrinterGeometry(*m_printer, FGeometry);
    WriteFormat(::SetPageMargins(ReadFormat(), valueMM, FGeometry));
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
        first = FSlots[0].Ratio;
    const AutoFormatResult result = AutoFormatFromPicture(ReadFormat(), first);
    if (!result.Done) {
        ShowInfo(result.Message);
        return;
    }
    WriteFormat(result.Format);
    RefreshLayout();
}
