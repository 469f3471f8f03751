#pragma once
// Edit for a time of day typed as hours and minutes ("7:30", "7.30" or just "7"), shown as
// "hh:mm" followed by the unit text Unit. Value is in days as date-time values count them
// (only the fraction, the time of day, is shown); HoursValue is that time of day in hours.
// Unlike the other numeric edits, a part that is no integer ("7:3x") is an error: reading the
// value throws ConversionError, and leaving the edit shows its message and keeps the text.
#include "ui/controls/normalisingedit.h"

class TimeEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(double HoursValue READ HoursValue WRITE SetHoursValue)
    Q_PROPERTY(QString Unit READ Unit WRITE SetUnit)
public:
    explicit TimeEdit(QWidget* parent = nullptr);

    // Days; throws ConversionError for an unreadable hour or minute part.
    double Value() const;
    void SetValue(double days);

    // The time of day in hours: the fraction of Value times 24.
    double HoursValue() const;
    void SetHoursValue(double hours);

    // Unit text after the time (initially none); setting it keeps the value.
    QString Unit() const { return m_unitText; }
    void SetUnit(const QString& einheit);

protected:
    void Normalise() override;

private:
    QString m_unitText;
};
