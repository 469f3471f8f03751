/*
 * Catches exceptions around Qt's event delivery, before they can unwind into the event loop.
 */
#include "app/application.h"

#include "core/base/messages.h"

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowInfo(QStringLiteral("Unbekannter Fehler"));
    }
    // Reached only after a caught exception; the event counts as unhandled.
    return false;
}
