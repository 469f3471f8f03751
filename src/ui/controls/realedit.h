#pragma once
// Edits for real numbers (millimetres on the main window, factors in the colour dialog). The
// value lives only in the text: Value parses it with '.' as the decimal point (a typed decimal
// comma is read as one too), SetValue writes it with Decimals decimals followed by the unit text
// Unit, and leaving the edit rewrites the text into that form ("5" becomes "5.0", "5,5"
// becomes "5.5"). Stored settings and files always hold the point.
#include "ui/controls/normalisingedit.h"

class QAbstractButton;

class RealEdit : public NormalisingEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(QString Unit READ Unit WRITE SetUnit)
public:
    explicit RealEdit(QWidget* parent = nullptr);

    // The number before the unit; 0 when the text is no number.
    double Value() const;
    void SetValue(double value);
    // The value of a text from stored settings or a file, where only '.' is a decimal point.
    double StoredValue(const QString& stored) const;
    // The text as settings and files keep it: a typed decimal comma written as '.'.
    QString StoredText() const;

    // Digits after the decimal point (initially 1); setting it rewrites the text.
    int Decimals() const { return m_decimals; }
    void SetDecimals(int komma);

    // Unit text shown right after the number (initially none); setting it keeps the value.
    QString Unit() const { return m_unitText; }
    void SetUnit(const QString& einheit);

protected:
    void Normalise() override;

private:
    int m_decimals = 1;
    QString m_unitText;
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
    double Increment() const { return m_increment; }
    void SetIncrement(double increment);

    // Width of the arrows (initially 15); their right edge stays, their left edge stays >= 1.
    int SpinWidth() const { return m_spinWidth; }
    void SetSpinWidth(int width);

    // What a click on the up (true) or down arrow does.
    void SpinClick(bool up);

    QWidget* SpinPair() const { return m_pair; }
    QAbstractButton* UpButton() const { return m_up; }
    QAbstractButton* DownButton() const { return m_down; }

signals:
    void OnSpinClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceSpinPair();
    void KeepTextLeftOfPair();

    double m_increment = 1.0;
    int m_spinWidth = 15;
    QWidget* m_pair = nullptr;
    QAbstractButton* m_up = nullptr;
    QAbstractButton* m_down = nullptr;
};
