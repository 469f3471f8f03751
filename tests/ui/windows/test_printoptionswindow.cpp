// The print options window: presets from the printer's resolution and the ticking of the preset
// buttons as the output resolution is typed or chosen.
#include "core/layout/pagegeometry.h"
#include "ui/windows/printoptionswindow.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Checks how a printer's resolution becomes an output resolution and how the window keeps the
// field and the preset buttons in step. OutputResPreset turns dots per millimetre into dpi and
// divides by 1, 2 or 4; a click writes that number into the field, and a number in the field ticks
// the preset equal to it. The window tests share a fixture whose geometry the form reads through a
// pointer, so a test can change the printer after the form is set up. The last tests cover help,
// OK and the keys that close the window.
TEST(OutputResPreset, WholeHalfAndQuarterRoundedHalfToEven)
{
    struct Case {
        int dpi;
        qint64 extrem, hoch, niedrig;
    };
    // Halves go to the even neighbour: 150 / 4 = 37.5 becomes 38, while 90 / 4 = 22.5 becomes 22.
    // A negative resolution gives 0.
    const Case cases[] = {
        { 600, 600, 300, 150 },
        { 150, 150, 75, 38 },
        { 90, 90, 45, 22 },
        { 1200, 1200, 600, 300 },
        { 300, 300, 150, 75 },
        { 0, 0, 0, 0 },
        { -300, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        const double dotsPerMM = c.dpi / 25.4;
        EXPECT_EQ(OutputResPreset(dotsPerMM, 1), c.extrem) << c.dpi;
        EXPECT_EQ(OutputResPreset(dotsPerMM, 2), c.hoch) << c.dpi;
        EXPECT_EQ(OutputResPreset(dotsPerMM, 4), c.niedrig) << c.dpi;
    }
}

namespace
{
class Form4Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At 600 dpi the presets are 600, 300 and 150.
        geometry.DotsPerMMX = 600 / 25.4;
        form.SetGeometry(&geometry);
    }
    // Gives the three ticks as one text in the order Extrem, Hoch, Niedrig: "-x-" means only Hoch.
    // A comparison thus also catches two ticks at once.
    QString Ticked() const
    {
        QString s;
        for (QRadioButton* b : { form.RBExtrem, form.RBHoch, form.RBNiedrig })
            s += b->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        return s;
    }
    // Declared before the form, which keeps its address, so that it is destroyed after it.
    PageGeometry geometry;
    PrintOptionsWindow form;
};
} // namespace

TEST_F(Form4Test, Texts)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Druck-Optionen"));
    EXPECT_EQ(form.size(), QSize(210, 477)); // the design's width; picture quality and colour below
    EXPECT_EQ(form.EDOutputRes->text(), QStringLiteral("300"));
    EXPECT_EQ(form.RBExtrem->text().remove(u'&'), QStringLiteral("Extrem"));
    EXPECT_EQ(form.RBHoch->text().remove(u'&'), QStringLiteral("Hoch"));
    EXPECT_EQ(form.RBNiedrig->text().remove(u'&'), QStringLiteral("Niedrig"));
    EXPECT_EQ(form.BTHelp->text().remove(u'&'), QStringLiteral("Hilfe"));
    EXPECT_EQ(form.BTOk->text().remove(u'&'), QStringLiteral("OK"));
    EXPECT_EQ(form.EDOutputRes->objectName(), QStringLiteral("EDOutputRes"));
}

TEST_F(Form4Test, TypingTicksTheMatchingPreset)
{
    struct Case {
        const char* typed;
        const char* ticked;
        const char* text; // as it stands afterwards
    };
    // Numbers are compared by value: "0300" is tidied to "300" and ticks Hoch. Text that is no
    // number stays as typed and ticks nothing.
    const Case cases[] = {
        { "150", "--x", "150" },
        { "151", "---", "151" },
        { "600", "x--", "600" },
        { "0300", "-x-", "300" },
        { "abc", "---", "abc" },
        { "", "---", "" },
    };
    for (const Case& c : cases) {
        // One form runs through all rows, so "151" must also clear the tick that "150" left, which
        // radio buttons in an exclusive group would not allow.
        form.EDOutputRes->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(Ticked(), QString::fromLatin1(c.ticked)) << c.typed;
        EXPECT_EQ(form.EDOutputRes->text(), QString::fromLatin1(c.text)) << c.typed;
    }
}

TEST_F(Form4Test, ClickingAPresetWritesItAndKeepsItTicked)
{
    form.RBExtrem->click();
    EXPECT_EQ(form.EDOutputRes->text(), QStringLiteral("600"));
    EXPECT_EQ(Ticked(), QStringLiteral("x--"));
    form.RBExtrem->click(); // a second click does not clear it
    EXPECT_EQ(Ticked(), QStringLiteral("x--"));
    form.RBNiedrig->click();
    EXPECT_EQ(form.EDOutputRes->text(), QStringLiteral("150"));
    EXPECT_EQ(Ticked(), QStringLiteral("--x"));
}

TEST_F(Form4Test, PresetsFollowThePrinterAndZeroIsNeverWritten)
{
    // SetGeometry is not called again; the next click must see the new value, and 150 / 4 = 37.5
    // is written as 38.
    geometry.DotsPerMMX = 150 / 25.4;
    form.RBNiedrig->click();
    EXPECT_EQ(form.EDOutputRes->text(), QStringLiteral("38"));
    // No printer: every preset is 0, which would print at 10 dpi; the resolution stays.
    geometry.DotsPerMMX = 0;
    form.RBHoch->click();
    EXPECT_EQ(form.EDOutputRes->text(), QStringLiteral("38"));
    // The refused click still leaves exactly one button ticked.
    EXPECT_EQ(Ticked().count(QLatin1Char('x')), 1);
}

TEST_F(Form4Test, HelpAndOk)
{
    QSignalSpy help(&form, &PrintOptionsWindow::HelpRequested);
    form.BTHelp->click();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toString(), QStringLiteral("T07Optionen"));
    form.show();
    form.BTOk->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Form4Test, EnterIsOkAndEscapeCloses)
{
    ASSERT_TRUE(form.BTOk->isDefault());
    struct Row {
        const char* what;
        Qt::Key key;
        QString typed; // before the key, in the resolution
        qint64 resolution;
    };
    // The rows build on each other: Escape types nothing and expects the 200 left by the row
    // before.
    const Row rows[] = {
        { "Return after typing: the value taken, then OK", Qt::Key_Return, "450", 450 },
        { "Enter of the number pad", Qt::Key_Enter, "200", 200 },
        { "Escape", Qt::Key_Escape, QString(), 200 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        form.show();
        form.activateWindow();
        // Keyboard focus needs an active window, so the keys wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.EDOutputRes->setFocus();
        if (!r.typed.isEmpty()) {
            // Selected text is replaced by typing; otherwise the digits would be added to the old
            // number.
            form.EDOutputRes->selectAll();
            QTest::keyClicks(form.EDOutputRes, r.typed);
        }
        QTest::keyClick(form.EDOutputRes, r.key);
        EXPECT_FALSE(form.isVisible());
        // Value() shows that the typed number was taken over before the window closed.
        EXPECT_EQ(form.EDOutputRes->Value(), r.resolution);
    }
}
