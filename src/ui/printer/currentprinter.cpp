#include "ui/printer/currentprinter.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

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

bool RunPrinterSetup(QWidget* parent)
{
    QtPrinterDevice& device = CurrentPrinter();
    if (device.DocOpen())
        return false;
    QPrintDialog dialog(&device.Printer(), parent);
    dialog.setWindowTitle(QStringLiteral("Drucker einrichten"));
    // Only the printer, its paper and orientation matter here; copies and ranges do not.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    const int result = g_runner ? g_runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    device.PrinterChanged();
    return true;
}
