#pragma once
// The application object. An error that escapes an event handler is reported to the user and
// the program goes on with the next event, instead of ending the process.
#include <QApplication>

class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
