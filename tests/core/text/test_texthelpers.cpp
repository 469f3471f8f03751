/*
 * Checks the basic conversions between numbers and text, the prefix and position searches, and the
 * program folder. StrToFloatOrZero sets the number grammar; IsNumber is tested with similar forms
 * and tells a rejected text from a real zero, and StrToIntRound adds rounding and a range check.
 * Some expected digits come from two roundings in a row and differ from those of a single correct
 * rounding.
 */
#include "core/text/texthelpers.h"
#include "support/qstringprinter.h"

#include <QCoreApplication>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

// The width is a minimum in characters, filled up with blanks at the front.
struct FixedCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

// An expected zero stands for a real zero as well as for rejected text.
struct TextCase {
    const char* text;
    double expected;
};

} // namespace

// The first rounding leaves up to 17 places, the second goes to the wanted decimals with halves
// away from zero. A value just below a half can therefore still go up when the first rounding
// lifts it onto the half. Infinity ignores the decimals but is padded like a number.
TEST(FloatToFixed, RoundsInTwoStagesAndPadsWithoutCutting)
{
    const double inf = std::numeric_limits<double>::infinity();
    const FixedCase cases[] = {
        { 1, 5, 2, " 1.00" },
        { 0.95, 4, 2, "0.95" },
        { 3, 2, 0, " 3" },
        { 1.0 / 3, 6, 2, "  0.33" },
        { 0.125, 0, 2, "0.13" }, // exact half: away from zero
        { 2.675, 0, 2, "2.67" }, // held as 2.67499999...
        { 0.25, 0, 1, "0.3" },
        { 1.25, 0, 1, "1.3" },
        { 2.5, 0, 0, "3" },
        { -2.5, 0, 0, "-3" },
        { 0.05, 0, 1, "0.1" }, // held as 0.05000000000000000277
        { 5.55, 0, 1, "5.5" }, // held as 5.5499999...
        { 0.15, 0, 1, "0.1" }, // held as 0.1499999999999999944
        { 9.96, 0, 1, "10.0" }, // the carry runs into the integer digits
        // held as 0.0449999999999999983: 17 places give 0.04500000000000000, which rounds up
        { 0.045, 0, 2, "0.05" },
        // the first stage alone decides: 0.99999999999999988898 -> 17 places ...989 -> 1.00
        { 0.99999999999999988898, 0, 2, "1.00" },
        { 9.999999999999998, 0, 2, "10.00" },
        { 0.1, 0, 20, "0.10000000000000001000" }, // 17 places, then zeros
        { 123456789012345678901.0, 0, 1, "123456789012345684000.0" }, // 18 significant digits
        { 1e-20, 0, 2, "0.00" },
        { -0.5, 1, 1, "-0.5" }, // the width never cuts
        { -0.04, 0, 1, "-0.0" }, // negative sign kept although the digits are zero
        { -0.0, 0, 1, "-0.0" },
        { 0, 0, 0, "0" },
        { 12.34, 0, -3, "12" }, // negative decimals count as none
        { inf, 5, 2, "  INF" },
        { -inf, 0, 2, "-INF" },
        { std::nan(""), 0, 2, "NAN" },
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FloatToFixed(c.value, c.width, c.decimals), QString::fromLatin1(c.expected))
            << c.value << " width " << c.width << " decimals " << c.decimals;
}

TEST(FloatToFixed, LargestDoubleKeepsAllIntegerDigits)
{
    QString text = FloatToFixed(std::numeric_limits<double>::max(), 0, 1);
    // 309 integer digits, the point and one decimal.
    EXPECT_EQ(text.size(), 309 + 2);
    // The value begins 1.797693134862315708, so the 18th digit is rounded from 0 up to 1.
    EXPECT_TRUE(text.startsWith(QStringLiteral("179769313486231571000"))); // 18 digits, then 0
    EXPECT_TRUE(text.endsWith(QStringLiteral("000.0")));
}

TEST(FloatToFixedZeroPad, BlanksBecomeZeros)
{
    EXPECT_EQ(FloatToFixedZeroPad(7, 2, 0), QStringLiteral("07"));
    EXPECT_EQ(FloatToFixedZeroPad(12, 2, 0), QStringLiteral("12"));
    EXPECT_EQ(FloatToFixedZeroPad(123, 2, 0), QStringLiteral("123"));
    // The point and the decimals count towards the width: the four characters of 1.50 and two
    // zeros make six.
    EXPECT_EQ(FloatToFixedZeroPad(1.5, 6, 2), QStringLiteral("001.50"));
}

// Accepted are leading blanks, a sign, digits with an optional point and an exponent that has at
// least one digit, and the whole text has to be used up. A point without digits counts as zero.
TEST(StrToFloatOrZero, ReadsTheGrammarAndNothingElse)
{
    const TextCase cases[] = {
        { "1.5", 1.5 }, { "  -2e3", -2000 }, { "+.5e1", 5 }, { "1E+2", 100 }, { "2.5e-1", 0.25 },
        { "5.", 5 }, { ".5", 0.5 }, { ".", 0 }, { "-.", 0 },
        { "e5", 0 }, // no digits: the mantissa is zero
        { "007", 7 }, { "1,5", 0 }, // no decimal comma
        { "1.5 ", 0 }, // trailing blank
        { "\t1.5", 0 }, // only the blank counts as a leading blank
        { "", 0 }, { "   ", 0 }, { "-", 0 }, { "+", 0 }, { "--1", 0 }, { "1e", 0 }, { "1e+", 0 },
        { "1.2.3", 0 }, { "0x10", 0 }, { "inf", 0 }, { "nan", 0 },
        { "1e400", 0 }, // too large for a Double: not a number
        { "-1e400", 0 }, { "1e-400", 0 }, // underflows to zero
        { "1e99999999999999999999", 0 }, { "0e99999999999999999999", 0 },
        { "\xef\xbc\x91", 0 }, // a full-width digit one
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(StrToFloatOrZero(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// -0 and 0 compare equal, so the sign bit has to be looked at. Rejected text gives a positive
// zero.
TEST(StrToFloatOrZero, KeepsTheSignOfZero)
{
    EXPECT_TRUE(std::signbit(StrToFloatOrZero(QStringLiteral("-0"))));
    EXPECT_TRUE(std::signbit(StrToFloatOrZero(QStringLiteral("-0.0"))));
    EXPECT_FALSE(std::signbit(StrToFloatOrZero(QStringLiteral("0"))));
    EXPECT_FALSE(std::signbit(StrToFloatOrZero(QStringLiteral("1,5"))));
}

// 1 + 2^-53 + 2^-66 lies just above the midpoint between 1 and the next Double. Read directly it
// rounds up; rounded first to extended precision it lands on the midpoint and goes to the even 1.
TEST(StrToFloatOrZero, RoundsThroughExtendedPrecision)
{
    const QString justAboveMidpoint
        = QStringLiteral("1.000000000000000111035854989671722847788259969092905521392822265625");
    // Control for the literal: strtod has to reach the next double, or the check after it would
    // prove nothing.
    EXPECT_EQ(std::strtod(justAboveMidpoint.toLatin1().constData(), nullptr), 1.0 + 0x1p-52);
    // At 1 the last place of extended precision is 2^-63, so the 2^-66 is rounded away and an
    // exact tie remains.
    EXPECT_EQ(StrToFloatOrZero(justAboveMidpoint), 1.0);
}

TEST(StrToFloatOrZero, LongTextsAreReadWhole)
{
    EXPECT_EQ(StrToFloatOrZero(QString(10000, u'1')), 0.0); // 1e9999: too large
    EXPECT_EQ(StrToFloatOrZero(QStringLiteral("0.") + QString(9998, u'0')), 0.0);
    EXPECT_DOUBLE_EQ(
        StrToFloatOrZero(QStringLiteral("2.") + QString(9998, u'5')), 2.5555555555555556);
    EXPECT_EQ(StrToFloatOrZero(QString(9999, u' ') + u'x'), 0.0);
}

// Only an exact half goes to the even neighbour. Text that is no number counts as zero, also when
// it is too large for a double, so 1e400 gives 0 while 1e300 is a range error in the next test.
TEST(StrToIntRound, HalvesGoToEven)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        { "2.5", 2 }, { "-2.5", -2 }, { "3.5", 4 }, { "0.5", 0 }, { "1.5", 2 }, { "-1.5", -2 },
        { "2.4999", 2 }, { "2.5001", 3 }, { "-0.4", 0 }, { "7", 7 }, { "abc", 0 }, { "1e400", 0 },
        { "2147483647", 2147483647 }, { "2147483647.4", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { "-2147483648.5", -2147483647 - 1 }, // the even neighbour is still in range
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntRound(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// The range is checked after rounding: 2147483647.4 still fits, but 2147483647.5 goes to the even
// 2147483648 and fails.
TEST(StrToIntRound, OutsideThirtyTwoBitsIsARangeError)
{
    for (const char* text :
        { "3000000000", "2147483647.5", "2147483648", "-2147483649", "1e300" }) {
        try {
            StrToIntRound(QString::fromLatin1(text));
            ADD_FAILURE() << text << " gave no range error";
        } catch (const RangeError& error) {
            EXPECT_STREQ(error.what(), "Fehler bei Bereichsprüfung") << text;
        }
    }
}

// Underflow to zero still counts as a number, overflow does not.
TEST(IsNumber, WholeTextMustParse)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        { "1.5", true },
        { " -1.5", true },
        { ".", true },
        { "5.", true },
        { "1e5", true },
        { "e5", true },
        { "1e-400", true },
        { "", false },
        { " ", false },
        { "-", false },
        { "1,5", false },
        { "1.5 ", false },
        { "1e", false },
        { "1e400", false },
        { "x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNumber(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(BeginsWithText, IgnoresTheCaseOfAToZOnly)
{
    struct Case {
        const char* prefix;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        { "end", "END-1", true }, { "ENDE", "END", false }, { "", "anything", true },
        { "", "", true }, { "abc", "ABD", false }, { "Abc", "aBC", true }, { "a", "", false },
        { "\xc3\xa4", "\xc3\x84", false }, // ä and Ä: only A to Z fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            BeginsWithText(QString::fromUtf8(c.prefix), QString::fromUtf8(c.text)), c.expected)
            << c.prefix << " / " << c.text;
}

// The result counts from the beginning of the text and not from the start position, so looking for
// "b" in "abcb" from 3 gives 4. Zero means not found, also for an empty search text; a start of 0
// acts like 1.
TEST(PosFrom, FindsFromAOneBasedStart)
{
    struct Case {
        const char* sub;
        const char* text;
        int start;
        int expected;
    };
    const Case cases[] = {
        { "b", "abcb", 1, 2 },
        { "b", "abcb", 2, 2 },
        { "b", "abcb", 3, 4 },
        { "b", "abcb", 4, 4 },
        { "b", "abcb", 5, 0 },
        { "cb", "abcb", 4, 0 },
        { "B", "abcb", 1, 0 },
        { "", "abc", 1, 0 },
        { "a", "", 1, 0 },
        { "abcd", "abc", 1, 0 },
        { "a", "abc", 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            PosFrom(QString::fromLatin1(c.sub), QString::fromLatin1(c.text), c.start), c.expected)
            << c.sub << " in " << c.text << " from " << c.start;
}

TEST(IntMax, TakesTheLarger)
{
    EXPECT_EQ(IntMax(0, -5), 0);
    EXPECT_EQ(IntMax(3, 7), 7);
    EXPECT_EQ(IntMax(-2, -2), -2);
}

TEST(ProgramDir, IsTheProgramFolderWithSlash)
{
    // applicationDirPath needs an existing QCoreApplication, so the test program has to create one
    // before this runs.
    EXPECT_EQ(ProgramDir(), QCoreApplication::applicationDirPath() + u'/');
}
