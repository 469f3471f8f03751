// The main window's print commands: the checks before printing, the print job itself (through
// the print loop), the printer set-up and the print options.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "core/print/printorder.h"
#include "ui/controls/realedit.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QUrl>

void MainWindow::SetPrintWindows(PrintProgressWindow* progress, PrintOptionsWindow* options)
{
    m_progress = progress;
    m_options = options;
    if (m_progress)
        m_progress->SetLastKeyField(&m_lastKey);
    if (m_options) {
        m_options->SetGeometry(&m_geometry);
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
    RunPrinterSetup(this,
        [](QDialog& dialog) { InstallHelpKey(&dialog, QStringLiteral("T03Druckereinrichten")); });
    RefreshLayout(); // the preview follows the printer and paper now chosen
}

void MainWindow::BTPrintClick()
{
    if (m_printing || m_loading || !m_printer)
        return;
    PrintCheckInput check;
    check.PictureCount = PictureCount();
    if (check.PictureCount > 0) {
        ReadPrinterGeometry(*m_printer, m_geometry);
        check.Geometry = m_geometry;
        if (!m_layout.Pictures.empty())
            check.FirstPictureShown = m_layout.Pictures.front().Picture;
        RefreshLayout();
        QApplication::processEvents();
        check.Layout = m_layout;
        check.Dpi = OutputResolution();
        check.Names = CBPrintNames->isChecked();
        check.TemporaryFreeBytes = FreeTemporaryBytes();
    }
    for (const PrintFinding finding : CheckPrint(check)) {
        const QString text = PrintFindingText(finding);
        switch (finding) {
        case PrintFinding::NoPictures:
            ShowInfo(text);
            return;
        case PrintFinding::PicturesInBorder:
            if (AskYesNo(text))
                BtAutoFrameClick();
            return;
        case PrintFinding::FormatLargerThanSheet:
            SetPageCount(0);
            ShowInfo(text);
            return;
        case PrintFinding::TemporarySpaceShort:
            if (!AskYesNo(text))
                return;
            break;
        case PrintFinding::AskNames:
            if (!AskYesNo(text)) {
                CBPrintNames->setChecked(false);
                CBCenterClick();
            }
            break;
        }
    }

    // What to print is fixed now: the places of the refresh just made.
    const std::vector<PrintPicture> pictures = PrintPicturesFor(m_catalogue, m_layout);
    const PrintSettings settings = DecorationSettings();

    PrintHooks hooks;
    hooks.Progress = [this](const QString& text) {
        if (m_progress)
            m_progress->text->setText(text);
    };
    hooks.Step = [this](int picture, int count, int page, int pageCount) {
        if (m_progress) {
            m_progress->SetProgress(picture, count, page, pageCount);
            m_progress->raise();
        }
        if (PrintStepHook)
            PrintStepHook();
    };
    hooks.LetEventsRun = [] { QApplication::processEvents(); };
    hooks.CancelRequested = [this] {
        if (m_quitRequested) // the window was closed and the question answered
            return true;
        return TakeLastKey() == kVirtualKeyEscape && AskYesNo(QStringLiteral("Druck abbrechen?"));
    };
    hooks.OutputResolution = [this] { return OutputResolution(); };
    hooks.SetOutputResolution = [this](int dpi) { SetOutputResolution(dpi); };

    // A queue's document is sent when the job ends: while the print system is waited for, the
    // windows keep repainting, and Escape or closing the window give the job up as before.
    auto* queueDevice = dynamic_cast<QtPrinterDevice*>(m_printer);
    if (queueDevice)
        queueDevice->SetWaitHook([&hooks](const QString& waitingFor) {
            hooks.Progress(waitingFor);
            hooks.LetEventsRun();
            return hooks.CancelRequested();
        });
    const auto noWaitHook = qScopeGuard([queueDevice] {
        if (queueDevice)
            queueDevice->SetWaitHook({});
    });

    m_printing = true;
    m_lastKey = 0; // only an Escape pressed during this job cancels it
    BTPrint->setEnabled(false);
    if (m_progress) {
        m_progress->text->setText(QStringLiteral("drucke..."));
        m_progress->SetProgress(0, 0, 0, 0);
        m_progress->ShowCentred();
    }
    {
        HourGlass hourGlass;
        m_lastPrint = std::make_unique<PrintReport>(PrintPictures(*m_printer, m_geometry, pictures,
            m_layout.PerPage, settings, CurrentColorCorrection, hooks));
    }
    if (m_progress)
        m_progress->hide();
    BTPrint->setEnabled(true);
    m_printing = false;

    const PrintReport& report = *m_lastPrint;
    CloseIfRequested();
    if (!report.Opened)
        ShowInfo(QStringLiteral("Der Druck konnte nicht begonnen werden: ") + report.OpenError);
    else if (!report.DeliveryError.isEmpty())
        ShowInfo(QStringLiteral("Druck fehlgeschlagen: ") + report.DeliveryError);
    else if (report.Stopped)
        ShowInfo(report.StopReason);
    else if (!report.Failures.isEmpty())
        ShowInfo(
            QStringLiteral("Nicht alle Bilder wurden gedruckt:\n") + report.Failures.join('\n'));
    // No printer stood behind the pages: say where they went, and offer their folder.
    if (report.Opened && report.DeliveryError.isEmpty() && !report.SavedDocument.isEmpty()
        && AskYesNo(QStringLiteral("Kein Drucker erreichbar: der Druck wurde als PDF-Datei "
                                   "gespeichert:\n%1\n\nOrdner öffnen?")
                        .arg(QDir::toNativeSeparators(report.SavedDocument))))
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(report.SavedDocument).absolutePath()));
}
