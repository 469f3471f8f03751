/*
 * A line edit for decimal numbers, with the displayed text as the value itself.
 */
#pragma once
// Placeholder until the numeric edit controls land (replaced whole at merge).
#include <QLineEdit>

class TRealEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRealEdit(QWidget* parent = nullptr);
    double Wert() const;
    void SetWert(double value);
    void SetKomma(int komma) { m_komma = komma; }
    int Komma() const { return m_komma; }
    void SetEinheit(const QString&) { }
    // Text that is no number becomes 0, and surplus decimals are lost: with one decimal, 2.34
    // turns into 2.3.
    void Update() { SetWert(Wert()); }
signals:
    void OnChange();
    void OnExit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A new count shows from the next SetWert or Update.
    int m_komma = 1;
};

class TRealSpinEdit : public TRealEdit {
    Q_OBJECT
public:
    using TRealEdit::TRealEdit;
    void SetIncrement(double) { }
    void SetSpinWidth(int) { }
signals:
    void OnSpinClick();
};
