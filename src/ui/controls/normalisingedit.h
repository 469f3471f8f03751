#pragma once
// The common behaviour of the numeric edits: a single-line edit whose text is the only store of
// its value, rewritten into its normal form whenever the user leaves it. OnChange follows every
// text change, the control's own rewrites included; OnExit follows the rewrite on leaving.
#include <QLineEdit>

class NormalisingEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NormalisingEdit(QWidget* parent = nullptr);

    // Repaints, then does what leaving the edit does: rewrites the text and raises OnExit.
    // An error while reading the text (only a time edit has one) goes to the caller.
    void Update();

signals:
    void OnChange();
    void OnExit();

protected:
    // Rewrites the text from the value it reads.
    virtual void Normalise() = 0;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What leaving the edit and Return do: the text rewritten, then OnExit.
    void Apply();
};
