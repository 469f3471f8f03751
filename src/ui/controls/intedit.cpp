#include "ui/controls/intedit.h"

#include "core/text/numbertext.h"

IntEdit::IntEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

int64_t IntEdit::Wert() const
{
    return IntEditValue(CutUnit(text(), FEinheit));
}

void IntEdit::SetWert(int64_t value)
{
    setText(IntEditText(value, FEinheit));
}

void IntEdit::SetEinheit(const QString& einheit)
{
    const int64_t value = Wert(); // read with the old unit
    FEinheit = einheit;
    SetWert(value);
}

void IntEdit::Normalise()
{
    SetWert(Wert());
}

HexEdit::HexEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

uint32_t HexEdit::Wert() const
{
    return HexEditValue(text());
}

void HexEdit::SetWert(uint32_t value)
{
    setText(HexEditText(value));
}

void HexEdit::Normalise()
{
    SetWert(Wert());
}

BinEdit::BinEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

uint32_t BinEdit::Wert() const
{
    return BinEditValue(text());
}

void BinEdit::SetWert(uint32_t value)
{
    setText(BinEditText(value));
}

void BinEdit::Normalise()
{
    SetWert(Wert());
}
