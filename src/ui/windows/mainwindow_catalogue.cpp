// The main window's catalogue commands: adding pictures by dialog or drop, loading them into
// their slots and thumbnail stores, and removing them. List row i, slot i and record i of both
// stores always describe the same picture.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/pictures/fitting.h"
#include "core/pictures/imagefiles.h"
#include "core/pictures/pictureloading.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUrl>

int MainWindow::PictureCount() const
{
    return ListView->topLevelItemCount();
}

QStringList MainWindow::RunOpenDialog()
{
    QFileDialog dialog(this, QStringLiteral("Bilddateien auswählen"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(PictureOpenFilters());
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

bool MainWindow::AppendItem(const QString& path)
{
    const int n = PictureCount();
    auto* item = new QTreeWidgetItem(
        { QString::number(n + 1), QFileInfo(path).fileName(), QString(), QString(), path });
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    ListView->addTopLevelItem(item);
    return true;
}

void MainWindow::BildZufuegenClick()
{
    if (m_loading)
        return;
    const QStringList files = OpenPicturesDialog ? OpenPicturesDialog() : RunOpenDialog();
    if (files.isEmpty())
        return;
    const int first = PictureCount();
    for (const QString& file : files) {
        // Beyond the limit, files chosen in the dialog are left out without a message.
        if (!IsImageFile(file) || !QFileInfo::exists(file) || PictureCount() >= MaxPictures)
            continue;
        AppendItem(file);
    }
    LoadImages(first, PictureCount() - 1);
}

void MainWindow::DropTargetDrop(const QStringList& files)
{
    if (m_loading)
        return;
    const int first = PictureCount();
    for (const QString& file : files) {
        if (!IsImageFile(file) || !QFileInfo::exists(file))
            continue;
        if (PictureCount() >= MaxPictures) {
            ShowInfo(QStringLiteral("Anzahl der Bilder ist auf 500 begrenzt"));
            break;
        }
        AppendItem(file);
    }
    LoadImages(first, PictureCount() - 1);
}

void MainWindow::RenumberFrom(int index)
{
    for (int p = index; p < PictureCount(); ++p)
        ListView->topLevelItem(p)->setText(0, QString::number(p + 1));
}

// Removes list rows Index..end that were listed but not loaded yet (no slot or thumbnail).
void MainWindow::RemoveItemsFrom(int index)
{
    while (PictureCount() > index)
        delete ListView->takeTopLevelItem(index);
}

void MainWindow::LoadImages(int first, int last)
{
    if (last < first)
        return;
    m_loading = true;
    QStringList problems;
    {
        HourGlass hourGlass;
        for (int i = first; i <= last && i < PictureCount(); ++i) {
            QTreeWidgetItem* item = ListView->topLevelItem(i);
            PreviewSlot& slot = FSlots[i];
            slot.FileName = item->text(4);
            item->setSelected(true);
            ListView->scrollToItem(item);

            QApplication::processEvents();
            if (TakeLastKey() == kVirtualKeyEscape
                && AskYesNo(QStringLiteral("Ladevorgang abbrechen?"))) {
                RemoveItemsFrom(i);
                break;
            }

            CatalogueEntry entry;
            try {
                entry = LoadCatalogueEntry(slot.FileName);
            } catch (const std::exception& e) {
                // The batch goes on; the file leaves the list and is named at the end.
                problems << QString::fromUtf8(e.what());
                delete ListView->takeTopLevelItem(i);
                RenumberFrom(i);
                slot.FileName.clear();
                --i;
                --last;
                continue;
            }
            if (!entry.warning.isEmpty())
                problems << entry.warning;

            slot.PixelWidth = entry.pixelSize.width();
            slot.PixelHeight = entry.pixelSize.height();
            slot.Ratio = OrientedRatio(slot.PixelHeight, slot.PixelWidth);
            item->setText(2, QString::number(slot.PixelWidth));
            item->setText(3, QString::number(slot.PixelHeight));
            slot.Rotated = false;
            if (FThumbs->Add(entry.thumb) == -1 || FThumbsRotated->Add(entry.thumbRotated) == -1) {
                ShowInfo(QStringLiteral("Bild wurde nicht zugefügt"));
                RemoveItemsFrom(i);
                break;
            }
            slot.NameLabel->SetCaption(QFileInfo(slot.FileName).fileName());
            slot.NameLabel->SetFontSize(8);
        }
    }
    m_loading = false;
    if (!problems.isEmpty())
        ShowInfo(
            QStringLiteral("Nicht alle Bilder konnten geladen werden:\n") + problems.join('\n'));
    RefreshLayout();
}

void MainWindow::RemoveItem(int i)
{
    delete ListView->takeTopLevelItem(i);
    const int n = PictureCount();
    if (i < FThumbs->Count())
        FThumbs->Delete(i);
    if (i < FThumbsRotated->Count())
        FThumbsRotated->Delete(i);
    for (int p = i; p < n; ++p) {
        PreviewSlot& to = FSlots[p];
        const PreviewSlot& from = FSlots[p + 1];
        to.FileName = from.FileName;
        to.Preview->Picture() = from.Preview->Picture();
        to.Preview->SetVisible(from.Preview->Visible());
        to.ShownRotated = from.ShownRotated;
        to.Rotated = from.Rotated;
        to.PixelWidth = from.PixelWidth;
        to.PixelHeight = from.PixelHeight;
        to.Ratio = from.Ratio;
        to.NameLabel->SetCaption(from.NameLabel->Caption());
        to.FrameShape->SetVisible(from.FrameShape->Visible());
        to.CellShape->SetVisible(from.CellShape->Visible());
        ListView->topLevelItem(p)->setText(0, QString::number(p + 1));
    }
    PreviewSlot& freed = FSlots[n];
    freed.FileName.clear();
    freed.Preview->ReleasePicture();
    freed.Preview->SetVisible(false);
    freed.NameLabel->SetCaption(QString());
    freed.NameLabel->SetVisible(false);
    freed.FrameShape->SetVisible(false);
    freed.CellShape->SetVisible(false);
}

void MainWindow::Bilderlschen1Click()
{
    if (m_loading)
        return;
    if (!AskYesNo(QStringLiteral("Ausgewählte Bilder aus Liste entfernen?")))
        return;
    int i = 0;
    while (i < PictureCount()) {
        if (!ListView->topLevelItem(i)->isSelected())
            ++i;
        else
            RemoveItem(i); // the row that moved up into position i is looked at next
    }
    RefreshLayout();
}

void MainWindow::ListViewKeyDown(quint16 key)
{
    if (key == kVirtualKeyDelete && !ListView->selectedItems().isEmpty())
        Bilderlschen1Click();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Copy drops of local files only; nothing is read while a drag passes over the window.
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction))
        return;
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropTargetDrop(files);
}
