#pragma once
// Edits for whole numbers; the value lives only in the text and leaving the edit rewrites the
// text into its normal form.
//   IntEdit: a 32-bit signed number typed in decimal or as hexadecimal ("$1F", "0x1F"), shown in
//             decimal followed by the unit text Unit; values set by code may use 64 bits,
//             which are shown but read back as 0 beyond 32 bits (an output resolution in dpi).
//   HexEdit: the hexadecimal digits at the end of the text, shown in upper case ("FF").
//   BinEdit: the binary digits at the end of the text, shown without leading zeros.
// Unreadable text reads as 0.
#include "ui/controls/normalisingedit.h"

#include <cstdint>

class IntEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(qint64 Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Unit READ Unit WRITE SetUnit)
public:
    explicit IntEdit(QWidget* parent = nullptr);

    int64_t Value() const;
    void SetValue(int64_t value);

    // Unit text after the number (initially none); setting it keeps the value.
    QString Unit() const { return m_unitText; }
    void SetUnit(const QString& einheit);

protected:
    void Normalise() override;

private:
    QString m_unitText;
};

class HexEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(uint Value READ Value WRITE SetValue)
public:
    explicit HexEdit(QWidget* parent = nullptr);

    uint32_t Value() const;
    void SetValue(uint32_t value);

protected:
    void Normalise() override;
};

class BinEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(uint Value READ Value WRITE SetValue)
public:
    explicit BinEdit(QWidget* parent = nullptr);

    uint32_t Value() const;
    void SetValue(uint32_t value);

protected:
    void Normalise() override;
};
