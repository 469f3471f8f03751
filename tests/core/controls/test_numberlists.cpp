/*
 * Exercises the growing, reading, writing and clearing of IntList and DoubleList. The tests tell
 * the count of entries in use from the capacity of the storage: reads are bounded by the count,
 * while growth keeps the capacity above it.
 */
#include "core/controls/numberlists.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Turns the exception into its text so that a table of cases can compare it. Only ListIndexError
// is caught; another exception would fail the test.
template <class List> std::string GetitemError(const List& list, int index)
{
    try {
        list.Getitem(index);
    } catch (const ListIndexError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(NumberLists, AddGrowsInStepsOfAHundredKeepingASpareEntry)
{
    IntList ints;
    DoubleList doubles;
    EXPECT_EQ(ints.Count(), 0);
    EXPECT_EQ(ints.Capacity(), 100);
    // 99 entries still fit in 100 because one stays spare; the next Add fills that one and so
    // brings the capacity to 200.
    for (int i = 0; i < 99; ++i) {
        ASSERT_EQ(ints.Add(i), i);
        ASSERT_EQ(doubles.Add(i + 0.5), i);
    }
    EXPECT_EQ(ints.Capacity(), 100);
    EXPECT_EQ(ints.Add(7), 99); // the 100th entry needs the spare one
    EXPECT_EQ(doubles.Add(7.5), 99);
    EXPECT_EQ(ints.Capacity(), 200);
    EXPECT_EQ(doubles.Capacity(), 200);
    EXPECT_EQ(ints.Getitem(42), 42);
    EXPECT_EQ(doubles.Getitem(99), 7.5);
}

TEST(NumberLists, GetitemOutsideTheEntriesInUseThrowsNamingTheIndex)
{
    IntList ints;
    DoubleList doubles;
    for (int i = 0; i < 3; ++i) {
        ints.Add(i);
        doubles.Add(i);
    }
    struct Case {
        int index;
        std::string message;
    };
    const Case cases[] = {
        { 3, "Obj not set in ObjList.Getitem, index 3" },
        { -1, "Obj not set in ObjList.Getitem, index -1" },
        { 99, "Obj not set in ObjList.Getitem, index 99" }, // in the storage, not in use
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetitemError(ints, c.index), c.message);
        EXPECT_EQ(GetitemError(doubles, c.index), c.message);
    }
    EXPECT_EQ(ints.Count(), 3);
    EXPECT_EQ(GetitemError(ints, 2), "no error");
}

TEST(NumberLists, SetitemGrowsAndFillsWithZeros)
{
    IntList list;
    // Writing past the end grows the storage to 250 + 100 = 350 and puts 251 entries in use,
    // indices 0 to 250.
    list.Setitem(250, 7);
    EXPECT_EQ(list.Capacity(), 350);
    EXPECT_EQ(list.Count(), 251);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(list.Getitem(i), 0) << i;
    EXPECT_EQ(list.Getitem(250), 7);
    list.Setitem(3, -5); // inside: the count stays
    EXPECT_EQ(list.Count(), 251);
    EXPECT_EQ(list.Getitem(3), -5);
}

TEST(NumberLists, SetitemOfTheLastStorageEntryKeepsASpareOne)
{
    IntList list;
    // Index 99 is the last one of the first 100, so the storage must grow although the entry
    // itself would fit.
    list.Setitem(99, 1);
    EXPECT_EQ(list.Count(), 100);
    EXPECT_GT(list.Capacity(), list.Count());
    EXPECT_EQ(list.Add(2), 100); // lands in storage that exists
    EXPECT_EQ(list.Getitem(100), 2);
}

TEST(NumberLists, SetitemWithANegativeIndexThrowsAndChangesNothing)
{
    IntList list;
    list.Add(4);
    EXPECT_THROW(list.Setitem(-1, 9), ListIndexError);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Capacity(), 100);
    EXPECT_EQ(list.Getitem(0), 4);
}

TEST(NumberLists, ClearShrinksAnIntListButNotADoubleList)
{
    IntList ints;
    DoubleList doubles;
    ints.Setitem(250, 1);
    // Grow(250) gives the same 350 as Setitem(250, 1), so both lists enter Clear with equal
    // capacity. The 1.5 gives Clear a value other than zero to wipe; IncCount passes no value, so
    // the reads at the end show what Clear left.
    doubles.Grow(250);
    doubles.Add(1.5);
    ASSERT_EQ(ints.Capacity(), 350);
    ASSERT_EQ(doubles.Capacity(), 350);
    ints.Clear();
    doubles.Clear();
    EXPECT_EQ(ints.Capacity(), 100);
    EXPECT_EQ(doubles.Capacity(), 350);
    EXPECT_EQ(ints.Count(), 0);
    EXPECT_EQ(doubles.Count(), 0);
    // Cleared entries read as 0 once they are in use again.
    doubles.IncCount();
    ints.IncCount();
    EXPECT_EQ(doubles.Getitem(0), 0.0);
    EXPECT_EQ(ints.Getitem(0), 0);
}
