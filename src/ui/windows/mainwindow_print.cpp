// The main window's print commands: the checks before printing, the print job itself (through
// the print loop), the printer set-up and the print options.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printjob.h"
#include "ui/controls/realedit.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>

#include <cmath>

namespace
{
// One byte per output pixel of each sheet's printable area, plus 5 %.
qint64 TemporarySpaceEstimate(int pages, int dpi, const PageGeometry& g)
{
    const double m = dpi / 25.4;
    return qint64(std::nearbyint(pages * m * g.PrintWidthMM * m * g.PrintHeightMM * 1.05));
}
} // namespace

void MainWindow::SetPrintWindows(PrintProgressWindow* progress, PrintOptionsWindow* options)
{
    m_progress = progress;
    m_options = options;
    if (m_progress)
        m_progress->SetLastKeyField(&FLastKey);
    if (m_options) {
        m_options->SetGeometry(&FGeometry);
        m_options->EDOutputResChange(); // tick the preset the initial resolution matches
    }
}

int MainWindow::OutputResolution() const
{
    return m_options ? int(m_options->EDOutputRes->Wert()) : 300;
}

void MainWindow::SetOutputResolution(int dpi)
{
    if (m_options)
        m_options->EDOutputRes->SetWert(dpi);
}

void MainWindow::DruckAufloesungClick()
{
    if (!m_options)
        return;
    m_options->show();
    m_options->raise();
}

void MainWindow::BTPrinterSetupClick()
{
    RunPrinterSetup(this);
    RefreshLayout(); // the preview follows the printer and paper now chosen
}

void MainWindow::BTPrintClick()
{
    if (m_printing || m_loading || !m_printer)
        return;
    const int n = PictureCount();
    if (n < 1) {
        ShowInfo(QStringLiteral("Keine Bilder zum Drucken ausgewählt, Abbruch"));
        return;
    }
    ReadPrinterGeometry(*m_printer, FGeometry);
    if (FGeometry.MarginLeftMM > FSlots[0].PicLeft || FGeometry.MarginTopMM > FSlots[0].PicTop) {
        if (AskYesNo(QStringLiteral("Bilder liegen im nicht bedruckbaren Rand - Druck wird "
                                    "abgebrochen! Rand anpassen?\"")))
            BtAutoFrameClick();
        return;
    }
    RefreshLayout();
    QApplication::processEvents();
    if (FPerPage < 1) {
        SetPageCount(0);
        ShowInfo(QStringLiteral("Fehler: Bildformat größer als Druckseite, Abbruch"));
        return;
    }
    const int pages = Layout().PageCount;
    SetPageCount(pages);
    const QString temp = QDir::tempPath();
    if (!temp.isEmpty()) {
        const QStorageInfo volume(temp);
        const qint64 free = volume.isValid() ? volume.bytesAvailable() : -1;
        if (TemporarySpaceEstimate(pages, OutputResolution(), FGeometry) > free
            && !AskYesNo(
                QStringLiteral("Der Speicher auf Ihrem Temporärlaufwerk ist möglicherweise "
                               "zu klein! Trotzdem drucken?")))
            return;
    }
    if (CBPrintNames->isChecked()) {
        const bool names = AskYesNo(QStringLiteral("Bildnamen tatsächlich mit drucken ?"));
        if (!names) {
            CBPrintNames->setChecked(false);
            CBCenterClick();
        }
    }

    // What to print is fixed now: the places of the refresh just made.
    std::vector<PrintPicture> pictures(n);
    for (int i = 0; i < n; ++i)
        pictures[i] = { FSlots[i].FileName, FSlots[i].Rotated,
            { FSlots[i].PicLeft, FSlots[i].PicTop, FSlots[i].PicWidth, FSlots[i].PicHeight } };
    PrintSettings settings;
    settings.FrameMM = CBFrame->isChecked() ? EDFrame->Wert() : 0;
    settings.ColourCorrect = CBColourCorrect->isChecked();
    settings.CutMarks = CBPrintCutMarks->isChecked();
    settings.Names = CBPrintNames->isChecked();
    settings.NameSizeMM = NameSize->Wert();

    PrintHooks hooks;
    const bool window = m_progress && !ProgressLine;
    // Where the job is, for the lines that stand in for the progress window.
    QString where, which;
    hooks.Progress = [this, window, &where, &which](const QString& text) {
        if (window)
            m_progress->text->setText(text);
        else if (ProgressLine)
            ProgressLine(where + text + which);
    };
    hooks.Step = [this, window, &where, &which, &pictures](
                     int picture, int count, int page, int pageCount) {
        if (window) {
            m_progress->SetProgress(picture, count, page, pageCount);
            m_progress->raise();
        }
        where = QStringLiteral("Seite %1 von %2, Bild %3 von %4: ")
                    .arg(page)
                    .arg(pageCount)
                    .arg(picture)
                    .arg(count);
        which = QStringLiteral(" (%1)").arg(QFileInfo(pictures[picture - 1].FileName).fileName());
    };
    hooks.LetEventsRun = [] { QApplication::processEvents(); };
    hooks.TakeLastKey = [this] { return TakeLastKey(); };
    hooks.OutputResolution = [this] { return OutputResolution(); };
    hooks.SetOutputResolution = [this](int dpi) { SetOutputResolution(dpi); };

    m_printing = true;
    BTPrint->setEnabled(false);
    if (window) {
        m_progress->text->setText(QStringLiteral("drucke..."));
        m_progress->SetProgress(0, 0, 0, 0);
        m_progress->ShowCentred();
    }
    {
        HourGlass hourGlass;
        m_lastPrint = std::make_unique<PrintReport>(PrintPictures(
            *m_printer, FGeometry, pictures, FPerPage, settings, CurrentColorCorrection, hooks));
    }
    if (m_progress)
        m_progress->hide();
    BTPrint->setEnabled(true);
    m_printing = false;

    const PrintReport& report = *m_lastPrint;
    if (!report.Opened)
        ShowInfo(QStringLiteral("Der Druck konnte nicht begonnen werden: ") + report.OpenError);
    else if (!report.Failures.isEmpty())
        ShowInfo(
            QStringLiteral("Nicht alle Bilder wurden gedruckt:\n") + report.Failures.join('\n'));
}
