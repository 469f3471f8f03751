// Value formats of the settings store: float text, and integers, booleans and floats read back
// from stored text. The store is over an INI file that does not exist, so it lives in memory.
#include "core/settings/settingsstore.h"
#include "support/qstringprinter.h"
#include "support/tempdir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

// Checks how numbers turn into text and back. FloatToText is called directly, while the other
// tests put a text under a name in the fixture's store and read it as an integer, a boolean or a
// float. UpdateFile is not called, so reads are answered from the store's pending values. What a
// bad text gives depends on the reader: integers and booleans fall back to the default, floats to
// 0.
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

class SettingsValues : public TempDirTest
{
protected:
    // The base class is constructed before this member, so PathOf can be used here. Googletest
    // makes a new fixture for each test, and with it an empty store.
    SettingsStore store = SettingsStore::CreateIniFile(PathOf("none.ini"));
};

} // namespace

TEST(FloatToText, ShortestTextExactTo15DigitsWithTiesAwayFromZero)
{
    // Exponents appear from 1E15 upwards and between 0.0001 and 0.00001 downwards, written without
    // a plus sign or leading zeros. The tie 12345678901234.25 has 14 digits before the point,
    // leaving one after it; .25 is exact in binary and becomes .3. Minus zero loses its sign.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        { 0, "0" },
        { -0.0, "0" },
        { 1, "1" },
        { 100, "100" },
        { -2.5, "-2.5" },
        { 1234.5, "1234.5" },
        { 0.1, "0.1" },
        { 0.1 + 0.2, "0.3" }, // 0.30000000000000004 at 17 digits
        { 1.0 / 3, "0.333333333333333" },
        { 2.0 / 3, "0.666666666666667" },
        { 123456789012345.6, "123456789012346" },
        { 999999999999999, "999999999999999" },
        { 1e15, "1E15" },
        { 999999999999999.5, "1E15" }, // rounds up into the exponent notation
        // exact ties at the 16th digit round away from zero; "%.15g" would give ...234.2, 1e+15
        { 12345678901234.25, "12345678901234.3" },
        { -12345678901234.25, "-12345678901234.3" },
        { 1000000000000005, "1.00000000000001E15" },
        { 0.0001, "0.0001" },
        { 0.00012345, "0.00012345" },
        { 0.00001, "1E-5" },
        { 1.5e-7, "1.5E-7" },
        { 1e300, "1E300" },
        { 5e-324, "4.94065645841247E-324" },
        { NaN, "NAN" },
        { Inf, "INF" },
        { -Inf, "-INF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToText(c.value), QString(c.expected)) << c.expected;
}

TEST_F(SettingsValues, IntegerTexts)
{
    // Decimal texts must fit a signed int, while hexadecimal ones may use all 32 bits: $FFFFFFFF
    // is -1, and $100000000 needs a 33rd bit and gives the default. Blanks are accepted in front
    // but not behind, and a tab not at all.
    const struct {
        const char* text;
        int expected; // the default is 77
    } cases[] = {
        { "12", 12 },
        { "  -5", -5 },
        { "+7", 7 },
        { "00000000000000000012", 12 },
        { "$1F", 31 },
        { "x1f", 31 },
        { "X10", 16 },
        { "0x10", 16 },
        { "0X10", 16 },
        { "-$10", -16 },
        { "$FFFFFFFF", -1 }, // the 32 bits of a DWORD
        { "$80000000", std::numeric_limits<int>::min() },
        { "2147483647", std::numeric_limits<int>::max() },
        { "-2147483648", std::numeric_limits<int>::min() },
        // not an integer within 32 bits: the default
        { "2147483648", 77 },
        { "-2147483649", 77 },
        { "$100000000", 77 },
        { "99999999999999999999999", 77 },
        { "12 ", 77 },
        { "1.5", 77 },
        { "1e3", 77 },
        { "", 77 },
        { "-", 77 },
        { "$", 77 },
        { "0x", 77 },
        { "$G", 77 },
        { "abc", 77 },
        { "\t5", 77 },
    };
    for (const auto& c : cases) {
        // The same entry is overwritten for each row, so a result of 77 means that a text was
        // there and was refused.
        store.WriteString("S", "k", c.text);
        EXPECT_EQ(store.ReadInteger("S", "k", 77), c.expected) << c.text;
    }
    // A missing name and a missing section give the default alike.
    EXPECT_EQ(store.ReadInteger("S", "absent", 77), 77);
    EXPECT_EQ(store.ReadInteger("absent", "k", 77), 77);
}

TEST_F(SettingsValues, BooleanTexts)
{
    // The text is judged as an integer, so "$0" is false and "-1" true. Where the two columns
    // differ, the text is no integer and the default comes back.
    const struct {
        const char* text;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } cases[] = {
        { "1", true, true },
        { "0", false, false },
        { "2", true, true },
        { "-1", true, true },
        { "$0", false, false },
        { "yes", false, true },
        { "", false, true },
    };
    for (const auto& c : cases) {
        store.WriteString("S", "b", c.text);
        EXPECT_EQ(store.ReadBool("S", "b", false), c.whenDefaultFalse) << c.text;
        EXPECT_EQ(store.ReadBool("S", "b", true), c.whenDefaultTrue) << c.text;
    }
    store.WriteBool("S", "b", true);
    EXPECT_EQ(store.ReadString("S", "b", ""), "1");
    store.WriteBool("S", "b", false);
    EXPECT_EQ(store.ReadString("S", "b", ""), "0");
}

TEST_F(SettingsValues, ReadFloatTexts)
{
    // The default 5 is in no row: a text that is present but no finite number gives 0, not the
    // default. That covers "1,5" with its comma, a blank at the end, and 1e99999, which is too
    // large for a double.
    const struct {
        const char* text;
        double expected; // the default is 5
    } cases[] = {
        { "1.5", 1.5 },
        { "  2.5", 2.5 },
        { "-0.25", -0.25 },
        { "1E3", 1000 },
        { "NAN", 0 },
        { "nan", 0 },
        { "", 0 },
        { "1,5", 0 },
        { "1.0x", 0 },
        { "1.5 ", 0 },
        { "INF", 0 },
        { "1e99999", 0 },
    };
    for (const auto& c : cases) {
        store.WriteString("S", "f", c.text);
        EXPECT_EQ(store.ReadFloat("S", "f", 5), c.expected) << c.text;
    }
}

TEST_F(SettingsValues, ReadFloatOfAnAbsentKeyGoesThroughTheDefaultsText)
{
    EXPECT_EQ(store.ReadFloat("S", "absent", 2.5), 2.5);
    EXPECT_EQ(store.ReadFloat("S", "absent", 1e300), 1e300);
    // The default is turned into text and read again, so 1.0 / 3 comes back as the shorter
    // 0.333333333333333.
    EXPECT_EQ(store.ReadFloat("S", "absent", 1.0 / 3), 0.333333333333333); // 15 digits
    // NaN becomes the text "NAN", which ReadFloat takes as 0; the infinities go the same way.
    EXPECT_EQ(store.ReadFloat("S", "absent", NaN), 0.0);
    EXPECT_EQ(store.ReadFloat("S", "absent", Inf), 0.0);
    EXPECT_EQ(store.ReadFloat("S", "absent", -Inf), 0.0);
}

TEST_F(SettingsValues, WrittenFloatsReadBackTo15Digits)
{
    for (double v : { 0.0, 1.0, -7.25, 0.1, 1.0 / 3, 6.02214076e23, 1.6e-19, 123456.789 }) {
        store.WriteFloat("S", "f", v);
        const double back = store.ReadFloat("S", "f", -1);
        // Rounding to 15 digits changes a value by at most 5e-15 of its size, within this
        // tolerance. For 0.0 the tolerance is 0, so it must come back exactly.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
        // Equal texts mean that saving the value again does not shift it further.
        EXPECT_EQ(FloatToText(back), FloatToText(v)) << v;
    }
}

TEST_F(SettingsValues, NamesCompareWithoutCase)
{
    store.WriteString("Form4", "EDBreite", "10");
    EXPECT_EQ(store.ReadString("FORM4", "edbreite", ""), "10");
    store.WriteInteger("form4", "EDBREITE", 12);
    // 12 and not 10: the write under other case replaced the entry and made no second one.
    EXPECT_EQ(store.ReadInteger("Form4", "EDBreite", 0), 12);
    EXPECT_TRUE(store.SectionExists("fORM4"));
    // Names are compared whole, so neither a shorter nor a longer one finds Form4.
    EXPECT_FALSE(store.SectionExists("Form"));
    EXPECT_EQ(store.ReadString("Form4.Panel", "EDBreite", "none"), "none");
}
