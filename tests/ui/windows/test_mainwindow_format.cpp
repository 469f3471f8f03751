// The picture-format rules on the main window's real edits: leaving a field and spinning.
#include "core/layout/formatsettings.h"
#include "support/fakeprinter.h"
#include "support/mainwindowparts.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{
class FormatRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ui.SetKeptRatio(90.0 / 70.0);
    }

    // Types Text into Edit and leaves the field.
    void TypeAndLeave(RealEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        ui.CBCenter->setFocus();
        QApplication::processEvents();
    }

    FakePrinter printer;
    MainWindow form { &printer };
    MainWindowParts ui { form };
};
} // namespace

// Return in a format edit applies the typed value at once: the sheet is laid out anew while the
// cursor stays in the edit.
TEST_F(FormatRulesTest, ReturnAppliesATypedWidth)
{
    ui.EDBreite->setFocus();
    ui.EDBreite->selectAll();
    QTest::keyClicks(ui.EDBreite, QStringLiteral("150"));
    EXPECT_NE(form.Layout().CellWidthMM, 150); // typed, not applied yet
    QTest::keyClick(ui.EDBreite, Qt::Key_Return);
    EXPECT_EQ(ui.EDBreite->text(), QStringLiteral("150.0"));
    EXPECT_EQ(form.Layout().CellWidthMM, 150);
    EXPECT_TRUE(ui.EDBreite->hasFocus());
}

TEST_F(FormatRulesTest, LeavingAFieldNormalisesItsText)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = { { "5", "5.0" }, { "5,5", "5.5" }, { "7.25", "7.3" }, { "abc", "0.0" } };
    for (const Case& c : cases) {
        TypeAndLeave(ui.PFtop, QString::fromUtf8(c.typed));
        EXPECT_EQ(ui.PFtop->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(FormatRulesTest, WidthAndHeightWithTheLock)
{
    struct Case {
        bool locked;
        bool width;
        bool up;
        double w, h, ratio;
    };
    const Case cases[] = {
        // lock down: the other side follows the kept ratio (71 x 90/70 = 91.2857 -> 91.3)
        { true, true, true, 71, 91.3, 90.0 / 70 },
        { true, false, true, 91.0 * 70 / 90, 91, 90.0 / 70 },
        // lock up: the ratio is renewed from the new sides
        { false, true, true, 71, 90, 90.0 / 71 },
        { false, false, false, 70, 89, 89.0 / 70 },
    };
    for (const Case& c : cases) {
        ui.EDBreite->SetValue(70);
        ui.EDHoehe->SetValue(90);
        ui.SetKeptRatio(90.0 / 70);
        ui.BTHBConst->setChecked(c.locked);
        (c.width ? ui.EDBreite : ui.EDHoehe)->SpinClick(c.up);
        EXPECT_NEAR(ui.EDBreite->Value(), RoundToEditDecimal(c.w), 1e-9);
        EXPECT_NEAR(ui.EDHoehe->Value(), c.h, 1e-9);
        EXPECT_NEAR(form.ReadFormat().KeptRatio, c.ratio, 1e-12);
    }
}

TEST_F(FormatRulesTest, SidesBelowOneMillimetreBecomeOneAndThePreviewFollows)
{
    TypeAndLeave(ui.EDBreite, QStringLiteral("0.5"));
    EXPECT_EQ(ui.EDBreite->text(), QStringLiteral("1.0"));
    EXPECT_NEAR(form.ReadFormat().KeptRatio, 90.0 / 70, 1e-12); // ratio untouched
    EXPECT_DOUBLE_EQ(form.Layout().CellWidthMM, 1.0); // laid out with what will print
    TypeAndLeave(ui.EDHoehe, QStringLiteral("-3"));
    EXPECT_EQ(ui.EDHoehe->text(), QStringLiteral("1.0"));
    EXPECT_DOUBLE_EQ(form.Layout().CellHeightMM, 1.0);
}

TEST_F(FormatRulesTest, ADecimalCommaIsTheTypedPoint)
{
    TypeAndLeave(ui.EDBreite, QStringLiteral("89,5"));
    EXPECT_EQ(ui.EDBreite->text(), QStringLiteral("89.5"));
    EXPECT_DOUBLE_EQ(form.Layout().CellWidthMM, 89.5);
    TypeAndLeave(ui.EDHoehe, QStringLiteral("120,25"));
    EXPECT_EQ(ui.EDHoehe->text(), QStringLiteral("120.3"));
    EXPECT_DOUBLE_EQ(form.Layout().CellHeightMM, 120.3);
}

TEST_F(FormatRulesTest, NegativeFrameAndNameSizeBecomeZero)
{
    TypeAndLeave(ui.EDFrame, QStringLiteral("-2"));
    EXPECT_EQ(ui.EDFrame->text(), QStringLiteral("0.0"));
    ui.EDFrame->SpinClick(false);
    EXPECT_EQ(ui.EDFrame->Value(), 0.0);
    TypeAndLeave(ui.NameSize, QStringLiteral("-1"));
    EXPECT_EQ(ui.NameSize->Value(), 0.0);
    // Margins may go negative (automatic margins produce them).
    TypeAndLeave(ui.PFright, QStringLiteral("-2"));
    EXPECT_EQ(ui.PFright->Value(), -2.0);
}
