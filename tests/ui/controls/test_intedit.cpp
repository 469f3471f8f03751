/*
 * Types texts into the integer, hexadecimal and binary edits, leaves them and checks the normal
 * form they rewrite to. ExpectLeavingShows runs tables of typed and shown texts on one edit; the
 * other tests go through SetValue, the unit or Update. The value is read from the text, so a text
 * that cannot be read counts as 0.
 */
#include "edittesting.h"
#include "ui/controls/intedit.h"

#include <QSignalSpy>

namespace
{

class IntEditTest : public EditWindowTest
{
};

struct LeaveCase {
    const char* typed;
    const char* shown;
};

template <class Edit> void ExpectLeavingShows(Edit* edit, std::initializer_list<LeaveCase> cases)
{
    QSignalSpy exits(edit, &NormalisingEdit::OnExit);
    for (const LeaveCase& c : cases) {
        TypeOver(edit, QString::fromLatin1(c.typed));
        // Cleared after typing, so that the count of 1 belongs to the leave alone.
        exits.clear();
        Leave(edit);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(exits.count(), 1) << c.typed;
    }
}

} // namespace

TEST_F(IntEditTest, IntEditReadsDecimalAndHexadecimal)
{
    auto* edit = Add<IntEdit>();
    ExpectLeavingShows(edit,
        { { "$1F", "31" }, { "0x1F", "31" }, { "2147483647", "2147483647" }, { "2147483648", "0" },
            { "$FFFFFFFF", "-1" }, { "1.5", "0" }, { "", "0" }, { "-", "0" }, { " 42", "42" },
            { "42 ", "0" } });
}

TEST_F(IntEditTest, IntEditShowsSixtyFourBitsButReadsThirtyTwo)
{
    auto* edit = Add<IntEdit>();
    // 2147483648 is one more than a 32-bit int holds: the text shows it in full, yet reading it
    // back gives 0, as for the typed text above.
    edit->SetValue(2147483648LL);
    EXPECT_EQ(edit->text(), QStringLiteral("2147483648"));
    EXPECT_EQ(edit->Value(), 0);
    edit->SetValue(-7);
    EXPECT_EQ(edit->Value(), -7);
    edit->setProperty("Value", QVariant::fromValue<qint64>(300));
    EXPECT_EQ(edit->text(), QStringLiteral("300"));
}

TEST_F(IntEditTest, IntEditEinheit)
{
    auto* edit = Add<IntEdit>();
    edit->SetUnit(QStringLiteral("dpi"));
    // $12C is 256 + 32 + 12 = 300. With a unit set, blanks around the number are dropped, and a
    // text typed without the unit gets it added.
    ExpectLeavingShows(
        edit, { { "300 dpi", "300dpi" }, { " 300dpi ", "300dpi" }, { "$12C", "300dpi" } });
    edit->SetUnit(QStringLiteral(" dots"));
    EXPECT_EQ(edit->text(), QStringLiteral("300 dots"));
    EXPECT_EQ(edit->Value(), 300);
}

TEST_F(IntEditTest, HexEditReadsTheTrailingDigits)
{
    auto* edit = Add<HexEdit>();
    // Reading goes back from the end while hex digits last, eight at most: "0x1F" stops at the x,
    // "12 " ends in a blank and so has none, and "123456789" loses its first digit.
    ExpectLeavingShows(edit,
        { { "0x1F", "1F" }, { "12 ", "0" }, { "ff", "FF" }, { "123456789", "23456789" },
            { "", "0" } });
    edit->SetValue(255);
    EXPECT_EQ(edit->text(), QStringLiteral("FF"));
    EXPECT_EQ(edit->Value(), 255u);
}

TEST_F(IntEditTest, BinEditReadsTheTrailingDigits)
{
    auto* edit = Add<BinEdit>();
    ExpectLeavingShows(edit, { { "b101", "101" }, { "0011", "11" }, { "2", "0" }, { "", "0" } });
    edit->SetValue(0);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    edit->SetValue(0x80000001u);
    EXPECT_EQ(edit->Value(), 0x80000001u);
}

TEST_F(IntEditTest, UpdateNormalisesEveryKind)
{
    auto* ints = Add<IntEdit>();
    auto* hex = Add<HexEdit>();
    auto* bin = Add<BinEdit>();
    // The same text differs by kind: IntEdit takes $ as the hex prefix and gets 16, while the
    // other two read just the digits after it.
    ints->setText(QStringLiteral("$10"));
    hex->setText(QStringLiteral("$10"));
    bin->setText(QStringLiteral("$10"));
    QSignalSpy exits(ints, &IntEdit::OnExit);
    ints->Update();
    hex->Update();
    bin->Update();
    EXPECT_EQ(ints->text(), QStringLiteral("16"));
    EXPECT_EQ(hex->text(), QStringLiteral("10"));
    EXPECT_EQ(bin->text(), QStringLiteral("10"));
    EXPECT_EQ(exits.count(), 1);
}
