// The printer set-up: the dialog is answered by a scripted runner, never shown.
#include "ui/printer/cupsprinter.h"
#include "ui/printer/currentprinter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
int ExpectedResolution(const QtPrinterDevice& device)
{
    return device.IsSystemPrinter() ? CupsDefaultResolution(device.Printer().printerName()) : 600;
}

struct RunnerGuard {
    explicit RunnerGuard(DialogRunner runner) { SetPrinterSetupRunner(std::move(runner)); }
    ~RunnerGuard() { SetPrinterSetupRunner({}); }
};
} // namespace

TEST(PrinterSetup, ConfirmedChoiceTakesThePrintersOwnResolution)
{
    QtPrinterDevice& device = CurrentPrinter();
    EXPECT_EQ(&device, &CurrentPrinter());
    device.Printer().setResolution(1200); // as a printer chosen in the dialog would arrive
    QString title, okText;
    RunnerGuard guard([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        EXPECT_NE(print, nullptr);
        if (print) {
            EXPECT_EQ(print->printer(), &device.Printer());
        }
        title = dialog.windowTitle();
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                okText = ok->text();
        }
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(RunPrinterSetup(nullptr));
    EXPECT_EQ(title, QStringLiteral("Drucker einrichten"));
    EXPECT_EQ(okText, QStringLiteral("OK"));
    const int expected = ExpectedResolution(device);
    if (expected > 0) {
        EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsX), expected);
    }
}

TEST(PrinterSetup, CancelledChoiceChangesNothing)
{
    QtPrinterDevice& device = CurrentPrinter();
    const QString before = device.Description();
    const int dpi = device.DeviceCaps(DeviceCap::LogPixelsX);
    RunnerGuard guard([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(RunPrinterSetup(nullptr));
    EXPECT_EQ(device.Description(), before);
    EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsX), dpi);
}
