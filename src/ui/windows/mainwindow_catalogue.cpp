// The main window's catalogue commands: adding pictures by dialog or drop, loading them into
// their slots and thumbnail stores, and removing them. List row i, slot i and record i of both
// stores always describe the same picture.
#include "core/base/filenames.h"
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/pictures/fitting.h"
#include "core/pictures/imagefiles.h"
#include "core/pictures/pictureloading.h"
#include "ui/windows/filedialogs.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace
{
// The same file under another spelling of its path (a link, "..") is the same picture.
QString SameFileKey(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

QStringList MainWindow::RunOpenDialog()
{
    QFileDialog dialog(this, QStringLiteral("Bilddateien auswählen"));
    if (const QString folder = LastFolder(FileKind::Pictures, QString()); !folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(PictureOpenFilters());
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void MainWindow::AppendRow(const QString& path)
{
    const int row = m_ui.ListView->topLevelItemCount();
    auto* item = new QTreeWidgetItem({ QString::number(row + 1), ReadableBaseName(path), QString(),
        QString(), path, QString(), QString() });
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(kPpiColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_ui.ListView->addTopLevelItem(item);
}

void MainWindow::AddPictures()
{
    if (m_loading)
        return;
    const QStringList files = m_openPicturesDialog ? m_openPicturesDialog() : RunOpenDialog();
    if (files.isEmpty())
        return;
    RememberFolder(FileKind::Pictures, files.front());
    LoadImages(m_catalogue.Candidates(WithoutUnwantedRepeats(files)));
}

QStringList MainWindow::WithoutUnwantedRepeats(const QStringList& files) const
{
    QSet<QString> listed;
    for (int i = 0; i < m_catalogue.Count(); ++i)
        listed.insert(SameFileKey(m_catalogue.At(i).FileName));
    QStringList fresh;
    for (const QString& file : files)
        if (!listed.contains(SameFileKey(file)))
            fresh << file;
    const qsizetype repeats = files.size() - fresh.size();
    if (repeats == 0)
        return files;
    const QString question = repeats == 1
        ? QStringLiteral("1 Bild ist schon in der Liste — trotzdem noch einmal zufügen?")
        : QStringLiteral("%1 Bilder sind schon in der Liste — trotzdem noch einmal zufügen?")
              .arg(repeats);
    return AskYesNo(question) ? files : fresh;
}

void MainWindow::AddFiles(const QStringList& files)
{
    // Files dropped or handed over while others load follow them, in the order they came.
    if (m_loading) {
        m_pendingFiles += files;
        return;
    }
    LoadImages(m_catalogue.Candidates(WithoutUnwantedRepeats(files)));
}

void MainWindow::LoadImages(const AddCandidates& candidates)
{
    const QStringList& files = candidates.Files;
    if (files.isEmpty()) {
        if (!candidates.Skipped.isEmpty())
            ShowInfo(LoadingMessage(candidates, {}));
        return;
    }
    m_loading = true;
    m_lastKey = 0; // only an Escape pressed during this load cancels it
    // The files are listed at once; each row is then selected while its file is read, and
    // leaves the list again when it cannot be read.
    const int first = m_catalogue.Count();
    for (const QString& file : files)
        AppendRow(file);
    int row = first; // the list row of the file being read
    CatalogueLoadHooks hooks;
    hooks.Continue = [&](int) {
        QTreeWidgetItem* item = m_ui.ListView->topLevelItem(row);
        item->setSelected(true);
        m_ui.ListView->scrollToItem(item);
        QApplication::processEvents();
        if (m_quitRequested) // the window was closed meanwhile
            return false;
        return !(TakeLastKey() == kVirtualKeyEscape
            && AskYesNo(QStringLiteral("Ladevorgang abbrechen?")));
    };
    // The sheet and the list's figures follow the pictures read so far, the first at once and
    // then a few times a second, so that a long batch shows its first sheet while it loads.
    constexpr qint64 kRefreshWhileLoadingMs = 200;
    QElapsedTimer sinceRefresh;
    hooks.Added = [&](int, int picture) {
        const CataloguePicture& p = m_catalogue.At(picture);
        QTreeWidgetItem* item = m_ui.ListView->topLevelItem(row);
        item->setText(2, QString::number(p.PixelSize.width()));
        item->setText(3, QString::number(p.PixelSize.height()));
        item->setText(kColourSpaceColumn, p.ColourSpace);
        m_ui.ViewPanel->SetCaption(picture, ReadableBaseName(p.FileName));
        ++row;
        if (!sinceRefresh.isValid() || sinceRefresh.elapsed() >= kRefreshWhileLoadingMs) {
            RefreshLayout();
            sinceRefresh.start();
        }
    };
    hooks.Failed = [&](int) { delete m_ui.ListView->takeTopLevelItem(row); };
    CatalogueLoadResult result;
    {
        HourGlass hourGlass;
        result = m_catalogue.Load(files, hooks);
    }
    // Rows of files not read (cancelled) go; the rest are numbered as the catalogue counts.
    while (m_ui.ListView->topLevelItemCount() > m_catalogue.Count())
        delete m_ui.ListView->takeTopLevelItem(m_catalogue.Count());
    for (int p = first; p < m_catalogue.Count(); ++p)
        m_ui.ListView->topLevelItem(p)->setText(0, QString::number(p + 1));
    m_loading = false;
    m_shownPpis.clear(); // rows came and went: every row's figure is set anew
    const QString message = LoadingMessage(candidates, result);
    if (!message.isEmpty())
        ShowInfo(message);
    RefreshLayout();
    CloseIfRequested();
    if (!m_pendingFiles.isEmpty() && !m_quitRequested)
        QTimer::singleShot(0, this, [this] { AddFiles(std::exchange(m_pendingFiles, {})); });
}

void MainWindow::DeletePicturesClick()
{
    if (m_loading)
        return;
    if (!AskYesNo(QStringLiteral("Ausgewählte Bilder aus Liste entfernen?")))
        return;
    std::vector<int> chosen;
    for (int i = 0; i < m_ui.ListView->topLevelItemCount(); ++i)
        if (m_ui.ListView->topLevelItem(i)->isSelected())
            chosen.push_back(i);
    if (chosen.empty()) {
        RefreshLayout();
        return;
    }
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        delete m_ui.ListView->takeTopLevelItem(*it);
    m_catalogue.Remove(chosen);
    for (int p = chosen.front(); p < m_catalogue.Count(); ++p)
        m_ui.ListView->topLevelItem(p)->setText(0, QString::number(p + 1));
    m_ui.ViewPanel->ResetFrom(chosen.front());
    m_shownPpis.clear();
    RefreshLayout();
}

void MainWindow::ListViewKeyDown(quint16 key)
{
    if (key == kVirtualKeyDelete && !m_ui.ListView->selectedItems().isEmpty())
        DeletePicturesClick();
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
    // The path's bytes as the file manager sent them: toLocalFile() would turn a name that is
    // not UTF-8 into one that does not exist.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << FileNameFromBytes(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    AddFiles(files);
}
