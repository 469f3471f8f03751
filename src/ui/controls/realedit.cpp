#include "ui/controls/realedit.h"

#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"

#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace
{

// The up-down arrow pair: two arrow buttons sharing its height, the upper one a pixel smaller
// when the height is odd. They never take the focus; holding one repeats its step.
class SpinArrows : public QWidget
{
public:
    explicit SpinArrows(QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::ArrowCursor); // the edit's text cursor would hide that these are buttons
        Up = MakeButton(Qt::UpArrow);
        Down = MakeButton(Qt::DownArrow);
    }

    QToolButton* Up;
    QToolButton* Down;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int upper = height() / 2;
        Up->setGeometry(0, 0, width(), upper);
        Down->setGeometry(0, upper, width(), height() - upper);
    }

private:
    QToolButton* MakeButton(Qt::ArrowType arrow)
    {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        return button;
    }
};

// Where the arrows go in an edit of Size. They sit inside the edit's border, so with a frame
// the offsets count from the inside of the frame; without one, a pixel below the top.
QRect SpinPairRect(QSize edit, int pairWidth, bool framed, int frameWidth)
{
    if (framed)
        return QRect(edit.width() - pairWidth - 5 + frameWidth, frameWidth, pairWidth,
            std::max(0, edit.height() - 5));
    return QRect(edit.width() - pairWidth, 1, pairWidth, std::max(0, edit.height() - 3));
}

} // namespace

RealEdit::RealEdit(QWidget* parent)
    : NormalisingEdit(parent)
{
}

double RealEdit::Wert() const
{
    return TypedNumberValue(CutUnit(text(), FEinheit));
}

double RealEdit::StoredValue(const QString& stored) const
{
    return StrToFloatOrZero(CutUnit(stored, FEinheit));
}

QString RealEdit::StoredText() const
{
    return DecimalCommaToPoint(text());
}

void RealEdit::SetWert(double value)
{
    setText(RealEditText(value, FKomma, FEinheit));
}

void RealEdit::SetKomma(int komma)
{
    const double value = Wert();
    FKomma = komma;
    SetWert(value);
}

void RealEdit::SetEinheit(const QString& einheit)
{
    const double value = Wert(); // read with the old unit
    FEinheit = einheit;
    SetWert(value);
}

void RealEdit::Normalise()
{
    SetWert(Wert());
}

RealSpinEdit::RealSpinEdit(QWidget* parent)
    : RealEdit(parent)
{
    auto* arrows = new SpinArrows(this);
    arrows->resize(15, 17);
    FPair = arrows;
    FUp = arrows->Up;
    FDown = arrows->Down;
    connect(arrows->Up, &QToolButton::clicked, this, [this] { SpinClick(true); });
    connect(arrows->Down, &QToolButton::clicked, this, [this] { SpinClick(false); });
    PlaceSpinPair();
}

void RealSpinEdit::SetIncrement(double increment)
{
    FIncrement = ValidSpinIncrement(increment);
}

void RealSpinEdit::SetSpinWidth(int width)
{
    FSpinWidth = std::max(0, width);
    const QRect old = FPair->geometry();
    const int right = old.x() + old.width();
    FPair->setGeometry(std::max(1, right - FSpinWidth), old.y(), FSpinWidth, old.height());
    KeepTextLeftOfPair();
}

void RealSpinEdit::SpinClick(bool up)
{
    SetWert(SpinStep(Wert(), FIncrement, up));
    emit OnSpinClick();
    setFocus(Qt::MouseFocusReason);
}

void RealSpinEdit::resizeEvent(QResizeEvent* event)
{
    RealEdit::resizeEvent(event);
    // The arrows need some height. An explicit minimum height would let layouts squeeze the edit
    // below the height of its text, so a too low size is corrected here instead.
    if (height() < 5) {
        resize(width(), 5);
        return;
    }
    PlaceSpinPair();
}

void RealSpinEdit::PlaceSpinPair()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    FPair->setGeometry(SpinPairRect(size(), FPair->width(), hasFrame(), frameWidth));
    KeepTextLeftOfPair();
}

// Typed text ends 2 pixels left of the arrows instead of running under them. The margin does not
// depend on the edit's width, so the size hint, which counts it, leaves room for the arrows.
void RealSpinEdit::KeepTextLeftOfPair()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int right = std::max(0, contents.right() + 1 - (FPair->x() - 2));
    QMargins margins = textMargins();
    if (margins.right() != right) {
        margins.setRight(right);
        setTextMargins(margins);
    }
}
