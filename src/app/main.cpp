// Kelvora: lays out photographs on printer sheets and prints them.
#include "app/application.h"
#include "app/batch.h"
#include "app/commandline.h"
#include "app/splash.h"
#include "catalogue/tform1.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "print/currentprinter.h"
#include "print/form2.h"
#include "print/form4.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine cl = ParseCommandLine(args);
    if (!cl.Error.isEmpty()) {
        std::fprintf(stderr, "kelvora: %s\n", cl.Error.toLocal8Bit().constData());
        return 2;
    }
    if (cl.Options.Help) {
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Batch printing shows no window, so it needs no display.
    if (cl.Options.Print && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvora"));
    if (cl.Options.Print)
        return RunBatchPrint(cl.Options);
    InstallMessageBoxes();

    // The windows in their start-up order; the main window comes first.
    TForm1 form1(&CurrentPrinter());
    TSplashScreen splash(&form1);
    TForm2 form2;
    TForm4 form4;
    form1.SetSplash(&splash);
    form1.SetPrintWindows(&form2, &form4);
    QObject::connect(&form4, &TForm4::HelpRequested, &form4, &ShowHelpTopic);

    form1.show();
    form1.activateWindow();
    // Pictures named on the command line ("Open with") arrive as if dropped.
    if (!cl.Options.Files.isEmpty())
        QTimer::singleShot(0, &form1, [&form1, files = cl.Options.Files] {
            QStringList absolute;
            for (const QString& f : files)
                absolute << QFileInfo(f).absoluteFilePath();
            form1.DropTargetDrop(absolute);
        });
    // For the start-up benchmark: end as soon as the shown window has gone idle.
    if (qEnvironmentVariableIsSet("KELVORA_QUIT_WHEN_IDLE"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
