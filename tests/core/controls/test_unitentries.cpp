#include "core/controls/unitentries.h"
#include "core/text/texthelpers.h"
#include "support/qstringprinter.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(UnitEntries, NameFactorAndDecimals)
{
    struct Case {
        const char* entry;
        const char* name;
        double factor;
        int decimals;
    };
    const Case cases[] = {
        { "m|1|3", "m", 1, 3 },
        { "mm|1000|0", "mm", 1000, 0 },
        { "cm|/0.01|1", "cm", 100, 1 },
        { " km | /1000 | 4 ", "km", 0.001, 4 },
        { "m", "m", 1, -1 }, // no factor, no decimals: factor 1, keep the box's decimals
        // Runs of '|' count as one and a leading '|' is passed over, as the box's lists have
        // always been split: the empty field between two bars is no field.
        { "m||3", "m", 3, -1 },
        { "m|||3|2", "m", 3, 2 },
        { "|cm|/0.01|1", "cm", 100, 1 },
        { "m| |3", "m", 1, 3 }, // a blank field is a field, and empty once trimmed
        { "m|2", "m", 2, -1 },
        { "m|2|", "m", 2, -1 },
        { "x|/|2", "x", 1, 2 }, // '/' alone
        { "x|/0|2", "x", 0, 2 }, // a divisor that reads as 0 gives 0
        { "x|/abc", "x", 0, -1 },
        { "x|abc|2", "x", 0, 2 },
        { "x|12,5|2", "x", 0, 2 }, // a decimal comma is no number
        { "x|/1e-310|2", "x", 0, 2 }, // 1 / 1e-310 is no finite factor
        { "x|1|2.5", "x", 1, 2 }, // decimals rounded, halves to even
        { "x|1|abc", "x", 1, 0 }, // unreadable decimals: 0
        { "x|1|3|9", "x", 1, 0 }, // the rest of the entry is the decimals text
        { "°C|1|1", "°C", 1, 1 },
        { "x|-1|-2", "x", -1, -2 },
    };
    for (const Case& c : cases) {
        UnitEntry unit;
        ASSERT_TRUE(ParseUnitEntry(QString::fromUtf8(c.entry), unit)) << c.entry;
        EXPECT_EQ(unit.name, QString::fromUtf8(c.name)) << c.entry;
        EXPECT_DOUBLE_EQ(unit.factor, c.factor) << c.entry;
        EXPECT_EQ(unit.decimals, c.decimals) << c.entry;
    }
}

TEST(UnitEntries, EntriesWithoutANameAreLeftOut)
{
    const QStringList entries
        = { "", "   ", " |1000|0", "m|1|3", "\t", "mm|1000|0", "|||", "| |2" };
    const std::vector<UnitEntry> units = ParseUnitList(entries);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].name, QStringLiteral("m"));
    EXPECT_EQ(units[1].name, QStringLiteral("mm"));
}

TEST(UnitEntries, DecimalsBeyond32BitsRaiseTheRangeError)
{
    UnitEntry unit;
    unit.name = QStringLiteral("kept");
    EXPECT_THROW(ParseUnitEntry(QStringLiteral("m|1|3000000000"), unit), RangeError);
    EXPECT_EQ(unit.name, QStringLiteral("kept"));
    EXPECT_THROW(ParseUnitList({ "m|1|3", "mm|1|-2147483649" }), RangeError);
}

TEST(UnitEntries, ShownText)
{
    const double big = 3.4e38;
    struct Case {
        double value;
        bool valid;
        double minValue, maxValue, factor;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        { 0.25, true, -big, big, 1, 3, "0.250" },
        { 0.25, true, -big, big, 1000, 0, "250" },
        { 0.0125, true, -big, big, 1, 3, "0.013" }, // halves away from zero
        { -1, true, 0, big, 1, 3, "<0.000" },
        { -1, true, 0, big, 1000, 0, "<0" },
        { 150, true, 0, 100, 1, 3, ">100.000" },
        { 100, true, 0, 100, 1, 3, "100.000" }, // the limits themselves are shown
        { 1, false, -big, big, 1, 3, " - " },
        { 12, true, -big, big, 0, 1, "0.0" },
        { -0.0001, true, -big, big, 1, 1, "-0.0" },
    };
    EXPECT_EQ(UnitEditShownText(0.5, true, -big, big, 1, 2000000000).size(), 2 + kMaxShownDecimals);
    for (const Case& c : cases)
        EXPECT_EQ(UnitEditShownText(c.value, c.valid, c.minValue, c.maxValue, c.factor, c.decimals),
            QString::fromLatin1(c.shown))
            << c.value;
}

TEST(UnitEntries, SpinLandsOnTheGridThenStepsWhole)
{
    struct Case {
        double value, increment, down, up;
    };
    const Case cases[] = {
        { 2.3, 1, 2, 3 }, { 2.7, 1, 2, 3 }, { 0, 1, -1, 1 },
        { 0.3, 1, 0, 1 }, // near zero the value lands on 0 first
        { -0.3, 1, -1, 0 }, { 2, 1, 1, 3 },
        { 2.01, 1, 1, 3 }, // within 1 % of the grid: a whole step
        { 2.5, 1, 2, 3 }, // 2.5 rounds to the even 2, which lies below it
        { 0.75, 0.5, 0.5, 1 }, // 1.5 rounds to 2: 1 lies above
        { 5, -1, 4, 6 }, // a negative increment steps by its magnitude
        { 5, 0, 5, 5 }, // no increment: nothing moves
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(UnitSpinStep(c.value, c.increment, false), c.down, 1e-12) << c.value;
        EXPECT_NEAR(UnitSpinStep(c.value, c.increment, true), c.up, 1e-12) << c.value;
    }
    EXPECT_FALSE(std::signbit(UnitSpinStep(-0.3, 1, true))); // shown as "0", not "-0"
    EXPECT_TRUE(std::isnan(UnitSpinStep(NAN, 1, true)));
    EXPECT_EQ(UnitSpinStep(1.7e308, 1e308, true), 1.7e308); // the step would overflow
}

TEST(UnitEntries, LayoutOfTheParts)
{
    UnitEditLayoutInput in; // 180 x 24, border 1, no check box, no spin buttons
    in.width = 180;
    in.height = 24;
    UnitEditLayout out = LayOutUnitEdit(in);
    EXPECT_EQ(out.edit, QRect(180 + 1 - 55 - 40, 1, 40, 22));
    EXPECT_EQ(out.unitList, QRect(126, 1, 53, 22));
    EXPECT_EQ(out.unitItemHeight, 16);
    EXPECT_EQ(out.unitLabel.topLeft(), QPoint(129, 4));
    EXPECT_EQ(out.unitLabel.right(), 178);
    EXPECT_EQ(out.caption.topLeft(), QPoint(4, 4));
    EXPECT_EQ(out.caption.width(), 86 - 4);
    EXPECT_EQ(out.upDown.x(), 190); // hidden parts at W + 10
    EXPECT_EQ(out.checkBox.x(), 190);

    in.upDownVisible = true;
    in.checkBoxVisible = true;
    in.singleBorder = true;
    out = LayOutUnitEdit(in);
    const int editLeft = 180 + 1 + 3 - 55 - 12 - 40;
    EXPECT_EQ(out.edit, QRect(editLeft, 1 - 3, 40, 22));
    EXPECT_EQ(out.upDown, QRect(editLeft + 40 + 3 - 1, -1, 12, 20));
    EXPECT_EQ(out.checkBox.x(), 3 + 1 + 1);
    EXPECT_EQ(out.caption.topLeft(), QPoint(3 + 1 + 17 + 1, 1 + 3 + 3));
    EXPECT_EQ(out.unitList.right(), 180 - 3 - 1 - 1);
}
