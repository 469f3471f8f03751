// The main window's print commands: the checks before printing with the user's answers, the
// print itself (WindowPrint), the printer set-up and the print options.
#include "core/base/messages.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printcommand.h"
#include "core/print/printergeometry.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

void MainWindow::SetPrintWindows(PrintProgressWindow* progress, PrintOptionsWindow* options)
{
    m_print.SetWindows(progress, options, &m_geometry, &m_lastKey);
}

void MainWindow::SetFolderOpener(std::function<bool(const QString&)> open)
{
    m_print.SetFolderOpener(std::move(open));
}

void MainWindow::SetPrintStepHook(std::function<void()> hook)
{
    m_print.SetStepHook(std::move(hook));
}

int MainWindow::OutputResolution() const
{
    return m_print.OutputResolution();
}

const PrintReport* MainWindow::LastPrintReport() const
{
    return m_print.LastReport();
}

bool MainWindow::Printing() const
{
    return m_print.Running();
}

void MainWindow::DruckAufloesungClick()
{
    m_print.ShowOptions();
}

void MainWindow::BTPrinterSetupClick()
{
    RunPrinterSetup(this,
        [](QDialog& dialog) { InstallHelpKey(&dialog, QStringLiteral("T03Druckereinrichten")); });
    RefreshLayout(); // the preview follows the printer and paper now chosen
}

// The window's answers to the checks before printing: the user is asked.
class MainWindow::PrintAnswersOfWindow : public PrintAnswers
{
public:
    explicit PrintAnswersOfWindow(MainWindow& window)
        : m_window(window)
    {
    }
    void Refused(PrintFinding finding) override
    {
        const QString text = PrintFindingText(finding);
        if (finding == PrintFinding::PicturesInBorder) {
            if (AskYesNo(text))
                m_window.BtAutoFrameClick();
            return;
        }
        if (finding == PrintFinding::FormatLargerThanSheet)
            m_window.SetPageCount(0);
        ShowInfo(text);
    }
    bool Answer(PrintFinding finding) override
    {
        const bool yes = AskYesNo(PrintFindingText(finding));
        if (finding == PrintFinding::AskNames && !yes) {
            m_window.m_ui.CBPrintNames->setChecked(false);
            m_window.CBCenterClick();
        }
        return yes;
    }

private:
    MainWindow& m_window;
};

PrintOrder MainWindow::PrintOrderNow()
{
    PrintOrder order;
    order.Pictures = &m_catalogue;
    if (m_catalogue.Count() == 0)
        return order;
    if (!m_layout.Pictures.empty())
        order.FirstPictureShown = m_layout.Pictures.front().Picture;
    // The printer and paper may have changed behind the window: print what a refresh shows now.
    RefreshLayout();
    QApplication::processEvents();
    order.Layout = m_layout;
    order.Geometry = m_geometry;
    order.TemporaryFreeBytes = FreeTemporaryBytes();
    return order;
}

void MainWindow::BTPrintClick()
{
    if (m_print.Running() || m_loading || !m_printer)
        return;
    PrintJobSettings job { m_print.OutputResolution(), DecorationSettings(), *m_correction };
    m_print.FillPictureQuality(job.Sheet);
    if (!m_print.PrinterColourForPrint(job.Sheet.Printer))
        return;
    PrintCommand command(PrintOrderNow(), std::move(job));
    PrintAnswersOfWindow answers(*this);
    if (!command.Check(answers))
        return;
    m_lastKey = 0; // only an Escape pressed during this job cancels it
    m_ui.BTPrint->setEnabled(false);
    m_print.Run(command, *m_printer, [this] {
        if (m_quitRequested) // the window was closed and the question answered
            return true;
        return TakeLastKey() == kVirtualKeyEscape && AskYesNo(QStringLiteral("Druck abbrechen?"));
    });
    m_ui.BTPrint->setEnabled(true);
    CloseIfRequested();
    m_print.ShowLastReport();
}
