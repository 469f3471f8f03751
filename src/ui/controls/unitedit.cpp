/*
 * Keeps one number in a base unit and shows it scaled by the factor of the chosen unit. Changes of
 * value, limits, validity or unit lead to ShowValue, which writes the edit and remembers that text
 * in m_shownText. TakeTypedNumber goes the other way and divides by the factor, but only when the
 * text differs from the remembered one. The unit's name stands in a label that gives way to a
 * combo box while the user chooses. The parts must exist before BuildUnits runs, and LayOut does
 * nothing until m_built is set.
 */
#include "ui/controls/unitedit.h"

#include "core/controls/unitentries.h"
#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

UnitEdit::UnitEdit(QWidget* parent)
    : DescribedPanel(parent)
{
    FinishCreation();
}

UnitEdit::~UnitEdit()
{
    BeginDestruction();
    // Focus moves while the parts are torn down must not reach a box that is half gone.
    disconnect(qApp, nullptr, this, nullptr);
}

void UnitEdit::BuildParts()
{
    setObjectName(QStringLiteral("UEdit"));
    setFrameShape(QFrame::NoFrame);
    resize(405, 23);

    m_caption = new HoverLabel(this);
    m_caption->setText(QStringLiteral("UEdit"));

    m_unitLabel = new HoverLabel(this);
    m_unitLabel->setObjectName(QStringLiteral("fUnitLabel"));
    m_unitLabel->setText(QStringLiteral("fUnitLabel"));
    connect(m_unitLabel, &HoverLabel::MouseEnter, this, &UnitEdit::UnitLabelEnter);
    connect(m_unitLabel, &HoverLabel::MouseLeave, this, &UnitEdit::UnitLabelLeave);
    connect(m_unitLabel, &HoverLabel::MouseDown, this, &UnitEdit::OpenUnitList);

    m_edit = new QLineEdit(QStringLiteral("0"), this);
    m_edit->setObjectName(QStringLiteral("fEdit"));
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::returnPressed, this, &UnitEdit::TakeTypedNumber);

    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("fUnit"));
    m_unit->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_unit->setFrame(false); // drawn flat, over the unit label
    m_unit->installEventFilter(this);
    m_unit->hide();
    // activated fires for a choice by the user but not for setCurrentIndex, so SetUnitListItem has
    // to call SelectUnit itself.
    connect(m_unit, &QComboBox::activated, this, [this](int index) { SelectUnit(index); });

    m_upDown = new QWidget(this);
    m_upDown->setObjectName(QStringLiteral("fUpDown"));
    m_upDown->resize(15, 22);
    m_up = new QToolButton(m_upDown);
    m_down = new QToolButton(m_upDown);
    for (QToolButton* button : { m_up, m_down }) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { SpinClick(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { SpinClick(false); });
    m_upDown->hide();

    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("fCheckBox"));
    m_checkBox->resize(17, 17);
    m_checkBox->installEventFilter(this);
    connect(m_checkBox, &QCheckBox::clicked, this, &UnitEdit::OnChecked);
    m_checkBox->hide();

    m_mouseTimer = new QTimer(this);
    m_mouseTimer->setObjectName(QStringLiteral("MouseTimer"));
    m_mouseTimer->setInterval(kMouseDelayMs);
    connect(m_mouseTimer, &QTimer::timeout, this, &UnitEdit::OpenUnitList);

    connect(qApp, &QApplication::focusChanged, this, &UnitEdit::BoxFocusChanged);

    BuildUnits();
    m_built = true;
    resize(180, 24);
    LayOut();
}

void UnitEdit::SetValue(double value)
{
    *m_value = value;
    ShowValue();
}

void UnitEdit::BindValue(double* variable)
{
    // The value is copied before the pointer is switched, so a variable bound earlier is read once
    // more and must still exist, on unbinding too. Writing to a bound variable directly does not
    // refresh the edit; the number appears with the next ShowValue.
    if (variable) {
        *variable = *m_value;
        m_value = variable;
    } else {
        m_ownValue = *m_value;
        m_value = &m_ownValue;
    }
    ShowValue();
    update();
}

void UnitEdit::SetDecimals(int komma)
{
    m_komma = komma;
    if (m_valid)
        ShowValue();
}

void UnitEdit::SetValid(bool valid)
{
    m_valid = valid;
    ShowValue();
}

void UnitEdit::SetMinValue(double value)
{
    m_minValue = value;
    ShowValue();
}

void UnitEdit::SetMaxValue(double value)
{
    m_maxValue = value;
    ShowValue();
}

void UnitEdit::SetUnitList(const QStringList& entries)
{
    ParseUnitList(entries); // a decimals text beyond 32 bits throws here, the box unchanged
    m_unitEntries = entries;
    BuildUnits();
    update();
}

void UnitEdit::SetUnitListItem(int index)
{
    if (m_factors.Count() == 0)
        return;
    // With three units, 7 becomes 2 and -1 becomes 0. An empty list has returned above, because
    // clamp needs an upper bound that is not below the lower one.
    index = std::clamp(index, 0, m_factors.Count() - 1);
    m_unit->setCurrentIndex(index);
    SelectUnit(index);
}

QString UnitEdit::Caption() const
{
    return m_caption->text();
}

void UnitEdit::SetCaption(const QString& caption)
{
    m_caption->setText(caption);
    LayOut();
}

QString UnitEdit::Text() const
{
    // The label is hidden while the combo box is open, so the name is taken from whichever of the
    // two is on show.
    const QString unit = m_unit->isVisible() ? m_unit->currentText() : m_unitLabel->text();
    if (unit.isEmpty() || unit == u"-")
        return m_edit->text();
    if (unit.startsWith(u'°'))
        return m_edit->text() + unit;
    return m_edit->text() + u' ' + unit;
}

void UnitEdit::SetCheckBoxVisible(bool visible)
{
    m_checkBoxVisible = visible;
    m_checkBox->setVisible(visible);
    LayOut();
}

bool UnitEdit::Checked() const
{
    return m_checkBox->isChecked();
}

void UnitEdit::SetChecked(bool checked)
{
    m_checkBox->setChecked(checked);
    // setChecked does not raise clicked, so the signal is sent by hand, even when the state stays
    // the same. A handler that calls SetChecked again would recurse.
    emit OnChecked();
}

void UnitEdit::SetUpDownVisible(bool visible)
{
    m_upDownVisible = visible;
    m_upDown->setVisible(visible);
    LayOut();
}

void UnitEdit::SetUpDownWidth(int width)
{
    m_upDownWidth = std::max(0, width);
    LayOut();
}

void UnitEdit::SetEditWidth(int width)
{
    m_editWidth = std::max(0, width);
    LayOut();
}

void UnitEdit::SetUnitWidth(int width)
{
    m_unitWidth = width;
    LayOut();
}

void UnitEdit::SetBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    LayOut();
}

// Rebuilds the units from the entries and shows the first.
void UnitEdit::BuildUnits()
{
    // Names, factors, decimals and combo box entries are filled in the same order, so one index
    // addresses a unit in all four.
    const std::vector<UnitEntry> units = ParseUnitList(m_unitEntries);
    m_unit->clear();
    m_unitNames.clear();
    m_factors.Clear();
    m_decimals.Clear();
    for (const UnitEntry& unit : units) {
        m_unitNames << unit.name;
        m_factors.Add(unit.factor);
        m_decimals.Add(unit.decimals);
    }
    m_unit->addItems(m_unitNames);
    if (units.empty()) {
        // Nothing to choose: the number is shown as it is, with the box's decimals.
        m_unitLabel->clear();
        m_factor = 1;
        m_unitListItem = 0;
        ShowValue();
    } else {
        m_unit->setCurrentIndex(0);
        m_unitListItem = 0;
        m_unitLabel->setText(m_unitNames.front());
        // The factor is set before SetDecimals, which already shows the value with it.
        // OnUnitChanged is not raised for this first unit.
        m_factor = m_factors.Getitem(0);
        const int decimals = m_decimals.Getitem(0);
        // A negative count means the unit brings no decimals of its own; m_komma then stays as it
        // was last set.
        SetDecimals(decimals >= 0 ? decimals : m_komma);
    }
    LayOut();
}

void UnitEdit::SelectUnit(int index)
{
    if (index < 0 || index >= m_factors.Count())
        return;
    m_unitLabel->setText(m_unitNames.at(index));
    m_factor = m_factors.Getitem(index);
    const int decimals = m_decimals.Getitem(index);
    // Set even when unchanged, so that the value is always shown anew in the new unit.
    SetDecimals(decimals >= 0 ? decimals : m_komma);
    // SetDecimals shows nothing while the value is invalid, so the display is refreshed here in
    // that case too.
    ShowValue();
    LayOut();
    // m_lastReportedUnit starts at -1, so the first selection is reported even for unit 0.
    // Selecting the same index again redraws but raises no signal.
    if (index != m_lastReportedUnit) {
        m_lastReportedUnit = index;
        m_unitListItem = index;
        emit OnUnitChanged();
    }
}

void UnitEdit::ShowValue()
{
    if (!m_edit)
        return;
    m_shownText = UnitEditShownText(*m_value, m_valid, m_minValue, m_maxValue, m_factor, m_komma);
    m_edit->setText(m_shownText);
}

void UnitEdit::TakeTypedNumber()
{
    // Passing through the edit must not change the value: "<0.000" would read as 0, and a value
    // shown rounded would become the rounded one.
    if (!m_valid || m_edit->text() == m_shownText) {
        // Writing the text anew discards what was typed into an invalid box and picks up a bound
        // variable that changed meanwhile. OnExit is not raised on this path.
        ShowValue();
        return;
    }
    // A factor of 0 cannot be divided by, so the value becomes 0 and the edit shows an error text
    // instead of a number.
    if (m_factor == 0) {
        *m_value = 0;
        m_shownText = QStringLiteral("Err: F=0");
        m_edit->setText(m_shownText);
        return;
    }
    *m_value = TypedNumberValue(m_edit->text()) / m_factor;
    // With the factor 1000 of "mm", a typed 250 has just been stored as 0.25. The signal goes out
    // before ShowValue, so a value changed by a handler is the one displayed.
    emit OnExit();
    ShowValue();
}

void UnitEdit::SpinClick(bool up)
{
    // The buttons take no focus, so a click causes no focus events of its own; OnEnter and OnExit
    // are raised by hand around the step, on each auto-repeat too.
    emit OnEnter();
    // The edit may still have the focus and hold an unread number; it is taken first so that the
    // step starts from it.
    TakeTypedNumber();
    *m_value = UnitSpinStep(*m_value, m_increment, up);
    ShowValue();
    emit OnExit();
}

void UnitEdit::resizeEvent(QResizeEvent* event)
{
    DescribedPanel::resizeEvent(event);
    LayOut();
}

void UnitEdit::LayOut()
{
    if (!m_built)
        return;
    UnitEditLayoutInput in;
    in.width = width();
    in.height = height();
    in.borderWidth = m_borderWidth;
    in.singleBorder = frameShape() != QFrame::NoFrame;
    in.unitWidth = m_unitWidth;
    in.editWidth = m_editWidth;
    in.upDownVisible = m_upDownVisible;
    in.upDownWidth = m_upDownWidth;
    in.checkBoxVisible = m_checkBoxVisible;
    in.checkBoxWidth = m_checkBox->width();
    const UnitEditLayout out = LayOutUnitEdit(in);

    m_edit->setGeometry(out.edit);
    m_unit->setGeometry(out.unitList);
    m_upDown->setGeometry(out.upDown);
    // An odd height gives the lower button the extra pixel: 23 splits into 11 and 12.
    const int upper = out.upDown.height() / 2;
    m_up->setGeometry(0, 0, out.upDown.width(), upper);
    m_down->setGeometry(0, upper, out.upDown.width(), out.upDown.height() - upper);
    m_checkBox->move(out.checkBox.topLeft());
    // The labels are sized to their text, up to the room they have.
    const QSize label = m_unitLabel->sizeHint();
    m_unitLabel->setGeometry(out.unitLabel.x(), out.unitLabel.y(),
        std::min(label.width(), out.unitLabel.width()), label.height());
    const QSize caption = m_caption->sizeHint();
    m_caption->setGeometry(out.caption.x(), out.caption.y(),
        std::min(caption.width(), out.caption.width()), caption.height());
}

void UnitEdit::UnitLabelEnter()
{
    // With a single unit or none there is nothing to choose, so the name is not highlighted and
    // the timer not started.
    if (m_factors.Count() <= 1)
        return;
    QPalette palette = m_unitLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_unitLabel->setPalette(palette);
    m_mouseTimer->start();
}

void UnitEdit::UnitLabelLeave()
{
    m_mouseTimer->stop();
    // This is the box's own palette, which undoes the white set on entering.
    m_unitLabel->setPalette(palette());
}

void UnitEdit::OpenUnitList()
{
    // The timer repeats, and a press can come before it has fired; without the stop it would open
    // the list again.
    m_mouseTimer->stop();
    if (m_factors.Count() < 2)
        return;
    // The highlight is removed before hiding, so that the label does not come back white.
    m_unitLabel->setPalette(palette());
    m_unitLabel->hide();
    m_unit->show();
    m_unit->raise();
    // The list is closed by its own loss of focus, so it must get the focus here. If the edit had
    // it, the edit's typed number is taken first, still with the old unit's factor.
    m_unit->setFocus(Qt::MouseFocusReason);
}

void UnitEdit::CloseUnitList()
{
    m_unit->hide();
    m_unitLabel->show();
}

bool UnitEdit::eventFilter(QObject* watched, QEvent* event)
{
    const bool focusOut = event->type() == QEvent::FocusOut;
    // The popup of the unit list and a switch to another window do not leave a part.
    const bool leaves = focusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason;
    // OnEnter follows focus coming to the edit for whatever reason, a return from another window
    // included, while the branches for leaving skip such switches. Leaving the check box raises
    // OnChecked even if its state did not change.
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        emit OnEnter();
    else if (watched == m_edit && leaves)
        TakeTypedNumber();
    else if (watched == m_unit && leaves)
        CloseUnitList();
    else if (watched == m_checkBox && leaves)
        emit OnChecked();
    return DescribedPanel::eventFilter(watched, event);
}

void UnitEdit::BoxFocusChanged(QWidget* old, QWidget* now)
{
    // The signal reports focus changes of the whole application, so those that do not start inside
    // this box are ignored. Moving from the edit to the unit list is no exit. Qt sends it after
    // the focus events, so a typed number has been taken by then; OnExit may therefore come twice,
    // from TakeTypedNumber and from here.
    if (old && isAncestorOf(old) && !(now && isAncestorOf(now)))
        emit OnExit();
}
