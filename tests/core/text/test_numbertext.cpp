/*
 * Checks the conversions between the text of edit fields and numbers: reals with a unit, integers,
 * hexadecimal, binary and time of day, and the stepping of spin values. Most tests walk a local
 * table of cases and print the input when one fails. The numeric readers give zero for text they
 * cannot read, while TimeEditValue throws ConversionError. Some tests hand a formatter's text to
 * the matching reader, so a change to one side has to keep the other in step.
 */
#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"
#include "support/qstringprinter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// An empty unit hands the text back untouched. Any other unit trims both ends, even when it is not
// found, as the tab case shows, and drops everything from its first occurrence on, so "mm70"
// leaves nothing.
TEST(CutUnit, TrimsOnlyWhenThereIsAUnit)
{
    struct Case {
        const char* text;
        const char* unit;
        const char* expected;
    };
    const Case cases[] = {
        { "70 ", "", "70 " }, // no unit: the text as it is, trailing blank and all
        { " 70", "", " 70" },
        { "70mm", "mm", "70" },
        { "70 mm", "mm", "70" },
        { " 70 mm ", "mm", "70" },
        { "70 mm", " mm ", "70" },
        { "70.0cm", "mm", "70.0cm" }, // another unit stays and makes the text unreadable
        { "7mm0mm", "mm", "7" }, // cut at the first occurrence
        { " 70 ", " ", "70" }, // a unit of blanks trims but cuts nothing
        { "mm70", "mm", "" },
        { "\t70\t", "mm", "70" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutUnit(QString::fromLatin1(c.text), QString::fromLatin1(c.unit)),
            QString::fromLatin1(c.expected))
            << '"' << c.text << "\" unit \"" << c.unit << '"';
}

// The digits depend on the stored double: 2.675 is held slightly below its decimal form and gives
// 2.67, while 0.25 is an exact half and goes away from zero to 0.3. A value as large as 1e35 comes
// in exponent form, where the decimals belong to the mantissa. Decimals of -1 ask for exponent
// form at any size.
TEST(RealEditText, FixedPointThenUnit)
{
    struct Case {
        double value;
        int decimals;
        const char* unit;
        const char* expected;
    };
    const Case cases[] = {
        { 5, 1, "", "5.0" },
        { 5.55, 1, "", "5.5" },
        { -0.04, 1, "", "-0.0" },
        { 0.25, 1, "", "0.3" },
        { 0.05, 1, "", "0.1" },
        { 2.675, 2, "", "2.67" },
        { 70, 1, "mm", "70.0mm" },
        { 70, 0, "", "70" },
        { 1234567.891, 2, "", "1234567.89" }, // no thousands separators, no padding
        { 1e35, 1, "", "1.0E+35" },
        { -1.5e40, 2, "mm", "-1.50E+40mm" },
        { 70, -1, "", "7E+01" },
        { 0.1, -1, "", "1E-01" },
        { std::numeric_limits<double>::infinity(), 1, "", "INF" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealEditText(c.value, c.decimals, QString::fromLatin1(c.unit)),
            QString::fromLatin1(c.expected))
            << c.value << " decimals " << c.decimals;
}

TEST(RealEditText, ExponentFormsReadBack)
{
    // Equality is exact here, so the text has to carry enough digits to name one double. A form
    // the reader rejects would come back as zero and fail.
    for (double v : { 70.0, 0.1, -2.5e-300, 1.7976931348623157e308, 1e35, 123.456e100 })
        EXPECT_EQ(StrToFloatOrZero(RealEditText(v, -1)), v) << v;
    EXPECT_EQ(StrToFloatOrZero(RealEditText(2.5e40, 1)), 2.5e40);
}

// The value is divided by the increment and rounded to a whole n, halves to even; the result is n
// + 1 or n - 1 times the increment. For 1.2 by 0.5 the quotient 2.4 gives n = 2, hence 1.5 and
// 0.5. A value off the grid can move by more than one increment, as 71.5 does going up to 73.
TEST(SpinStep, SnapsToTheGridThenSteps)
{
    struct Case {
        double value, increment, up, down;
    };
    const Case cases[] = {
        { 70.3, 1, 71, 69 },
        { 70.5, 1, 71, 69 }, // n = 70, the even neighbour
        { 71.5, 1, 73, 71 }, // n = 72
        { 70, 1, 71, 69 },
        { 1.2, 0.5, 1.5, 0.5 },
        { -0.5, 1, 1, -1 }, // n = -0
        { 0, 2.5, 2.5, -2.5 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(SpinStep(c.value, c.increment, true), c.up)
            << c.value << " by " << c.increment;
        EXPECT_DOUBLE_EQ(SpinStep(c.value, c.increment, false), c.down)
            << c.value << " by " << c.increment;
    }
}

TEST(SpinStep, AValueBeyondTheRangeStaysFinite)
{
    const double big = std::numeric_limits<double>::max();
    // The quotient overflows to infinity here, so there is no grid position and the value has to
    // stay as it is.
    EXPECT_EQ(SpinStep(big, 1e-20, true), big);
    EXPECT_EQ(SpinStep(-big, 1e-20, false), -big);
    // The quotient is about 179769313.49, so n + 1 = 179769314 times 1e300 would lie beyond the
    // largest double; the result must still be finite.
    EXPECT_TRUE(std::isfinite(SpinStep(big, 1e300, true)));
}

// The limit 1e-20 itself is kept. NaN compares false with every number, so a plain check for less
// than the limit would let it pass.
TEST(ValidSpinIncrement, TooSmallBecomesOne)
{
    EXPECT_EQ(ValidSpinIncrement(0), 1);
    EXPECT_EQ(ValidSpinIncrement(-2), 1);
    EXPECT_EQ(ValidSpinIncrement(1e-21), 1);
    EXPECT_EQ(ValidSpinIncrement(1e-20), 1e-20);
    EXPECT_EQ(ValidSpinIncrement(0.5), 0.5);
    EXPECT_EQ(ValidSpinIncrement(std::nan("")), 1);
}

// Hexadecimal covers the full 32-bit pattern, so $FFFFFFFF is -1, while decimal text has to lie
// within the signed range. A sign goes before the prefix, not after it, and blanks are accepted in
// front only.
TEST(IntEditValue, DecimalAndHexadecimalIn32Bits)
{
    struct Case {
        const char* text;
        int64_t expected;
    };
    const Case cases[] = {
        { "$1F", 31 },
        { "0x1F", 31 },
        { "0X1f", 31 },
        { "x1F", 31 },
        { "X1F", 31 },
        { "$0000000001F", 31 },
        { "$FFFFFFFF", -1 },
        { "$80000000", -2147483648LL },
        { "-$1", -1 },
        { "$100000000", 0 },
        { "2147483647", 2147483647 },
        { "2147483648", 0 },
        { "-2147483648", -2147483648LL },
        { "-2147483649", 0 },
        { "99999999999999999999", 0 },
        { "  42", 42 },
        { "+7", 7 },
        { "42 ", 0 },
        { "", 0 },
        { "-", 0 },
        { "$", 0 },
        { "0x", 0 },
        { "1.5", 0 },
        { "12a", 0 },
        { "0", 0 },
        { "- 1", 0 },
        { "$-1", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntEditValue(QString::fromLatin1(c.text)), c.expected) << c.text;
    // Overflow depends on the value and not on the length: ten thousand nines are too large, ten
    // thousand zeros before a 5 are not.
    EXPECT_EQ(IntEditValue(QString(10000, u'9')), 0);
    EXPECT_EQ(IntEditValue(QString(10000, u'0') + u'5'), 5);
}

TEST(IntEditText, SixtyFourBitsShownButReadBackAsZero)
{
    EXPECT_EQ(IntEditText(300, QStringLiteral("dpi")), QStringLiteral("300dpi"));
    EXPECT_EQ(IntEditText(-5), QStringLiteral("-5"));
    EXPECT_EQ(IntEditText(2147483648LL), QStringLiteral("2147483648"));
    EXPECT_EQ(IntEditValue(IntEditText(2147483648LL)), 0);
    EXPECT_EQ(
        IntEditText(std::numeric_limits<int64_t>::min()), QStringLiteral("-9223372036854775808"));
}

// Digits are taken from the end of the text back to the first character that is none, so a
// trailing blank gives zero and a sign is passed over: "$-1A" reads as 1A = 26.
TEST(HexEditValue, TrailingHexDigitsLastEightCount)
{
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        { "0x1F", 31 },
        { "12 ", 0 },
        { "ff", 255 },
        { "FF", 255 },
        { "123456789", 0x23456789u },
        { "", 0 },
        { "zz", 0 },
        { "$-1A", 26 },
        { "FFFFFFFF", 0xFFFFFFFFu },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexEditValue(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_EQ(HexEditValue(QString(10000, u'F')), 0xFFFFFFFFu);
    EXPECT_EQ(HexEditText(255), QStringLiteral("FF"));
    EXPECT_EQ(HexEditText(0), QStringLiteral("0"));
    EXPECT_EQ(HexEditText(0xDEADBEEFu), QStringLiteral("DEADBEEF"));
}

// Read from the end like hexadecimal text, with room for 32 digits.
TEST(BinEditValue, TrailingBinaryDigitsAllThirtyTwoBitsCount)
{
    struct Case {
        QString text;
        uint32_t expected;
    };
    const Case cases[] = {
        { QStringLiteral("b101"), 5 },
        { QStringLiteral(""), 0 },
        { QStringLiteral("2"), 0 },
        { QStringLiteral("101 "), 0 },
        { QStringLiteral("1") + QString(17, u'0'), 1u << 17 }, // beyond the 17th digit too
        { QStringLiteral("1") + QString(31, u'0'), 0x80000000u },
        { QStringLiteral("1") + QString(32, u'0'), 0 }, // a 33rd digit falls off
        { QString(40, u'1'), 0xFFFFFFFFu },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BinEditValue(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(BinEditText(0), QStringLiteral("0"));
    EXPECT_EQ(BinEditText(5), QStringLiteral("101"));
}

// Hours are held to 0..24 and minutes to 0..59, each on its own, so 25:70 becomes 24:59 and not
// 26:10.
TEST(TimeEditValue, HoursAndMinutesClamped)
{
    struct Case {
        const char* text;
        double hours; // the value times 24
    };
    const Case cases[] = {
        { "7.30", 7.5 },
        { "7:30", 7.5 },
        { "25:70", 24 + 59 / 60.0 },
        { "7", 7 },
        { "30", 24 },
        { "-3:10", 10 / 60.0 },
        { "7:5", 7 + 5 / 60.0 },
        { "12:345", 12 + 59 / 60.0 }, // p = 3: up to 6 characters of minutes
        { "1:2345", 1 + 59 / 60.0 }, // p = 2: up to 5
        { "1:23456789", 1 + 59 / 60.0 }, // only "23456" is read
        { "$A:$1E", 10.5 }, // the parts are read as integers, hexadecimal included
        { "", 0 },
        { "   ", 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TimeEditValue(QString::fromLatin1(c.text)) * 24, c.hours) << c.text;
}

// An empty part beside a separator is an error too, although a wholly blank text means zero.
TEST(TimeEditValue, APartThatIsNoIntegerIsAConversionError)
{
    for (const char* text : { "7:3x", ":30", "7:", "ab", "7:30.5", "7 :30", "7..30" }) {
        try {
            TimeEditValue(QString::fromLatin1(text));
            ADD_FAILURE() << text << " gave no conversion error";
        } catch (const ConversionError& error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.contains(QString::fromLatin1(text))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("keine gültige Uhrzeit")));
        }
    }
}

TEST(TimeEditValue, AHugeTextGivesAShortMessage)
{
    try {
        TimeEditValue(QString(10000, u'x'));
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError& error) {
        // The limit can hold only if the message shortens the text it quotes.
        EXPECT_LT(QString::fromUtf8(error.what()).size(), 120);
    }
}

// The sign and the whole days are dropped, the rest is rounded to milliseconds and then cut to
// minutes. Infinity, NaN and values too large to hold a fraction give midnight.
TEST(TimeEditText, TimeOfDayToTheMillisecond)
{
    struct Case {
        double days;
        const char* unit;
        const char* expected;
    };
    const Case cases[] = {
        { 7.5 / 24, "", "07:30" },
        { (24 + 59 / 60.0) / 24, "", "00:59" }, // truncating the fraction would give 00:58
        { (7 + 5 / 60.0) / 24, "", "07:05" },
        { 0.5 + 59.9 / 86400, "", "12:00" }, // seconds are dropped
        { 1 - 1e-12, "", "00:00" }, // rounds to the full day, which is midnight
        { -0.25, "", "06:00" }, // negative date-time values count from midnight too
        { 3.75, "", "18:00" },
        { 7.5 / 24, "Uhr", "07:30Uhr" },
        { std::numeric_limits<double>::infinity(), "", "00:00" },
        { std::nan(""), "", "00:00" },
        { 1e300, "", "00:00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            TimeEditText(c.days, QString::fromLatin1(c.unit)), QString::fromLatin1(c.expected))
            << c.days;
}

TEST(TimeOfDayHours, FractionTimesTwentyFour)
{
    EXPECT_DOUBLE_EQ(TimeOfDayHours(1.25), 6);
    EXPECT_DOUBLE_EQ(TimeOfDayHours(0.5), 12);
    EXPECT_DOUBLE_EQ(TimeOfDayHours(0), 0);
}
