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

double RealEdit::Value() const
{
    return TypedNumberValue(CutUnit(text(), m_unitText));
}

double RealEdit::StoredValue(const QString& stored) const
{
    return StrToFloatOrZero(CutUnit(stored, m_unitText));
}

QString RealEdit::StoredText() const
{
    return DecimalCommaToPoint(text());
}

void RealEdit::SetValue(double value)
{
    setText(RealEditText(value, m_decimals, m_unitText));
}

void RealEdit::SetDecimals(int komma)
{
    const double value = Value();
    m_decimals = komma;
    SetValue(value);
}

void RealEdit::SetUnit(const QString& einheit)
{
    const double value = Value(); // read with the old unit
    m_unitText = einheit;
    SetValue(value);
}

void RealEdit::Normalise()
{
    SetValue(Value());
}

RealSpinEdit::RealSpinEdit(QWidget* parent)
    : RealEdit(parent)
{
    auto* arrows = new SpinArrows(this);
    arrows->resize(15, 17);
    m_pair = arrows;
    m_up = arrows->Up;
    m_down = arrows->Down;
    connect(arrows->Up, &QToolButton::clicked, this, [this] { SpinClick(true); });
    connect(arrows->Down, &QToolButton::clicked, this, [this] { SpinClick(false); });
    PlaceSpinPair();
}

void RealSpinEdit::SetIncrement(double increment)
{
    m_increment = ValidSpinIncrement(increment);
}

void RealSpinEdit::SetSpinWidth(int width)
{
    m_spinWidth = std::max(0, width);
    const QRect old = m_pair->geometry();
    const int right = old.x() + old.width();
    m_pair->setGeometry(std::max(1, right - m_spinWidth), old.y(), m_spinWidth, old.height());
    KeepTextLeftOfPair();
}

void RealSpinEdit::SpinClick(bool up)
{
    SetValue(SpinStep(Value(), m_increment, up));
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
    m_pair->setGeometry(SpinPairRect(size(), m_pair->width(), hasFrame(), frameWidth));
    KeepTextLeftOfPair();
}

// Typed text ends 2 pixels left of the arrows instead of running under them. The margin does not
// depend on the edit's width, so the size hint, which counts it, leaves room for the arrows.
void RealSpinEdit::KeepTextLeftOfPair()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int right = std::max(0, contents.right() + 1 - (m_pair->x() - 2));
    QMargins margins = textMargins();
    if (margins.right() != right) {
        margins.setRight(right);
        setTextMargins(margins);
    }
}
