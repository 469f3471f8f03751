#pragma once
// Stand-in for the integer edit control until the numeric edit controls arrive: the value lives
// in the text, unreadable text reads as 0, and a value is written as plain decimal text.
#include <QLineEdit>

class TIntEdit : public QLineEdit
{
public:
    explicit TIntEdit(QWidget* parent = nullptr)
        : QLineEdit(parent)
    {
    }
    int Wert() const
    {
        bool ok = false;
        const int v = text().trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    void SetWert(int value) { setText(QString::number(value)); }
};
