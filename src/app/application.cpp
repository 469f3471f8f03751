#include "app/application.h"

#include "platform/messages.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowInfo(QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}
