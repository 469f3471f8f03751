/*
 * Drives UnitEdit through its calls, child widgets and signals, and compares the stored value with
 * the text on show. A unit string holds name, factor and decimals: the text is the value times the
 * factor, and a typed number is divided by the factor before it is stored. Most cases put the box
 * into the fixture's window, because taking a typed number depends on focus entering and leaving
 * the edit. The others build a bare box or panel, where focus plays no part.
 */
#include "core/controls/unitentries.h"
#include "core/text/texthelpers.h"
#include "edittesting.h"
#include "support/scriptedmessages.h"
#include "ui/controls/unitedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTimer>

#include <stdexcept>

namespace
{

class UnitEditTest : public EditWindowTest
{
protected:
    // The size must match the layout input in PartsFollowTheLayout, which compares the geometry of
    // the parts.
    UnitEdit* AddBox()
    {
        auto* box = Add<UnitEdit>();
        box->setFixedSize(180, 24);
        return box;
    }
};

// Focus goes in first because the number is taken when the edit is left, not with each typed
// character.
void TypeAndLeave(UnitEdit* box, const QString& text)
{
    box->Edit()->setFocus();
    TypeOver(box->Edit(), text);
    Leave(box->Edit());
}

} // namespace

TEST_F(UnitEditTest, StartsWithMetresAndMillimetres)
{
    UnitEdit box;
    EXPECT_EQ(box.size(), QSize(180, 24));
    EXPECT_EQ(box.Caption(), QStringLiteral("UEdit"));
    EXPECT_EQ(box.UnitList(), (QStringList { "m|1|3", "mm|1000|0" }));
    EXPECT_EQ(box.UnitChooser()->count(), 2);
    EXPECT_EQ(box.Decimals(), 3); // the first unit's decimals
    EXPECT_EQ(box.Edit()->text(), QStringLiteral("0.000"));
    EXPECT_EQ(box.Text(), QStringLiteral("0.000 m"));
    // The box itself is never shown, so isVisible() would be false for any part. isVisibleTo asks
    // whether the part would appear together with the box.
    EXPECT_FALSE(box.UnitChooser()->isVisibleTo(&box));
    EXPECT_FALSE(box.CheckBox()->isVisibleTo(&box));
    EXPECT_FALSE(box.UpDown()->isVisibleTo(&box));
    EXPECT_EQ(box.MouseTimer()->interval(), 650);
    EXPECT_FALSE(box.MouseTimer()->isActive());
}

TEST_F(UnitEditTest, ShowsTheValueInTheChosenUnitAndTakesTypedNumbers)
{
    UnitEdit* box = AddBox();
    QSignalSpy unitChanges(box, &UnitEdit::OnUnitChanged);
    box->SetValue(0.25);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("0.250"));
    // 0.25 times the factor 1000, with 0 decimals, reads 250.
    box->SetUnitListItem(1);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("250"));
    EXPECT_EQ(box->Text(), QStringLiteral("250 mm"));
    EXPECT_EQ(unitChanges.count(), 1);
    box->SetUnitListItem(7); // clamped to the last unit: no change to report
    EXPECT_EQ(box->UnitListItem(), 1);
    EXPECT_EQ(unitChanges.count(), 1);

    QSignalSpy exits(box, &UnitEdit::OnExit);
    // Typed in millimetres, 12 / 1000 is stored as 0.012; back in metres the same value shows with
    // three decimals.
    TypeAndLeave(box, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(box->Value(), 0.012);
    EXPECT_GE(exits.count(), 1);
    box->SetUnitListItem(0);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("0.012"));

    TypeAndLeave(box, QStringLiteral("12,5")); // a typed decimal comma is the decimal point
    EXPECT_EQ(box->Value(), 12.5);
    // Starts from another value, so that the 3 can only come from Return, which takes the number
    // without the edit being left.
    box->SetValue(1);
    box->Edit()->setFocus();
    TypeOver(box->Edit(), QStringLiteral("3"));
    QTest::keyClick(box->Edit(), Qt::Key_Return);
    EXPECT_EQ(box->Value(), 3.0);
}

// Leaving an untouched edit must not read the shown text back. The text is not the value here: -1
// below a minimum of 0 shows that limit as "<0.000", and 0.0125 would turn into 0.013. Values
// outside the limits are marked in the text, not clamped in the value.
TEST_F(UnitEditTest, PassingThroughTheEditKeepsTheValue)
{
    UnitEdit* box = AddBox();
    struct Case {
        double value, minValue, maxValue;
        const char* shown;
    };
    const Case cases[] = {
        { -1, 0, 100, "<0.000" }, { 150, 0, 100, ">100.000" },
        { 0.0125, -1, 1, "0.013" }, // shown rounded
    };
    for (const Case& c : cases) {
        box->SetMinValue(c.minValue);
        box->SetMaxValue(c.maxValue);
        box->SetValue(c.value);
        EXPECT_EQ(box->Edit()->text(), QString::fromLatin1(c.shown));
        box->Edit()->setFocus();
        Leave(box->Edit());
        EXPECT_EQ(box->Value(), c.value) << c.shown;
        EXPECT_EQ(box->Edit()->text(), QString::fromLatin1(c.shown));
    }
}

// While the box is invalid, a typed 5 is dropped and the old value 2 is kept underneath, to
// reappear once the box is valid again.
TEST_F(UnitEditTest, InvalidShowsADashAndTakesNothing)
{
    UnitEdit* box = AddBox();
    box->SetValue(2);
    box->SetValid(false);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral(" - "));
    TypeAndLeave(box, QStringLiteral("5"));
    EXPECT_EQ(box->Value(), 2.0);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral(" - "));
    box->SetValid(true);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("2.000"));
}

// With factor 0 any value shows as zero, here 4 * 0 with one decimal. A typed number would have to
// be divided by 0, so the edit shows an error instead, and the value ends at 0, neither the 5 nor
// the earlier 4.
TEST_F(UnitEditTest, AUnitWithoutFactorRefusesTypedNumbers)
{
    UnitEdit* box = AddBox();
    box->SetUnitList({ "x|0|1", "m|1|3" });
    box->SetValue(4);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("0.0"));
    TypeAndLeave(box, QStringLiteral("5"));
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("Err: F=0"));
    EXPECT_EQ(box->Value(), 0.0);
}

// From between two whole numbers a click goes to the nearest one in its direction, so 2.7 up gives
// 3 and not 3.7. From a whole number it moves a full step.
TEST_F(UnitEditTest, SpinButtonsLandOnTheGridFirst)
{
    UnitEdit* box = AddBox();
    box->SetUpDownVisible(true);
    struct Case {
        double value, down, up;
    };
    const Case cases[] = {
        { 2.3, 2, 3 },
        { 2.7, 2, 3 },
        { 0, -1, 1 },
        { 0.3, 0, 1 },
        { -0.3, -1, 0 },
    };
    for (const Case& c : cases) {
        box->SetValue(c.value);
        box->SpinClick(false);
        EXPECT_DOUBLE_EQ(box->Value(), c.down) << c.value;
        box->SetValue(c.value);
        box->SpinClick(true);
        EXPECT_DOUBLE_EQ(box->Value(), c.up) << c.value;
    }
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("0.000")); // -0.3 up: no "-0.000"
    // A number typed and not yet taken is taken first.
    box->Edit()->setFocus();
    // The box still holds 0 from the last case. Stepping from that would give 1; taking 7.2 first
    // gives 8.
    TypeOver(box->Edit(), QStringLiteral("7.2"));
    QSignalSpy exits(box, &UnitEdit::OnExit);
    box->SpinClick(true);
    EXPECT_DOUBLE_EQ(box->Value(), 8);
    EXPECT_GE(exits.count(), 1);
}

// The label's signals are emitted by hand, so no real pointer is needed. Entering starts the timer
// and leaving stops it, which keeps a pointer just passing over the name from opening the list.
TEST_F(UnitEditTest, RestingOnTheUnitNameOpensTheUnitList)
{
    UnitEdit* box = AddBox();
    emit box->UnitLabel()->MouseEnter();
    ASSERT_TRUE(box->MouseTimer()->isActive());
    emit box->UnitLabel()->MouseLeave();
    EXPECT_FALSE(box->MouseTimer()->isActive());

    emit box->UnitLabel()->MouseEnter();
    // The 5000 ms are only an upper bound for the 650 ms timer, to leave room on a slow machine.
    QSignalSpy fired(box->MouseTimer(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_FALSE(box->MouseTimer()->isActive());
    EXPECT_TRUE(box->UnitChooser()->isVisible());
    EXPECT_FALSE(box->UnitLabel()->isVisible());
    EXPECT_TRUE(box->UnitChooser()->hasFocus());

    // Moving the focus elsewhere closes the list and brings the unit name back in its place.
    m_other->setFocus();
    EXPECT_FALSE(box->UnitChooser()->isVisible());
    EXPECT_TRUE(box->UnitLabel()->isVisible());
}

// With nothing to choose from, neither resting on the name nor pressing it opens the list. The
// degree unit also follows the number without the space that "mm" gets.
TEST_F(UnitEditTest, ASingleUnitDoesNotReactToTheMouse)
{
    UnitEdit* box = AddBox();
    box->SetUnitList({ QStringLiteral("°C|1|1") });
    box->SetValue(20.5);
    EXPECT_EQ(box->Text(), QStringLiteral("20.5°C"));
    emit box->UnitLabel()->MouseEnter();
    EXPECT_FALSE(box->MouseTimer()->isActive());
    emit box->UnitLabel()->MouseDown();
    EXPECT_FALSE(box->UnitChooser()->isVisible());
}

// A blank name means no unit at all: its factor 5 and its one decimal are ignored, so 1.5 reads
// "1.50" with the box's own two decimals.
TEST_F(UnitEditTest, WithoutUnitsTheNumberStandsAlone)
{
    UnitEdit* box = AddBox();
    box->SetDecimals(2);
    box->SetUnitList({ " |5|1", "" });
    box->SetValue(1.5);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("1.50"));
    EXPECT_EQ(box->Text(), QStringLiteral("1.50"));
    box->SetUnitListItem(1);
    EXPECT_EQ(box->Edit()->text(), QStringLiteral("1.50"));
    TypeAndLeave(box, QStringLiteral("4"));
    EXPECT_EQ(box->Value(), 4.0);
    // A dash as the name is not shown either, but this entry's 0 decimals do apply.
    box->SetUnitList({ "-|1|0" });
    EXPECT_EQ(box->Text(), QStringLiteral("4"));
}

// The bad entry comes second, after a valid one, to show that the list is replaced as a whole or
// not at all: both the strings and the chooser keep the default units.
TEST_F(UnitEditTest, DecimalsBeyond32BitsRaiseTheErrorToTheCaller)
{
    UnitEdit box;
    EXPECT_THROW(box.SetUnitList({ "m|1|3", "km|0.001|9999999999" }), RangeError);
    EXPECT_EQ(box.UnitList(), (QStringList { "m|1|3", "mm|1000|0" }));
    EXPECT_EQ(box.UnitChooser()->count(), 2);
}

// Binding first writes the box's value into the variable, so the 99 is lost. From then on the box
// reads and writes the variable itself, which must therefore outlive the binding; passing nullptr
// ends it.
TEST_F(UnitEditTest, BoundValueLivesInTheCallersVariable)
{
    auto box = std::make_unique<UnitEdit>();
    box->SetValue(1.5);
    double held = 99;
    box->BindValue(&held);
    EXPECT_EQ(held, 1.5);
    box->SetValue(2);
    EXPECT_EQ(held, 2.0);
    // Written past the box, with no call to tell it; Value() still has to return 3.
    held = 3;
    EXPECT_EQ(box->Value(), 3.0);
    box->BindValue(nullptr);
    box->SetValue(4);
    EXPECT_EQ(held, 3.0);
    EXPECT_EQ(box->Value(), 4.0);
}

TEST_F(UnitEditTest, PartsFollowTheLayout)
{
    UnitEdit* box = AddBox();
    box->SetCheckBoxVisible(true);
    box->SetUpDownVisible(true);
    UnitEditLayoutInput in;
    in.width = 180;
    in.height = 24;
    in.upDownVisible = true;
    in.checkBoxVisible = true;
    const UnitEditLayout expected = LayOutUnitEdit(in);
    EXPECT_EQ(box->Edit()->geometry(), expected.edit);
    EXPECT_EQ(box->UpDown()->geometry(), expected.upDown);
    // For the check box and the two labels only the position is compared, not the size.
    EXPECT_EQ(box->CheckBox()->pos(), expected.checkBox.topLeft());
    EXPECT_EQ(box->CaptionLabel()->pos(), expected.caption.topLeft());
    EXPECT_EQ(box->UnitLabel()->pos(), expected.unitLabel.topLeft());
    QSignalSpy checked(box, &UnitEdit::OnChecked);
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(checked.count(), 1);
}

TEST(DescribedPanel, ABarePanelStaysEmptyAndReportsItsLife)
{
    ScriptedMessages messages;
    auto panel = std::make_unique<DescribedPanel>();
    EXPECT_EQ(panel->size(), QSize(320, 240));
    EXPECT_TRUE(panel->children().isEmpty());

    auto* box = new UnitEdit;
    // The spy is connected before the throwing handler. Slots run in the order of connection, so
    // it has recorded the signal by the time the exception is thrown.
    QSignalSpy created(box, &DescribedPanel::OnCreate);
    bool partsAtDestroy = false;
    QObject::connect(
        box, &DescribedPanel::OnCreate, [] { throw std::runtime_error("Fehler beim Anlegen"); });
    // OnDestroy has to come while the child widgets still exist, so that a handler can still read
    // them.
    QObject::connect(box, &DescribedPanel::OnDestroy,
        [&] { partsAtDestroy = box->findChild<QLineEdit*>() != nullptr; });
    // OnCreate arrives only once the event loop runs, which gives the caller time to connect after
    // construction. The handler's exception ends up as a message.
    ASSERT_TRUE(created.wait(5000));
    EXPECT_EQ(messages.infos, QStringList { "Fehler beim Anlegen" });
    delete box;
    EXPECT_TRUE(partsAtDestroy);
}

// Sends real events to the label, where the tests above emit its signals, so the label's own
// translation of events is covered too. The click must also stop the timer that entering started.
TEST_F(UnitEditTest, PressingTheUnitNameOpensTheListAtOnce)
{
    UnitEdit* box = AddBox();
    QSignalSpy entered(box->UnitLabel(), &HoverLabel::MouseEnter);
    QSignalSpy left(box->UnitLabel(), &HoverLabel::MouseLeave);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(box->UnitLabel(), &enter);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_TRUE(box->MouseTimer()->isActive());
    QTest::mouseClick(box->UnitLabel(), Qt::LeftButton);
    EXPECT_FALSE(box->MouseTimer()->isActive());
    EXPECT_TRUE(box->UnitChooser()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(box->UnitLabel(), &leave);
    EXPECT_EQ(left.count(), 1);
}
