#include "ui/controls/timeedit.h"

#include "core/text/numbertext.h"

TimeEdit::TimeEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

double TimeEdit::Wert() const
{
    return TimeEditValue(CutUnit(text(), FEinheit));
}

void TimeEdit::SetWert(double days)
{
    setText(TimeEditText(days, FEinheit));
}

double TimeEdit::HWert() const
{
    return TimeOfDayHours(Wert());
}

void TimeEdit::SetHWert(double hours)
{
    SetWert(hours / 24.0);
}

void TimeEdit::SetEinheit(const QString& einheit)
{
    const double value = Wert(); // read with the old unit
    FEinheit = einheit;
    SetWert(value);
}

void TimeEdit::Normalise()
{
    SetWert(Wert());
}
