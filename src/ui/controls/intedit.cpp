/*
 * Converts between text and number with one pair of functions from core/text/numbertext.h for each
 * kind of edit. Normalise reads the text and writes the result straight back, which brings
 * different spellings of a number into one form.
 */
#include "ui/controls/intedit.h"

#include "core/text/numbertext.h"

IntEdit::IntEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

int64_t IntEdit::Value() const
{
    return IntEditValue(CutUnit(text(), m_unitText));
}

void IntEdit::SetValue(int64_t value)
{
    setText(IntEditText(value, m_unitText));
}

void IntEdit::SetUnit(const QString& einheit)
{
    // CutUnit works with m_unitText, so after the assignment it would look for the new unit in a
    // text still carrying the old one.
    const int64_t value = Value(); // read with the old unit
    m_unitText = einheit;
    SetValue(value);
}

void IntEdit::Normalise()
{
    SetValue(Value());
}

HexEdit::HexEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

uint32_t HexEdit::Value() const
{
    return HexEditValue(text());
}

void HexEdit::SetValue(uint32_t value)
{
    setText(HexEditText(value));
}

void HexEdit::Normalise()
{
    SetValue(Value());
}

BinEdit::BinEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

uint32_t BinEdit::Value() const
{
    return BinEditValue(text());
}

void BinEdit::SetValue(uint32_t value)
{
    setText(BinEditText(value));
}

void BinEdit::Normalise()
{
    SetValue(Value());
}
