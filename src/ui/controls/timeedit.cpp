/*
 * Keeps a time of day solely as text: reads cut the unit and parse it anew, writes go through
 * SetValue.
 */
#include "ui/controls/timeedit.h"

#include "core/text/numbertext.h"

TimeEdit::TimeEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

double TimeEdit::Value() const
{
    return TimeEditValue(CutUnit(text(), m_unitText));
}

void TimeEdit::SetValue(double days)
{
    setText(TimeEditText(days, m_unitText));
}

double TimeEdit::HoursValue() const
{
    return TimeOfDayHours(Value());
}

void TimeEdit::SetHoursValue(double hours)
{
    // 7.5 hours become 0.3125 days, shown as 07:30.
    SetValue(hours / 24.0);
}

void TimeEdit::SetUnit(const QString& einheit)
{
    const double value = Value(); // read with the old unit
    m_unitText = einheit;
    SetValue(value);
}

void TimeEdit::Normalise()
{
    SetValue(Value());
}
