#pragma once
// Lets GoogleTest print a QString as its text instead of as a row of 2-byte objects.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
