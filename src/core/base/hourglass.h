#pragma once
// The hourglass cursor for the length of a long operation, restored on every way out.
#include <QCursor>
#include <QGuiApplication>

class HourGlass
{
public:
    HourGlass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QGuiApplication::restoreOverrideCursor(); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};
