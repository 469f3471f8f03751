#pragma once
// The one printer of the whole program and its set-up dialog. The printer is chosen on first use:
// the system's default print queue, or the PDF file printer when the system has none, so that
// Kelvora can be used without a printer.
#include "ui/printer/qtprinterdevice.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The program's printer; created on first call (an application object must exist) and freed when
// the application object goes.
QtPrinterDevice& CurrentPrinter();

// Run before the program's printer is made or its queues are listed: asks the print system
// within its time limit whether it answers (CheckPrintSystem). A print system that does not is
// left for the rest of the session, and the printer, made or not, is the PDF file printer.
// Returns the German message that says so when this call found it silent, else empty: the user
// is told once. WhileWaiting as for CheckPrintSystem.
QString LeaveSilentPrintSystem(const std::function<void()>& whileWaiting = {});

// The printer set-up ("Drucker einrichten"): the printer (or the PDF file and its name), the paper,
// the orientation and the tray. A confirmed choice becomes the current printer, with that
// printer's own resolution. Returns whether it was confirmed; the caller refreshes its layout
// either way. Prepare, if given, is run on the dialog before it shows (the window adds its help
// key).
bool RunPrinterSetup(QWidget* parent, const std::function<void(QDialog&)>& prepare = {});

// Runs the dialog and returns its result; the default is QDialog::exec. Tests install a runner
// that answers the dialog without showing it. Returns the previous runner.
using DialogRunner = std::function<int(QDialog& dialog)>;
DialogRunner SetPrinterSetupRunner(DialogRunner runner);
