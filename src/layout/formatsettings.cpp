#include "layout/formatsettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

double RoundToEditDecimal(double value)
{
    const double m = std::fabs(value);
    if (!std::isfinite(value) || m >= 1e15)
        return value;
    // First the edit's pre-rounding: 17 decimals, or 18 significant digits from 10 on.
    int decimals = 17;
    if (m >= 10)
        decimals = 18 - static_cast<int>(std::floor(std::log10(m))) - 1;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, m);
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr)
        return value;
    // Then cut after one decimal; a first dropped digit of 5 or more rounds the magnitude up.
    long long tenths = 0;
    for (const char* c = text; c <= dot + 1; ++c)
        if (*c >= '0' && *c <= '9')
            tenths = tenths * 10 + (*c - '0');
    if (dot[1] != '\0' && dot[2] >= '5')
        ++tenths;
    return std::copysign(static_cast<double>(tenths) / 10.0, value);
}
