#pragma once
// Edits for whole numbers; the value lives only in the text and leaving the edit rewrites the
// text into its normal form.
//   IntEdit: a 32-bit signed number typed in decimal or as hexadecimal ("$1F", "0x1F"), shown in
//             decimal followed by the unit text Einheit; values set by code may use 64 bits,
//             which are shown but read back as 0 beyond 32 bits (an output resolution in dpi).
//   HexEdit: the hexadecimal digits at the end of the text, shown in upper case ("FF").
//   BinEdit: the binary digits at the end of the text, shown without leading zeros.
// Unreadable text reads as 0.
#include "ui/controls/normalisingedit.h"

#include <cstdint>

class IntEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(qint64 Wert READ Wert WRITE SetWert)
    Q_PROPERTY(QString Einheit READ Einheit WRITE SetEinheit)
public:
    explicit IntEdit(QWidget* parent = nullptr);

    int64_t Wert() const;
    void SetWert(int64_t value);

    // Unit text after the number (initially none); setting it keeps the value.
    QString Einheit() const { return FEinheit; }
    void SetEinheit(const QString& einheit);

protected:
    void Normalise() override;

private:
    QString FEinheit;
};

class HexEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(uint Wert READ Wert WRITE SetWert)
public:
    explicit HexEdit(QWidget* parent = nullptr);

    uint32_t Wert() const;
    void SetWert(uint32_t value);

protected:
    void Normalise() override;
};

class BinEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(uint Wert READ Wert WRITE SetWert)
public:
    explicit BinEdit(QWidget* parent = nullptr);

    uint32_t Wert() const;
    void SetWert(uint32_t value);

protected:
    void Normalise() override;
};
