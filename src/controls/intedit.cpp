/*
 * Three edits whose text is the value's only store: Wert parses it and SetWert writes it
 * formatted. Normalise does both in turn, which brings typed text into the standard form.
 */
#include "controls/intedit.h"

#include "controls/numbertext.h"

TIntEdit::TIntEdit(QWidget* parent)
    : TNormalisingEdit(parent)
{
}

int64_t TIntEdit::Wert() const
{
    return IntEditValue(CutUnit(text(), FEinheit));
}

void TIntEdit::SetWert(int64_t value)
{
    setText(IntEditText(value, FEinheit));
}

void TIntEdit::SetEinheit(const QString& einheit)
{
    // The text still carries the old unit, so it is parsed before FEinheit changes and rewritten
    // afterwards.
    const int64_t value = Wert(); // read with the old unit
    FEinheit = einheit;
    SetWert(value);
}

void TIntEdit::Normalise()
{
    SetWert(Wert());
}

THexEdit::THexEdit(QWidget* parent)
    : TNormalisingEdit(parent)
{
}

uint32_t THexEdit::Wert() const
{
    return HexEditValue(text());
}

void THexEdit::SetWert(uint32_t value)
{
    setText(HexEditText(value));
}

void THexEdit::Normalise()
{
    SetWert(Wert());
}

TBinEdit::TBinEdit(QWidget* parent)
    : TNormalisingEdit(parent)
{
}

uint32_t TBinEdit::Wert() const
{
    return BinEditValue(text());
}

void TBinEdit::SetWert(uint32_t value)
{
    setText(BinEditText(value));
}

void TBinEdit::Normalise()
{
    SetWert(Wert());
}
