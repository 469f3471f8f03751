// The main window's print commands: the checks before printing, the print job itself (through
// the print loop), the printer set-up and the print options.
#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printcommand.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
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
    return m_options ? int(m_options->EDOutputRes->Value()) : 300;
}

void MainWindow::SetOutputResolution(int dpi)
{
    if (m_options)
        m_options->EDOutputRes->SetValue(dpi);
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

namespace
{
// The window's answers to the checks before printing: the user is asked.
class WindowPrintAnswers : public PrintAnswers
{
public:
    explicit WindowPrintAnswers(MainWindow& window)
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
            m_window.CBPrintNames->setChecked(false);
            m_window.CBCenterClick();
        }
        return yes;
    }

private:
    MainWindow& m_window;
};
} // namespace

PrintOrder MainWindow::PrintOrderNow()
{
    PrintOrder order;
    order.Pictures = &m_catalogue;
    if (PictureCount() == 0)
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

PrintHooks MainWindow::PrintHooksNow()
{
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
    return hooks;
}

void MainWindow::BTPrintClick()
{
    if (m_printing || m_loading || !m_printer)
        return;
    PrintCommand command(
        PrintOrderNow(), { OutputResolution(), DecorationSettings(), *m_correction });
    WindowPrintAnswers answers(*this);
    if (!command.Check(answers))
        return;
    const PrintHooks hooks = PrintHooksNow();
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
        m_lastPrint = std::make_unique<PrintReport>(command.Print(*m_printer, hooks));
    }
    if (m_progress)
        m_progress->hide();
    BTPrint->setEnabled(true);
    m_printing = false;
    CloseIfRequested();
    ShowPrintReport(*m_lastPrint);
}

void MainWindow::ShowPrintReport(const PrintReport& report)
{
    const QStringList problems = PrintProblems(report);
    if (!problems.isEmpty())
        ShowInfo(problems.front());
    else if (const QString written = PdfWrittenText(report); !written.isEmpty())
        ShowInfo(written);
    // No printer stood behind the pages: say where they went, and offer their folder.
    if (report.Opened && report.DeliveryError.isEmpty() && !report.SavedDocument.isEmpty()
        && AskYesNo(QStringLiteral("Kein Drucker erreichbar: der Druck wurde als PDF-Datei "
                                   "gespeichert:\n%1\n\nOrdner öffnen?")
                        .arg(QDir::toNativeSeparators(report.SavedDocument))))
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(report.SavedDocument).absolutePath()));
}
