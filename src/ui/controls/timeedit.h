#pragma once
// Edit for a time of day typed as hours and minutes ("7:30", "7.30" or just "7"), shown as
// "hh:mm" followed by the unit text Einheit. Wert is in days as date-time values count them
// (only the fraction, the time of day, is shown); HWert is that time of day in hours.
// Unlike the other numeric edits, a part that is no integer ("7:3x") is an error: reading the
// value throws EConvertError, and leaving the edit shows its message and keeps the text.
#include "ui/controls/normalisingedit.h"

class TimeEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(double Wert READ Wert WRITE SetWert)
    Q_PROPERTY(double HWert READ HWert WRITE SetHWert)
    Q_PROPERTY(QString Einheit READ Einheit WRITE SetEinheit)
public:
    explicit TimeEdit(QWidget* parent = nullptr);

    // Days; throws EConvertError for an unreadable hour or minute part.
    double Wert() const;
    void SetWert(double days);

    // The time of day in hours: the fraction of Wert times 24.
    double HWert() const;
    void SetHWert(double hours);

    // Unit text after the time (initially none); setting it keeps the value.
    QString Einheit() const { return FEinheit; }
    void SetEinheit(const QString& einheit);

protected:
    void Normalise() override;

private:
    QString FEinheit;
};
