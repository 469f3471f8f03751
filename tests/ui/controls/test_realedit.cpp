/*
 * Checks the edit for real numbers and its variant with spin arrows: reading, normal form,
 * signals, unit and geometry. The text is the only store of the value, so Value reads whatever is
 * typed at full precision until leaving, Return or Update rewrites it with the set number of
 * decimals; after that the rounded number is all that is left. OnExit comes after the rewrite,
 * which RecordExits shows by noting the text at that moment. The geometry tests use a parent
 * without a layout, the last one a real layout.
 */
#include "edittesting.h"
#include "ui/controls/realedit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>

namespace
{

class RealEditTest : public EditWindowTest
{
};

// The texts OnExit saw, so a test can tell that the rewrite came first.
QStringList* RecordExits(NormalisingEdit* edit)
{
    // The list lives as long as the edit and is deleted by its destroyed signal, so a test may use
    // the pointer only while the edit exists.
    auto* exits = new QStringList;
    QObject::connect(
        edit, &NormalisingEdit::OnExit, edit, [edit, exits] { *exits << edit->text(); });
    QObject::connect(edit, &QObject::destroyed, [exits] { delete exits; });
    return exits;
}

} // namespace

TEST_F(RealEditTest, LeavingShowsTheNormalForm)
{
    struct Case {
        const char* typed;
        const char* shown;
        double value; // what Value read before leaving
    };
    // Rounding works on the stored binary value. 1.25 is held exactly and its half goes away from
    // zero, to 1.3, whereas 5.55 is held slightly below and becomes 5.5. A number too large for a
    // double reads as 0, a very large one that fits is shown with an exponent, and -0.04 keeps its
    // sign as "-0.0".
    const Case cases[] = {
        { "5", "5.0", 5 },
        // A typed decimal comma is read as the point; anything more with a comma is no number.
        { "5,5", "5.5", 5.5 },
        { "-89,55", "-89.5", -89.55 }, // 89.55 is held as 89.5499999...
        { ",5", "0.5", 0.5 },
        { "1,000,5", "0.0", 0 },
        { "1.000,5", "0.0", 0 },
        { "5,5 ", "0.0", 0 },
        { "5.55", "5.5", 5.55 },
        { "-0.04", "-0.0", -0.04 },
        { " 70", "70.0", 70 },
        { "70 ", "0.0", 0 },
        { "", "0.0", 0 },
        { "-", "0.0", 0 },
        { ".", "0.0", 0 },
        { "abc", "0.0", 0 },
        { "1e400", "0.0", 0 },
        { "1e300", "1.0E+300", 1e300 },
        { "0.05", "0.1", 0.05 },
        { "1.25", "1.3", 1.25 },
    };
    auto* edit = Add<RealEdit>();
    QStringList* exits = RecordExits(edit);
    for (const Case& c : cases) {
        TypeOver(edit, QString::fromLatin1(c.typed));
        // Typing alone must not rewrite anything, and Value must already read the unrounded
        // number.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->Value(), c.value) << c.typed;
        exits->clear();
        Leave(edit);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(*exits, QStringList { QString::fromLatin1(c.shown) }) << c.typed;
    }
}

TEST_F(RealEditTest, OnChangeFollowsEveryTextChangeAndTheRewrite)
{
    auto* edit = Add<RealEdit>();
    QSignalSpy changes(edit, &RealEdit::OnChange);
    QTest::keyClicks(edit, QStringLiteral("12"));
    // One signal for each key typed.
    EXPECT_EQ(changes.count(), 2);
    Leave(edit);
    EXPECT_EQ(changes.count(), 3); // "12" became "12.0"
    Leave(edit);
    EXPECT_EQ(changes.count(), 3); // already in normal form: the text does not change
    // Going from "12.0" to "3.0" counts as one change, not as clearing plus setting.
    edit->SetValue(3);
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(RealEditTest, RealFocusMoveNormalisesAndRaisesOnExit)
{
    auto* edit = Add<RealEdit>();
    QStringList* exits = RecordExits(edit);
    edit->setFocus(Qt::MouseFocusReason);
    // Without the focus there would be no loss of it to test, so the test stops here.
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("5"));
    QTest::keyClick(&m_window, Qt::Key_Tab);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("5.0"));
    EXPECT_EQ(*exits, QStringList { QStringLiteral("5.0") });
}

TEST_F(RealEditTest, ReturnAppliesTheTypedValueAndKeepsTheFocus)
{
    auto* edit = Add<RealEdit>();
    QStringList* exits = RecordExits(edit);
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("150,5"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("150.5"));
    EXPECT_EQ(*exits, QStringList { QStringLiteral("150.5") });
}

TEST_F(RealEditTest, MenusAndOtherWindowsDoNotCountAsLeaving)
{
    auto* edit = Add<RealEdit>();
    QSignalSpy exits(edit, &RealEdit::OnExit);
    edit->setText(QStringLiteral("5"));
    Leave(edit, Qt::PopupFocusReason);
    Leave(edit, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_EQ(exits.count(), 0);
}

TEST_F(RealEditTest, UpdateNormalisesAndRaisesOnExit)
{
    auto* edit = Add<RealEdit>();
    QStringList* exits = RecordExits(edit);
    // 2.675 is held slightly below the half, hence 2.67. SetDecimals reads the full text before it
    // rewrites, and it raises no OnExit: the list below holds only the entry from Update.
    edit->setText(QStringLiteral("2.675"));
    edit->SetDecimals(2);
    EXPECT_EQ(edit->text(), QStringLiteral("2.67"));
    edit->setText(QStringLiteral("7"));
    edit->Update();
    EXPECT_EQ(*exits, QStringList { QStringLiteral("7.00") });
}

TEST_F(RealEditTest, KommaRewritesWithItsDigits)
{
    auto* edit = Add<RealEdit>();
    EXPECT_EQ(edit->Decimals(), 1);
    edit->SetValue(5);
    EXPECT_EQ(edit->text(), QStringLiteral("5.0"));
    edit->SetDecimals(2);
    EXPECT_EQ(edit->text(), QStringLiteral("5.00"));
    edit->SetDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    // A negative count switches to the exponent form, which must still read back as 5.
    edit->SetDecimals(-1);
    EXPECT_EQ(edit->text(), QStringLiteral("5E+00"));
    EXPECT_EQ(edit->Value(), 5);
}

TEST_F(RealEditTest, EinheitIsCutOffAndWrittenBack)
{
    auto* edit = Add<RealEdit>();
    edit->SetUnit(QStringLiteral("mm"));
    // With a unit set, a blank after the number does no harm, whereas "70 " without a unit reads
    // as 0.
    for (const char* typed : { "70mm", "70 mm", " 70 mm ", "70" }) {
        TypeOver(edit, QString::fromLatin1(typed));
        EXPECT_EQ(edit->Value(), 70) << typed;
        Leave(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("70.0mm")) << typed;
    }
    // The old unit has to be cut off before the new one is added; otherwise "70.0mm" could not be
    // read and the number would be lost.
    edit->SetUnit(QStringLiteral("cm"));
    EXPECT_EQ(edit->text(), QStringLiteral("70.0cm"));
    edit->SetUnit(QString());
    EXPECT_EQ(edit->text(), QStringLiteral("70.0"));
}

TEST_F(RealEditTest, AHugePasteReadsAsZero)
{
    auto* edit = Add<RealEdit>();
    // The text is kept at full length, and only reading it gives 0, as the number is far beyond
    // the range of a double.
    edit->insert(QString(10000, u'9'));
    EXPECT_EQ(edit->text().size(), 10000);
    Leave(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("0.0"));
    edit->clear();
    // The opposite end: a number too small for a double, which shows as 0.0.
    edit->insert(QStringLiteral("0.") + QString(9990, u'0') + QStringLiteral("5"));
    Leave(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("0.0"));
}

TEST_F(RealEditTest, ValueIsAProperty)
{
    auto* edit = Add<RealEdit>();
    edit->setProperty("Value", 3.25);
    EXPECT_EQ(edit->text(), QStringLiteral("3.3"));
    // 3.3 and not 3.25, because the value is read back from the rounded text.
    EXPECT_EQ(edit->property("Value").toDouble(), 3.3);
    EXPECT_STREQ(edit->metaObject()->className(), "RealEdit");
}

TEST_F(RealEditTest, SpinArrowsSnapAndStep)
{
    struct Case {
        double increment;
        const char* text;
        const char* up;
        const char* down;
    };
    // A click first rounds the value to a multiple of the increment, halves going to the even one,
    // and then steps. 70.5 becomes 70 and gives 71 or 69; 71.5 becomes 72 and gives 73 or 71; 1.2
    // at 0.5 is 2.4 steps, so 1.0, and gives 1.5 or 0.5. Unreadable text starts from 0.
    const Case cases[] = {
        { 1, "70.3", "71.0", "69.0" },
        { 1, "70.5", "71.0", "69.0" },
        { 1, "71.5", "73.0", "71.0" },
        { 0.5, "1.2", "1.5", "0.5" },
        { 0.5, "abc", "0.5", "-0.5" },
    };
    auto* edit = Add<RealSpinEdit>();
    for (const Case& c : cases) {
        edit->SetIncrement(c.increment);
        edit->setText(QString::fromLatin1(c.text));
        QTest::mouseClick(edit->UpButton(), Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.up)) << c.text;
        // The click on the upper arrow changed the text, so the downward step needs its start
        // value again.
        edit->setText(QString::fromLatin1(c.text));
        QTest::mouseClick(edit->DownButton(), Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.down)) << c.text;
    }
}

TEST_F(RealEditTest, SpinClickTakesTheFocusWithoutOnExit)
{
    auto* edit = Add<RealSpinEdit>();
    auto* before = Add<RealEdit>();
    QStringList spinTexts;
    QObject::connect(edit, &RealSpinEdit::OnSpinClick, [&] { spinTexts << edit->text(); });
    QSignalSpy exits(edit, &RealSpinEdit::OnExit);
    QSignalSpy beforeExits(before, &RealEdit::OnExit);
    // The focus starts in the other edit, so the click has to take it away from there: that edit
    // is normalised and raises its OnExit, while the clicked one raises none.
    before->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(before, QStringLiteral("4"));
    edit->SetValue(2);
    QTest::mouseClick(edit->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spinTexts, QStringList { QStringLiteral("3.0") }); // raised after the step
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(beforeExits.count(), 1); // the edit the user was in has been left
    EXPECT_EQ(before->text(), QStringLiteral("4.0"));
}

TEST_F(RealEditTest, IncrementBelowTheLimitBecomesOne)
{
    auto* edit = Add<RealSpinEdit>();
    EXPECT_EQ(edit->Increment(), 1);
    for (double bad : { 0.0, -2.0, 1e-21 }) {
        // Set to a good value first, so that the 1 checked below must come from the bad value and
        // not from the default.
        edit->SetIncrement(0.25);
        edit->SetIncrement(bad);
        EXPECT_EQ(edit->Increment(), 1) << bad;
    }
    edit->setProperty("increment", 0.5);
    EXPECT_EQ(edit->Increment(), 0.5);
}

// A shown parent without a layout, so that the edit takes exactly the sizes a test gives it.
class RealSpinEditGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(400, 100);
        // Owned and deleted by m_parent. The parent is shown because a hidden widget gets its
        // resize events only on being shown, and the arrows would not yet have moved when a test
        // reads their place.
        edit = new RealSpinEdit(&m_parent);
        m_parent.show();
    }

    int FrameWidth() const
    {
        QStyleOptionFrame option;
        option.initFrom(edit);
        return edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    }

    QWidget m_parent;
    RealSpinEdit* edit = nullptr;
};

TEST_F(RealSpinEditGeometry, ArrowsSitInsideTheRightEdge)
{
    EXPECT_EQ(edit->SpinWidth(), 15);
    const int frame = FrameWidth();
    edit->resize(100, 24);
    // With a frame the pair is 5 pixels lower than the edit, 24 - 5 = 19, and starts at the frame
    // width from the top. A frame of 2 would put its left edge at 82.
    EXPECT_EQ(edit->SpinPair()->geometry(), QRect(100 - 15 - 5 + frame, frame, 15, 19));
    EXPECT_EQ(edit->UpButton()->geometry(), QRect(0, 0, 15, 9));
    // 19 does not halve evenly; the odd pixel goes to the lower arrow.
    EXPECT_EQ(edit->DownButton()->geometry(), QRect(0, 9, 15, 10));

    edit->setFrame(false);
    edit->resize(120, 24);
    // Without a frame the pair ends at the right edge, starts at 1 and is 3 pixels lower than the
    // edit, 24 - 3 = 21.
    EXPECT_EQ(edit->SpinPair()->geometry(), QRect(120 - 15, 1, 15, 21));

    // a new width keeps the right edge; the left edge never goes below 1
    edit->SetSpinWidth(11);
    EXPECT_EQ(edit->SpinPair()->geometry(), QRect(120 - 11, 1, 11, 21));
    edit->SetSpinWidth(500);
    // 120 - 500 would be negative, so the left edge stops at 1; the width is not cut and the pair
    // reaches past the edit.
    EXPECT_EQ(edit->SpinPair()->geometry(), QRect(1, 1, 500, 21));
    edit->SetSpinWidth(11);
    edit->resize(80, 30);
    EXPECT_EQ(edit->SpinPair()->geometry(), QRect(80 - 11, 1, 11, 27));
}

TEST_F(RealSpinEditGeometry, NeverLowerThanFivePixels)
{
    edit->resize(60, 2);
    // At 5 pixels the height of the framed pair, 5 - 5, is just 0; a lower edit would make it
    // negative.
    EXPECT_EQ(edit->height(), 5);
    EXPECT_EQ(edit->SpinPair()->height(), 0);
}

TEST_F(RealSpinEditGeometry, TextStopsLeftOfTheArrowsAndTheSizeHintHasRoomForThem)
{
    RealEdit plain;
    EXPECT_GE(edit->sizeHint().width(), plain.sizeHint().width() + edit->SpinWidth());
    const int narrow = edit->sizeHint().width();
    edit->SetSpinWidth(30);
    // The hint grows by exactly the extra arrow width, 30 - 15.
    EXPECT_EQ(edit->sizeHint().width(), narrow + 15);

    // the text area's right edge, as the edit lays out its text, is 2 pixels left of the arrows
    edit->resize(150, 24);
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom fills in only the general widget state, so the frame width must be set by hand for
    // the style to inset the contents as it does for the edit.
    option.lineWidth = FrameWidth();
    option.rect = edit->rect();
    const QRect contents
        = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // QRect::right() is the last pixel inside, hence the + 1. The text margin is not part of the
    // style's rectangle and is taken off here.
    EXPECT_EQ(contents.right() + 1 - edit->textMargins().right(), edit->SpinPair()->x() - 2);
}

TEST(RealSpinEditInLayout, ArrowsStayInsideTheEdit)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* edit = new RealSpinEdit(&window);
    edit->SetSpinWidth(11);
    row->addWidget(edit);
    window.resize(200, 40);
    window.show();
    // The layout sets the edit's size, so the geometry is read only once the window is up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect pair = edit->SpinPair()->geometry();
    EXPECT_TRUE(edit->rect().contains(pair)) << pair.x() << "," << pair.y();
    EXPECT_EQ(pair.width(), 11);
    EXPECT_GT(pair.height(), 10);
}
