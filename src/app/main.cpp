// Kelvora: lays out photographs on printer sheets and prints them.
#include "platform/messagebox.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    InstallMessageBoxes();
    return 0;
}
