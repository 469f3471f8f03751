// Kelvora: lays out photographs on printer sheets and prints them.
#include "app/splash.h"
#include "catalogue/tform1.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvora"));
    InstallMessageBoxes();

    // The windows in their start-up order; the main window comes first.
    TForm1 form1(nullptr);
    TSplashScreen splash(&form1);
    form1.SetSplash(&splash);

    form1.show();
    form1.activateWindow();
    // For the start-up benchmark: end as soon as the shown window has gone idle.
    if (qEnvironmentVariableIsSet("KELVORA_QUIT_WHEN_IDLE"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
