/*
 * Checks the three kinds of edit list: plain, real-valued and with spin buttons. The tests look at
 * where the items sit, what they are called, which signals the list passes on from them, and what
 * survives a change of count. Lists whose layout or events matter are added to the shown window of
 * EditWindowTest; the others are plain local objects.
 */
#include "edittesting.h"
#include "ui/controls/editlist.h"
#include "ui/controls/realedit.h"

#include <QAbstractButton>
#include <QSignalSpy>

namespace
{

class EditListTest : public EditWindowTest
{
};

std::vector<int> Tops(const EditList& list)
{
    std::vector<int> tops;
    for (int i = 0; i < list.Count(); ++i)
        tops.push_back(list.Item(i)->y());
    return tops;
}

} // namespace

TEST_F(EditListTest, StartsWithFiveItemsArrangedDownTheList)
{
    EditList plain;
    RealEditList real;
    RealSpinEditList spin;
    // The element type is spelled out because the three pointers differ in type and none could be
    // deduced.
    for (EditList* list : std::initializer_list<EditList*> { &plain, &real, &spin }) {
        EXPECT_EQ(list->size(), QSize(137, 121));
        ASSERT_EQ(list->Count(), 5);
        EXPECT_EQ(list->ItemHeight(), 24);
        EXPECT_EQ(Tops(*list), (std::vector<int> { 0, 24, 48, 72, 96 }));
        // One pixel narrower than the list, and the last item ends at 96 + 24 = 120 of 121.
        EXPECT_EQ(list->Item(4)->geometry(), QRect(0, 96, 136, 24));
    }
    EXPECT_EQ(plain.Item(0)->text(), QString());
    EXPECT_EQ(real.Item(0)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(spin.Item(0)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(plain.ItemStep(), 24);
    EXPECT_EQ(real.ItemStep(), 0); // a real-valued list leaves its step alone
    EXPECT_EQ(spin.ItemStep(), 24);
}

TEST_F(EditListTest, ResizingRearrangesByEachListsStep)
{
    // Shown, as a hidden widget hears of its new size only when it is shown.
    auto* plain = Add<EditList>();
    auto* spin = Add<RealSpinEditList>();
    plain->setFixedSize(137, 120);
    spin->setFixedSize(137, 120);
    // The last item starts at 120 - 1 - 24 = 95. The plain list spreads 95 over four gaps of 23.75
    // and rounds each position; the spin list repeats the whole step 23 and so ends at 92.
    EXPECT_EQ(Tops(*plain), (std::vector<int> { 0, 24, 48, 71, 95 }));
    EXPECT_EQ(Tops(*spin), (std::vector<int> { 0, 23, 46, 69, 92 }));
    EXPECT_EQ(spin->ItemStep(), 23);
    plain->SetCount(1);
    EXPECT_EQ(Tops(*plain), std::vector<int> { 0 });
    EXPECT_EQ(plain->ItemStep(), 0);
    spin->SetItemHeight(30);
    // Taller items leave less room: (119 - 30) / 4 gives a step of 22.
    EXPECT_EQ(spin->Item(1)->geometry(), QRect(0, 22, 136, 30));
}

TEST_F(EditListTest, ItemsAreNamedAfterTheListAndRenamedWithIt)
{
    RealEditList list;
    list.setObjectName(QStringLiteral("Werte"));
    list.SetCount(3);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.Item(i)->objectName(), QStringLiteral("Werte_%1").arg(i));
    list.setObjectName(QStringLiteral("Zahlen"));
    EXPECT_EQ(list.Item(2)->objectName(), QStringLiteral("Zahlen_2"));
    EXPECT_EQ(list.findChildren<QLineEdit*>().size(), 3); // the old items are gone
}

TEST_F(EditListTest, AnyItemsEventsComeFromTheList)
{
    auto* plain = Add<EditList>();
    auto* spin = Add<RealSpinEditList>();
    for (EditList* list : std::initializer_list<EditList*> { plain, spin }) {
        QSignalSpy changes(list, &EditList::Onchange);
        QSignalSpy exits(list, &EditList::OnExit);
        QLineEdit* item = list->Item(3);
        TypeOver(item, QStringLiteral("7"));
        // How many change signals the typing causes is left open; leaving the edit must give
        // exactly one exit.
        EXPECT_GE(changes.count(), 1);
        Leave(item);
        EXPECT_EQ(exits.count(), 1);
        Leave(item, Qt::PopupFocusReason); // its own context menu
        EXPECT_EQ(exits.count(), 1);
    }
    QSignalSpy spins(spin, &RealSpinEditList::OnSpinClick);
    // Item 1 was not typed into above, so one click takes it from 0.0 to 1.0.
    static_cast<RealSpinEdit*>(spin->Item(1))->UpButton()->click();
    EXPECT_EQ(spins.count(), 1);
    EXPECT_EQ(spin->Item(1)->text(), QStringLiteral("1.0"));
}

TEST_F(EditListTest, KommaReachesEveryItemAndOutlivesACountChange)
{
    RealSpinEditList list;
    list.SetDecimals(2);
    list.RealItem(0)->SetValue(1.25);
    EXPECT_EQ(list.Item(0)->text(), QStringLiteral("1.25"));
    EXPECT_EQ(list.Item(4)->text(), QStringLiteral("0.00"));
    list.SetCount(2);
    EXPECT_EQ(list.Decimals(), 2);
    // Two decimals after the change of count show that the list hands its setting to the items it
    // has now.
    EXPECT_EQ(list.Item(1)->text(), QStringLiteral("0.00"));
}
