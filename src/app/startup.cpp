#include "app/startup.h"

#include "app/settingsio.h"
#include "core/base/filenames.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"
#include "ui/windows/splashscreen.h"

#include <QApplication>
#include <QTimer>

void OpenCommandLineFiles(MainWindow& form, const QStringList& files)
{
    QStringList absolute;
    for (const QString& f : files)
        absolute << AbsoluteFileName(f);
    form.DropTargetDrop(absolute);
}

int RunWindows(const QStringList& files, const std::function<void(MainWindow&)>& whenIdle,
    const QString& templateFile)
{
    MainWindow form1(&CurrentPrinter());
    // Right after the main window: its creation resets the colour correction, which the stored
    // settings then overwrite. It belongs to the main window, so it never keeps the program
    // running once the main window is closed; closing it only hides it.
    ColorDialog colorDlg(&form1);
    form1.SetColorDialog(&colorDlg);
    SplashScreen splash(&form1);
    splash.OnShown = [&colorDlg] { colorDlg.UpdateSaturationGraph(); };
    PrintProgressWindow form2;
    PrintOptionsWindow form4;
    // A run that ends when idle (tests, the start-up benchmark) does not wait 8 s for the
    // splash, which would otherwise come up while the named pictures load.
    if (!whenIdle)
        form1.SetSplash(&splash);
    form1.SetPrintWindows(&form2, &form4);
    QObject::connect(&form4, &PrintOptionsWindow::HelpRequested, &form4, &ShowHelpTopic);
    // Closing the main window ends the program, whatever other window is still open.
    QObject::connect(&form1, &MainWindow::Closed, qApp, &QCoreApplication::quit);
    // At a first start "Druck-Optionen" opens at the main window's corner.
    form4.move(form1.pos());
    colorDlg.move(form1.pos() + QPoint(form1.frameGeometry().width() + 8, 0));
    const PersistedWindows persisted { &form1, &form4, &colorDlg };
    const bool maximised = RestoreSettings(persisted);
    if (!templateFile.isEmpty() && form1.LoadFormatTemplate(templateFile, true))
        form1.RefreshLayout();

    if (maximised)
        form1.showMaximized();
    else
        form1.show();
    form1.activateWindow();
    // Once the window is up: the pictures named on the command line ("Open with") arrive as
    // if dropped, and only after them the idle call, so that it sees the full catalogue.
    QTimer::singleShot(0, &form1, [&form1, &files, &whenIdle] {
        if (!files.isEmpty())
            OpenCommandLineFiles(form1, files);
        if (whenIdle) {
            whenIdle(form1);
            QApplication::quit();
        }
    });
    const int status = QApplication::exec();
    SaveSettings(persisted);
    return status;
}
