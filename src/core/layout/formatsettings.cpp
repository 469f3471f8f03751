#include "core/layout/formatsettings.h"

#include "core/text/texthelpers.h"

#include <cmath>

double RoundToEditDecimal(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return value;
    // Exactly what a one-decimal edit holds after showing Value and reading its text back.
    return StrToFloatOrZero(FloatToFixed(value, 0, 1));
}
