#include "ui/printer/currentprinter.h"

#include "ui/printer/printersetupdialog.h"

#include <QCoreApplication>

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

DialogRunner SetPrinterSetupRunner(DialogRunner runner)
{
    DialogRunner previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}

bool RunPrinterSetup(QWidget* parent, const std::function<void(QDialog&)>& prepare)
{
    QtPrinterDevice& device = CurrentPrinter();
    if (device.DocOpen())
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
