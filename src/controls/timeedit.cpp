/*
 * An edit whose text is a time counted in days, with a second pair of accessors in hours.
 */
#include "controls/timeedit.h"

#include "controls/numbertext.h"

TTimeEdit::TTimeEdit(QWidget* parent)
    : TNormalisingEdit(parent)
{
}

double TTimeEdit::Wert() const
{
    return TimeEditValue(CutUnit(text(), FEinheit));
}

void TTimeEdit::SetWert(double days)
{
    setText(TimeEditText(days, FEinheit));
}

double TTimeEdit::HWert() const
{
    return TimeOfDayHours(Wert());
}

void TTimeEdit::SetHWert(double hours)
{
    // 6 hours are stored as 0.25 days.
    SetWert(hours / 24.0);
}

void TTimeEdit::SetEinheit(const QString& einheit)
{
    // Parsing after the change would cut the wrong unit from the text.
    const double value = Wert(); // read with the old unit
    FEinheit = einheit;
    SetWert(value);
}

void TTimeEdit::Normalise()
{
    SetWert(Wert());
}
