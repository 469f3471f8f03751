// The colour dialog "Farbkorrektur" as a user sees it: what the sheets paint, dragging the wheel
// markers, the timers that coalesce bursts of changes, undo and redo, and how the main window
// opens it.
#include "core/colour/colordialogdraw.h"
#include "support/fakeprinter.h"
#include "support/findchild.h"
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "support/testpictures.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/controls/realedit.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/colordialogviews.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Takes the widget with its child widgets as they are painted. Grab and Rgb32 bring both sides of
// a comparison to one pixel format, so that only the colours can differ.
QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The controls of the dialog, by their object names.
QScrollBar* BarOf(const QWidget& dlg, Bar bar)
{
    // The object name comes from the dialog's own table, so the tests address a bar by its enum
    // value and follow a renamed control.
    return FindChild<QScrollBar>(dlg, BarInfo(bar).name);
}
RealEdit* EditOf(const QWidget& dlg, SatEdit edit)
{
    return FindChild<RealEdit>(dlg, ControlName(edit));
}
QRadioButton* RadioOf(const QWidget& dlg, Radio radio)
{
    return FindChild<QRadioButton>(dlg, ControlName(radio));
}
QCheckBox* CheckOf(const QWidget& dlg, Check check)
{
    return FindChild<QCheckBox>(dlg, ControlName(check));
}
QPushButton* Button(const QWidget& dlg, const char* name)
{
    return FindChild<QPushButton>(dlg, name);
}
QLabel* Label(const QWidget& dlg, const char* name)
{
    return FindChild<QLabel>(dlg, name);
}
QTabWidget* Sheets(const QWidget& dlg)
{
    return FindChild<QTabWidget>(dlg, "PageControl");
}
QTimer* GraphTimer(const QWidget& dlg)
{
    return FindChild<QTimer>(dlg, "Timer1");
}
QTimer* CurveTimer(const QWidget& dlg)
{
    return FindChild<QTimer>(dlg, "Timer2");
}
SaturationGraphView* SaturationGraph(const QWidget& dlg)
{
    return FindChild<SaturationGraphView>(dlg, "Image1");
}
CastWheelsView* CastWheels(const QWidget& dlg)
{
    return FindChild<CastWheelsView>(dlg, "Image2");
}
PictureView* CurveStrip(const QWidget& dlg)
{
    return FindChild<PictureView>(dlg, "Image3");
}
QPoint MarkerAt(const QWidget& dlg, const char* name)
{
    // This is the marker's top left corner, not its middle. The middle lies 5 pixels further right
    // and down: a marker resting on the wheel centre (245, 95) is at (240, 90).
    return FindChild<QWidget>(dlg, name)->pos();
}
// One arrow of the pair "UpDown1" (1 x) or "UpDown2" (10 x).
QToolButton* Arrow(const QWidget& dlg, const char* pair, Qt::ArrowType type)
{
    for (QToolButton* arrow : FindChild<QWidget>(dlg, pair)->findChildren<QToolButton*>())
        if (arrow->arrowType() == type)
            return arrow;
    // An exception fails the test with the name of the pair, where a null pointer would crash in
    // the caller's click.
    throw std::runtime_error(pair);
}
// Ctrl+Z, or with Shift Ctrl+Shift+Z, in the dialog in front.
void UndoKey(QWidget& dlg, bool redo = false)
{
    dlg.show();
    dlg.activateWindow();
    // Shortcuts reach only the active window. A failed assertion leaves just this helper, not the
    // calling test, which then goes on without the key having been pressed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(
        &dlg, Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
}

// Compares exactly, without a tolerance: undo has to bring back the stored values themselves, not
// ones recalculated from the controls. The factors are compared byte by byte, the three curves by
// their black point, white point, gamma and contrast.
bool SameCorrection(const ColorCorrection& a, const ColorCorrection& b)
{
    if (std::memcmp(a.SatFactors, b.SatFactors, sizeof a.SatFactors) != 0)
        return false;
    for (int k = 0; k < 3; ++k)
        if (a.Curves[k].BlackPoint != b.Curves[k].BlackPoint
            || a.Curves[k].WhitePoint != b.Curves[k].WhitePoint
            || a.Curves[k].Gamma != b.Curves[k].Gamma
            || a.Curves[k].Contrast != b.Curves[k].Contrast)
            return false;
    return true;
}

class ColorDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creation enables both timers; let their first ticks pass so that each test starts
        // from a quiet dialog.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Quiet(); }, 3000));
    }
    // The timers stop once they have ticked, so two inactive timers mean that no redraw is
    // outstanding.
    bool Quiet() const { return !GraphTimer(dlg)->isActive() && !CurveTimer(dlg)->isActive(); }
    // Hides the free function of the same name, which therefore needs the leading :: here.
    QScrollBar* BarOf(Bar bar) { return ::BarOf(dlg, bar); }
    void ShowCastSheet()
    {
        // The wheels lie on the second sheet. It is brought to the front and the window exposed
        // before a test sends mouse events or grabs pixels.
        Sheets(dlg)->setCurrentIndex(1);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    // Declared before the dialog, so the scripted answers are in place before it is created and
    // until after it is destroyed.
    ScriptedMessages messages;
    ColorDialog dlg;
};

} // namespace

TEST_F(ColorDialogTest, WindowTextsNamesAndDisabledButtons)
{
    EXPECT_EQ(dlg.objectName(), QStringLiteral("ColorDLG"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Farbkorrektur"));
    EXPECT_EQ(dlg.size(), QSize(471, 449));
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(Sheets(dlg)->tabText(0), QStringLiteral("Farbsättigung"));
    EXPECT_EQ(Sheets(dlg)->tabText(1), QStringLiteral("Farbstich"));
    // Looked up as QObject because the list also holds the two timers, which are not widgets.
    for (const char* name : { "SBRSat", "SBMSat", "RER", "REM", "RBHoehen", "RBall", "CBKoppel1",
             "UpDown1", "UpDown2", "Image1", "Bevel2", "Button2", "BTHelp", "BTTestbild", "Image2",
             "Shape7", "Shape8", "OPCenter1", "OPCenter2", "SBlowOff", "SBhighOff", "LCoffLow",
             "LCoffHigh", "GroupBox1", "SBRgamma", "LBBKontrast", "CBGammaAll", "CBKontrastAll",
             "BtGammaReset", "BTKontrReset", "Image3", "Bevel3", "BTCOReset", "Button1", "BTCload",
             "BTCSave", "BTInvert", "BTPrintGkril", "Timer1", "Timer2" })
        EXPECT_NE(dlg.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(BarOf(Bar::SBRSat)->geometry(), QRect(24, 24, 257, 17));
    EXPECT_EQ(BarOf(Bar::SBRSat)->pageStep(), 10);
    EXPECT_EQ(SaturationGraph(dlg)->geometry(), QRect(20, 192, 300, 200));
    EXPECT_EQ(CurveStrip(dlg)->geometry(), QRect(20, 264, 300, 128));
    // The factor is the bar's value divided by 100, so the neutral bar position 100 reads 1.00.
    EXPECT_EQ(EditOf(dlg, SatEdit::RER)->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(RadioOf(dlg, Radio::RBHoehen)->isChecked());
    for (QPushButton* b : { Button(dlg, "BTTestbild"), Button(dlg, "BTPrintGkril") })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(GraphTimer(dlg)->interval(), 500);
    EXPECT_EQ(CurveTimer(dlg)->interval(), 100);
}

TEST_F(ColorDialogTest, WheelPixelsAreTheDrawnWheels)
{
    ShowCastSheet();
    const QImage shown = Grab(CastWheels(dlg));
    // The button colour is taken from the dialog's own palette, so the expected picture fits
    // whatever style the test runs under.
    const QImage drawn = Rgb32(DrawCastWheels(dlg.palette().color(QPalette::Button)));
    ASSERT_EQ(shown.size(), QSize(463, 421));
    // Centre dots, points across both wheels away from rims and markers, and the background.
    const QPoint points[] = { { 245, 95 }, { 85, 95 }, { 245, 40 }, { 300, 120 }, { 200, 130 },
        { 85, 30 }, { 30, 95 }, { 120, 150 }, { 400, 300 }, { 5, 5 } };
    for (QPoint p : points)
        EXPECT_EQ(shown.pixel(p), drawn.pixel(p)) << p.x() << "," << p.y();
    // The dots contrast with their wheels: black in the middle of the white wheel, white in the
    // middle of the black one.
    EXPECT_EQ(shown.pixel(245, 95), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(85, 95), qRgb(255, 255, 255));
}

TEST_F(ColorDialogTest, MarkerDraggedInsideAWheelFollowsAndNotOutside)
{
    ShowCastSheet();
    // A copy, so later changes in the model do not reach it.
    const ColorCorrection before = dlg.Model().Correction();
    // Outside both wheels: nothing moves.
    QTest::mousePress(CastWheels(dlg), Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(CastWheels(dlg), QPoint(420, 320));
    QTest::mouseRelease(CastWheels(dlg), Qt::LeftButton, {}, QPoint(420, 320));
    // Rest positions: the wheel centres (245, 95) and (85, 95) less 5 pixels each way.
    EXPECT_EQ(MarkerAt(dlg, "OPCenter1"), QPoint(240, 90));
    EXPECT_EQ(MarkerAt(dlg, "OPCenter2"), QPoint(80, 90));
    EXPECT_TRUE(SameCorrection(dlg.Model().Correction(), before));
    // Dragged with the right button on the white wheel: nothing moves either.
    QTest::mousePress(CastWheels(dlg), Qt::RightButton, {}, QPoint(245, 95));
    QTest::mouseMove(CastWheels(dlg), QPoint(270, 80));
    QTest::mouseRelease(CastWheels(dlg), Qt::RightButton, {}, QPoint(270, 80));
    EXPECT_EQ(MarkerAt(dlg, "OPCenter1"), QPoint(240, 90));
    EXPECT_TRUE(SameCorrection(dlg.Model().Correction(), before));

    // Pressed on the white marker itself (it lets the mouse through) and dragged.
    QSignalSpy strip(&dlg, &ColorDialog::CurvesTicked);
    QTest::mousePress(CastWheels(dlg), Qt::LeftButton, {}, QPoint(245, 95));
    QTest::mouseMove(CastWheels(dlg), QPoint(270, 80));
    QTest::mouseRelease(CastWheels(dlg), Qt::LeftButton, {}, QPoint(270, 80));
    // The marker's middle follows the pointer: 270 - 5 = 265 and 80 - 5 = 75. The other wheel's
    // marker must not move along.
    EXPECT_EQ(MarkerAt(dlg, "OPCenter1"), QPoint(265, 75));
    EXPECT_EQ(MarkerAt(dlg, "OPCenter2"), QPoint(80, 90));
    EXPECT_NE(dlg.Model().Correction().Curves[0].WhitePoint, 255);
    // The label changes with the timer's tick, not with the mouse, so it can be checked only after
    // this wait.
    ASSERT_TRUE(strip.wait(1000));
    EXPECT_EQ(Label(dlg, "LCoffHigh")->text(), CurveLabelTexts(dlg.Model().Correction()).LCoffHigh);
    const QImage shown = Grab(CastWheels(dlg));
    EXPECT_EQ(shown.pixel(265, 80), qRgb(0, 0, 0)); // the marker's outline, left edge
    const QImage drawn = Rgb32(DrawCastWheels(dlg.palette().color(QPalette::Button)));
    // Column 240 held the left edge of the marker at its old position, so a leftover outline would
    // show here.
    EXPECT_EQ(shown.pixel(240, 95), drawn.pixel(240, 95)); // its old place is plain wheel again
}

TEST_F(ColorDialogTest, StripAndLabelsFollowTheGammaBar)
{
    ShowCastSheet();
    // Set up before the change, so that the spy is already listening when the timer ticks.
    QSignalSpy ticks(&dlg, &ColorDialog::CurvesTicked);
    // A gamma bar counts hundredths around 1: 1 - 20 / 100 = 0.80. Only red may change; the other
    // labels below keep their neutral values.
    BarOf(Bar::SBRgamma)->setValue(-20);
    ASSERT_TRUE(ticks.wait(1000));
    EXPECT_EQ(Label(dlg, "LBRgamma")->text(), QStringLiteral("Rot (0.80)"));
    EXPECT_EQ(Label(dlg, "LBGgamma")->text(), QStringLiteral("Gruen (1.00)"));
    EXPECT_EQ(Label(dlg, "LBBKontrast")->text(), QStringLiteral("Blau (0.00)"));
    EXPECT_EQ(Label(dlg, "LCoffHigh")->text(), QStringLiteral("Weiß: (255,255,255)"));
    EXPECT_EQ(Label(dlg, "LCoffLow")->text(), QStringLiteral("Schwarz: (0,0,0)"));
    // Calculated from the dialog's own correction, so this checks that the strip shows the state
    // of the model, whatever that is.
    const QImage expected = Rgb32(CurveStripImage(dlg.Model().Correction()));
    const QImage shown = Grab(CurveStrip(dlg));
    EXPECT_EQ(shown, expected);
}

TEST_F(ColorDialogTest, GraphFollowsTheRedSliderWithTheColorMarker)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The marker is a single white pixel on the graph, which is why the expected picture gets one
    // at the same place below.
    dlg.SetColorMarker(QPoint(10, 10));
    QSignalSpy ticks(&dlg, &ColorDialog::GraphTicked);
    BarOf(Bar::SBRSat)->setValue(0); // "Lichter" is checked: rows 3 and 4
    // The graph's timer runs 500 ms, so 2000 ms leave room for a slow machine.
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(dlg.Model().Correction().SatFactors[3][0], 0.0);
    QImage expected = Rgb32(SaturationGraphImage(SatMapImage(), dlg.Model().Correction()));
    expected.setPixel(10, 10, qRgb(255, 255, 255));
    EXPECT_EQ(Grab(SaturationGraph(dlg)), expected);
    // The factor line of luminance 0.75 (baseline 50) dropped towards factor 0 at the red end.
    int lineY = -1;
    // Looks down the left column for the first white pixel, leaving out the marker's row 10. If
    // none is found, lineY stays -1 and the check below fails.
    for (int y = 1; y < expected.height(); ++y) // row 0 of the map is white itself
        if (y != 10 && expected.pixel(0, y) == qRgb(255, 255, 255) && lineY < 0)
            lineY = y;
    // Rows count downwards, so a smaller factor lies at a larger y. More than 60 is clearly below
    // the baseline at 50.
    EXPECT_GT(lineY, 60);
}

TEST_F(ColorDialogTest, BurstsOfChangesCoalesceIntoOneTick)
{
    int strip = 0;
    int graph = 0;
    QObject::connect(&dlg, &ColorDialog::CurvesTicked, [&strip] { ++strip; });
    QObject::connect(&dlg, &ColorDialog::GraphTicked, [&graph] { ++graph; });
    // The counters see every tick during the whole test; the spy is there only to wait for the
    // first one.
    QSignalSpy stripSpy(&dlg, &ColorDialog::CurvesTicked);
    // The loop never returns to the event loop, so no timer can tick between two changes.
    for (int i = 1; i <= 30; ++i)
        BarOf(Bar::SBGgamma)->setValue(i);
    ASSERT_TRUE(stripSpy.wait(1000));
    // The wait above ends with the first tick. Two more intervals, 200 ms, give a wrong second one
    // time to arrive and be counted.
    QTest::qWait(2 * ColorDialog::CurveTimerMs);
    EXPECT_EQ(strip, 1);
    // The one tick has to show the last value of the burst: 1 + 30 / 100 = 1.30.
    EXPECT_EQ(Label(dlg, "LBGgamma")->text(), QStringLiteral("Gruen (1.30)"));

    QSignalSpy graphSpy(&dlg, &ColorDialog::GraphTicked);
    for (int i = 1; i <= 30; ++i)
        BarOf(Bar::SBBSat)->setValue(100 + i);
    ASSERT_TRUE(graphSpy.wait(2000));
    // The same margin of two intervals, here 1000 ms.
    QTest::qWait(2 * ColorDialog::GraphTimerMs);
    EXPECT_EQ(graph, 1);
    // The last of the thirty values has to be in the picture, not one from the start of the burst.
    EXPECT_EQ(Grab(SaturationGraph(dlg)),
        Rgb32(SaturationGraphImage(SatMapImage(), dlg.Model().Correction())));
    EXPECT_TRUE(Quiet());
}

TEST_F(ColorDialogTest, GraphWaitsForItsSheet)
{
    // The dialog is never shown in this test: the current sheet alone decides whether the graph
    // may be redrawn.
    Sheets(dlg)->setCurrentIndex(1);
    QSignalSpy ticks(&dlg, &ColorDialog::GraphTicked);
    Arrow(dlg, "UpDown2", Qt::RightArrow)->click(); // the arrows, while the other sheet is shown
    EXPECT_FALSE(ticks.wait(ColorDialog::GraphTimerMs * 2));
    // Still running, so the redraw is put off and not lost.
    EXPECT_TRUE(GraphTimer(dlg)->isActive());
    Sheets(dlg)->setCurrentIndex(0);
    // Turning back to the sheet is enough; no further change of a factor is needed for the tick.
    EXPECT_TRUE(ticks.wait(2000));
}

TEST_F(ColorDialogTest, ArrowsStepAllSixBars)
{
    QTest::mouseClick(Arrow(dlg, "UpDown2", Qt::RightArrow), Qt::LeftButton);
    QTest::mouseClick(Arrow(dlg, "UpDown1", Qt::LeftArrow), Qt::LeftButton);
    // 100 + 10 - 1 = 109 on each bar. Bars and edit fields share the same order, so one index
    // serves both, and the fields show 1.09.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(BarOf(Bar(i))->value(), 109) << i;
        EXPECT_EQ(EditOf(dlg, SatEdit(i))->text(), QStringLiteral("1.09")) << i;
    }
}

TEST_F(ColorDialogTest, AlleAsksAndAClickOnACheckedRadioKeepsIt)
{
    // The answer must be ready before the click, because the question is asked while the click is
    // handled.
    messages.Answer({ false });
    // Clicked near the left edge, where the indicator is: a radio button need not react over its
    // whole width.
    QTest::mouseClick(RadioOf(dlg, Radio::RBall), Qt::LeftButton, {}, QPoint(8, 9));
    ASSERT_EQ(messages.questions.size(), 1);
    // After a "no" the choice has to return to the earlier button, although the click was on the
    // other one.
    EXPECT_TRUE(RadioOf(dlg, Radio::RBHoehen)->isChecked());
    EXPECT_FALSE(RadioOf(dlg, Radio::RBall)->isChecked());
    QTest::mouseClick(RadioOf(dlg, Radio::RBHoehen), Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_TRUE(RadioOf(dlg, Radio::RBHoehen)->isChecked());
}

TEST_F(ColorDialogTest, UndoAfterResetBringsTheCorrectionBack)
{
    ShowCastSheet();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Changes made on both sheets, saturation here and a cast next, so that undoing the saturation
    // reset also shows whether the cast survives.
    BarOf(Bar::SBRSat)->setValue(40);
    QTest::mousePress(CastWheels(dlg), Qt::LeftButton, {}, QPoint(280, 100)); // a cast
    QTest::mouseRelease(CastWheels(dlg), Qt::LeftButton, {}, QPoint(280, 100));
    const ColorCorrection beforeReset = dlg.Model().Correction();
    const QPoint markerBefore = MarkerAt(dlg, "OPCenter1");
    Sheets(dlg)->setCurrentIndex(0);
    QTest::mouseClick(Button(dlg, "Button2"), Qt::LeftButton); // "Reset (Sättigung)"
    const ColorCorrection afterReset = dlg.Model().Correction();
    ASSERT_FALSE(SameCorrection(afterReset, beforeReset));
    EXPECT_EQ(BarOf(Bar::SBRSat)->value(), 100);

    UndoKey(dlg);
    EXPECT_TRUE(SameCorrection(dlg.Model().Correction(), beforeReset));
    EXPECT_EQ(BarOf(Bar::SBRSat)->value(), 40);
    EXPECT_EQ(EditOf(dlg, SatEdit::RER)->text(), QStringLiteral("0.40"));
    EXPECT_EQ(MarkerAt(dlg, "OPCenter1"), markerBefore);
    // Undo changes the model at once but leaves the redraw to the timers. Both must run, since a
    // step may hold changes for either sheet.
    EXPECT_TRUE(GraphTimer(dlg)->isActive());
    EXPECT_TRUE(CurveTimer(dlg)->isActive());

    UndoKey(dlg, true);
    // Redo has to restore the state after the reset exactly, not reset a second time from other
    // values.
    EXPECT_TRUE(SameCorrection(dlg.Model().Correction(), afterReset));
    EXPECT_EQ(BarOf(Bar::SBRSat)->value(), 100);
}

TEST_F(ColorDialogTest, ADragIsOneUndoStep)
{
    ShowCastSheet();
    QTest::mousePress(CastWheels(dlg), Qt::LeftButton, {}, QPoint(245, 95));
    // Eleven moves from x = 246 to 286. If each were a step of its own, one undo would take the
    // marker back by only a few pixels instead of to the centre.
    for (int x = 246; x < 290; x += 4)
        QTest::mouseMove(CastWheels(dlg), QPoint(x, 95));
    QTest::mouseRelease(CastWheels(dlg), Qt::LeftButton, {}, QPoint(289, 95));
    ASSERT_NE(MarkerAt(dlg, "OPCenter1"), QPoint(240, 90));
    UndoKey(dlg);
    EXPECT_EQ(MarkerAt(dlg, "OPCenter1"), QPoint(240, 90));
    EXPECT_EQ(dlg.Model().Correction().Curves[1].WhitePoint, 255);
    UndoKey(dlg); // nothing more to undo
    EXPECT_EQ(MarkerAt(dlg, "OPCenter1"), QPoint(240, 90));
}

TEST_F(ColorDialogTest, UndoAndRedoByButtonAndEveryKey)
{
    QToolButton* undo = FindChild<QToolButton>(dlg, "BTUndo");
    QToolButton* redo = FindChild<QToolButton>(dlg, "BTRedo");
    EXPECT_TRUE(undo->toolTip().contains(QStringLiteral("Strg+Z")));
    EXPECT_TRUE(redo->toolTip().contains(QStringLiteral("Strg+Umschalt+Z")));
    EXPECT_TRUE(redo->toolTip().contains(QStringLiteral("Strg+Y")));
    // Each way to undo and redo is held as a pair of functions, so all of them run through the
    // same checks.
    struct Row {
        const char* what;
        std::function<void()> undo, redo;
    };
    const Row rows[] = {
        { "the buttons", [&] { undo->click(); }, [&] { redo->click(); } },
        { "Ctrl+Z and Ctrl+Shift+Z", [&] { UndoKey(dlg); }, [&] { UndoKey(dlg, true); } },
        { "Ctrl+Z and Ctrl+Y", [&] { UndoKey(dlg); },
            [&] { QTest::keyClick(&dlg, Qt::Key_Y, Qt::ControlModifier); } },
    };
    dlg.show();
    dlg.activateWindow();
    // The Ctrl+Y row sends its key directly, without the helper that activates the window, so the
    // dialog has to be active already.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = BarOf(Bar::SBRSat)->value();
        QTest::mouseClick(Button(dlg, "Button2"), Qt::LeftButton); // a step of its own
        // Takes a value other than the one before, so that undone and redone states can be told
        // apart: 100 leads to 40, 40 to 60.
        BarOf(Bar::SBRSat)->setValue(before == 40 ? 60 : 40);
        const int changed = BarOf(Bar::SBRSat)->value();
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        r.undo();
        EXPECT_EQ(BarOf(Bar::SBRSat)->value(), before);
        EXPECT_TRUE(redo->isEnabled());
        r.redo();
        EXPECT_EQ(BarOf(Bar::SBRSat)->value(), changed);
        EXPECT_FALSE(redo->isEnabled());
    }
}

TEST_F(ColorDialogTest, EnterTakesATypedFactorAndEscapeCloses)
{
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    BarOf(Bar::SBGSat)->setValue(150);
    RealEdit* red = EditOf(dlg, SatEdit::RER);
    red->setFocus();
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("0.5"));
    // Dialogs usually hand Return to their default button, so the field has to take the key for
    // itself.
    QTest::keyClick(red, Qt::Key_Return);
    // The typed factor 0.5 moves its bar to 0.5 x 100 = 50.
    EXPECT_EQ(BarOf(Bar::SBRSat)->value(), 50);
    // No button was pressed by it: "Reset (Sättigung)" would have undone the green factor.
    EXPECT_EQ(BarOf(Bar::SBGSat)->value(), 150);
    EXPECT_TRUE(dlg.isVisible());
    // Sent to the edit field, not to the dialog: Escape has to close the window even while a
    // factor is being edited.
    QTest::keyClick(red, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ColorDialogTest, TheWhitePointTextShowsWhole)
{
    ShowCastSheet();
    auto* white = FindChild<QLabel>(dlg, "LCoffHigh");
    // The widest text this label gets, with three digits in each channel; the label must be wide
    // enough without running into the reset button beside it.
    white->setText(QStringLiteral("Weiß: (255,255,255)"));
    EXPECT_GE(white->width(), white->fontMetrics().horizontalAdvance(white->text()));
    const QRect reset = FindChild<QWidget>(dlg, "BTCOReset")->geometry();
    EXPECT_FALSE(white->geometry().intersects(reset));
}

TEST_F(ColorDialogTest, HelpOpensItsTopic)
{
    QTest::mouseClick(Button(dlg, "BTHelp"), Qt::LeftButton);
    EXPECT_EQ(CurrentHelpTopic(), QStringLiteral("T08Farbeinstellungen1"));
}

TEST(ColorDialogMainWindow, MenuAndButtonShowTheDialogAndClosingHidesIt)
{
    ScriptedMessages messages;
    MainWindow form(nullptr);
    MainWindowParts ui { form };
    // Declared after its parent window, so it is destroyed first. The other way round the window
    // would try to delete a child that lives on the stack.
    ColorDialog dlg(&form);
    form.SetColorDialog(&dlg);
    QAction* entry = nullptr;
    // Menu texts may carry an & before their shortcut letter, so it is removed before comparing.
    for (QAction* a : ui.Menu("Datei")->actions())
        if (QString(a->text()).remove(u'&') == QLatin1String("Farbkorrektur"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_TRUE(dlg.isVisible());
    // Closing only hides the dialog; the button below has to be able to open the same object
    // again.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_TRUE(ui.BTColor->isEnabled());
    ui.BTColor->click();
    EXPECT_TRUE(dlg.isVisible());
}

namespace
{

// Largest difference between the channels of any pixel: 0 for a grey picture.
int MostColor(const QImage& picture)
{
    int most = 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            // The largest of the three pairwise differences: a pixel (200, 180, 50) has 20, 130
            // and 150 and counts as 150.
            most = std::max({ most, std::abs(qRed(p) - qGreen(p)), std::abs(qGreen(p) - qBlue(p)),
                std::abs(qRed(p) - qBlue(p)) });
        }
    return most;
}

// A main window with the colour dialog attached and one strongly coloured picture in its preview,
// so that lost colour is easy to measure.
class CorrectedPreviewTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        form.SetColorDialog(&dlg);
        const QString path = PathOf(QStringLiteral("wheel.png"));
        HueWheel(60, 40).save(path);
        // Stands in for the file dialog: AddPictures receives this path without a window opening.
        // The path is captured by value because the function outlives SetUp.
        form.SetFileDialogs({ .OpenPictures = [path] { return QStringList { path }; } });
        form.AddPictures();
        ASSERT_EQ(form.Pictures().Count(), 1);
    }
    // Call this anew after each refresh instead of keeping the reference, as the preview may have
    // put another picture in its place.
    const QImage& Shown() const { return form.Preview().Slot(0).Preview->Picture(); }
    bool Refreshed() const
    {
        // The corrected preview is made later, not within the change itself, so tests wait until
        // nothing is pending before looking at pixels.
        return QTest::qWaitFor([this] { return !form.Preview().CorrectedPending(); }, 1000);
    }

    ScriptedMessages messages;
    FakePrinter printer;
    MainWindow form { &printer };
    MainWindowParts ui { form };
    // Last of the members and so destroyed before the main window, its parent.
    ColorDialog dlg { &form };
};

} // namespace

TEST_F(CorrectedPreviewTest, TickedShowsTheCorrectionAndFollowsItsChanges)
{
    // Makes sure the picture is colourful to begin with; otherwise the grey check further down
    // would prove nothing.
    ASSERT_GT(MostColor(Shown()), 100);
    ui.CBColorCorrect->setChecked(true);
    ASSERT_TRUE(Refreshed());
    EXPECT_GT(MostColor(Shown()), 100); // the reset correction changes nothing

    // All factors to 0: "Alle" confirmed, coupled bars to the left end.
    messages.Answer({ true });
    QTest::mouseClick(RadioOf(dlg, Radio::RBall), Qt::LeftButton, {}, QPoint(8, 9));
    QTest::mouseClick(CheckOf(dlg, Check::CBKoppel1), Qt::LeftButton, {}, QPoint(8, 9));
    QSignalSpy changed(&dlg, &ColorDialog::CorrectionChanged);
    BarOf(dlg, Bar::SBRSat)->setValue(0);
    // The wait counts only signals that arrive from now on: the dialog reports a change with a
    // delay, and the preview follows after that.
    ASSERT_TRUE(changed.wait(1000));
    ASSERT_TRUE(Refreshed());
    // Neither a row of "Lichter" nor the red column: a 0 here shows that both "Alle" and the
    // coupling of the bars took effect.
    EXPECT_EQ(dlg.Model().Correction().SatFactors[0][3], 0.0);
    // One step of difference is allowed for rounding; more would be colour left over.
    EXPECT_LE(MostColor(Shown()), 1);

    ui.CBColorCorrect->setChecked(false);
    ASSERT_TRUE(Refreshed());
    // The factors are still 0 here, so the colours come back only because the preview no longer
    // applies the correction.
    EXPECT_GT(MostColor(Shown()), 100);
}
