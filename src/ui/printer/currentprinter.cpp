#include "ui/printer/currentprinter.h"

#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "ui/printer/printersetupdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
QtPrinterDevice* g_printer = nullptr;
DialogRunner g_runner;

void FreePrinter()
{
    delete g_printer;
    g_printer = nullptr;
}
} // namespace

QtPrinterDevice& CurrentPrinter()
{
    if (!g_printer) {
        g_printer = new QtPrinterDevice;
        g_printer->SelectDefaultPrinter();
        // The printer plug-in lives as long as the application object; so must the printer.
        qAddPostRoutine(FreePrinter);
    }
    return *g_printer;
}

QString LeaveSilentPrintSystem(const std::function<void()>& whileWaiting)
{
    if (PrintSystemSilenced())
        return {};
    if (CheckPrintSystem(whileWaiting) != PrintSystemState::Silent)
        return {};
    // The queue chosen so far cannot be reached any more; a printer made from now on finds none.
    if (g_printer && g_printer->IsSystemPrinter() && !g_printer->Busy())
        g_printer->SelectNewPdfFiles(DefaultPdfPrinterFile());
    return PrintSystemSilentText()
        + QStringLiteral(".\nBis zum nächsten Start druckt Kelvora in PDF-Dateien im Ordner:\n%1")
              .arg(QDir::toNativeSeparators(QFileInfo(DefaultPdfPrinterFile()).absolutePath()));
}

DialogRunner SetPrinterSetupRunner(DialogRunner runner)
{
    DialogRunner previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}

bool RunPrinterSetup(QWidget* parent, const std::function<void(QDialog&)>& prepare)
{
    if (g_printer && g_printer->Busy())
        return false;
    // The dialog lists the queues and their papers: not from a print system that is silent.
    QString silent;
    {
        HourGlass hourGlass;
        // The windows repaint meanwhile; clicks wait, so nothing starts twice.
        silent = LeaveSilentPrintSystem(
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    if (!silent.isEmpty())
        ShowInfo(silent);
    QtPrinterDevice& device = CurrentPrinter();
    if (device.Busy())
        return false;
    PrinterSetupDialog dialog(device, parent);
    if (prepare)
        prepare(dialog);
    const int result = g_runner ? g_runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    dialog.Apply();
    return true;
}
