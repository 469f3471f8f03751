/*
 * Parses and formats a decimal number held as the edit's text.
 */
#include "controls/realedit.h"

TRealEdit::TRealEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TRealEdit::OnChange);
}

double TRealEdit::Wert() const
{
    return text().toDouble();
}

void TRealEdit::SetWert(double value)
{
    setText(QString::number(value, 'f', m_komma));
}

void TRealEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Reformatted before OnExit is sent, so its receivers read the rounded value.
    Update();
    emit OnExit();
}
