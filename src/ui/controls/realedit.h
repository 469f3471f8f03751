#pragma once
// Edits for real numbers (millimetres on the main window, factors in the colour dialog). The
// value lives only in the text: Wert parses it with '.' as the decimal point (a typed decimal
// comma is read as one too), SetWert writes it with Komma decimals followed by the unit text
// Einheit, and leaving the edit rewrites the text into that form ("5" becomes "5.0", "5,5"
// becomes "5.5"). Stored settings and files always hold the point.
#include "ui/controls/normalisingedit.h"

class QAbstractButton;

class RealEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(double Wert READ Wert WRITE SetWert)
    Q_PROPERTY(int Komma READ Komma WRITE SetKomma)
    Q_PROPERTY(QString Einheit READ Einheit WRITE SetEinheit)
public:
    explicit RealEdit(QWidget* parent = nullptr);

    // The number before the unit; 0 when the text is no number.
    double Wert() const;
    void SetWert(double value);
    // The value of a text from stored settings or a file, where only '.' is a decimal point.
    double StoredValue(const QString& stored) const;
    // The text as settings and files keep it: a typed decimal comma written as '.'.
    QString StoredText() const;

    // Digits after the decimal point (initially 1); setting it rewrites the text.
    int Komma() const { return FKomma; }
    void SetKomma(int komma);

    // Unit text shown right after the number (initially none); setting it keeps the value.
    QString Einheit() const { return FEinheit; }
    void SetEinheit(const QString& einheit);

protected:
    void Normalise() override;

private:
    int FKomma = 1;
    QString FEinheit;
};

// A real-number edit with an up-down arrow pair inside its right edge. A click on an arrow snaps
// the value to the nearest multiple of increment and steps one increment up or down, then raises
// OnSpinClick and takes the focus (leaving OnExit to the real focus loss). Sizes in pixels.
class RealSpinEdit : public RealEdit
{
    Q_OBJECT
    Q_PROPERTY(double increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(int spinwidth READ SpinWidth WRITE SetSpinWidth)
public:
    explicit RealSpinEdit(QWidget* parent = nullptr);

    // Step of the arrows (initially 1); values below 1e-20 are stored as 1.
    double Increment() const { return FIncrement; }
    void SetIncrement(double increment);

    // Width of the arrows (initially 15); their right edge stays, their left edge stays >= 1.
    int SpinWidth() const { return FSpinWidth; }
    void SetSpinWidth(int width);

    // What a click on the up (true) or down arrow does.
    void SpinClick(bool up);

    QWidget* SpinPair() const { return FPair; }
    QAbstractButton* UpButton() const { return FUp; }
    QAbstractButton* DownButton() const { return FDown; }

signals:
    void OnSpinClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceSpinPair();
    void KeepTextLeftOfPair();

    double FIncrement = 1.0;
    int FSpinWidth = 15;
    QWidget* FPair = nullptr;
    QAbstractButton* FUp = nullptr;
    QAbstractButton* FDown = nullptr;
};
