#pragma once
// A window's control found as a user and the stored settings know it: by its object name. A
// control that is not there ends the test with its name instead of a null pointer.
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

template <typename Control> Control* FindChild(const QObject& window, const QString& name)
{
    if (auto* control = window.findChild<Control*>(name))
        return control;
    throw std::runtime_error("no control \"" + name.toStdString() + "\" of that kind in \""
        + window.objectName().toStdString() + "\"");
}

template <typename Control> Control* FindChild(const QObject& window, const char* name)
{
    return FindChild<Control>(window, QString::fromLatin1(name));
}
