/*
 * Checks, from a table of cases, where ArrangeEditList puts the items of a list and which step it
 * reports, for exact and whole steps.
 */
#include "core/controls/editlistarrangement.h"

#include <gtest/gtest.h>

TEST(EditListArrangement, TopsAndStepFromTheListHeight)
{
    struct Case {
        const char* name;
        EditListStep kind;
        int height, itemHeight, count;
        std::vector<int> tops;
        int step;
    };
    // The step is (height - itemHeight - 1) / (count - 1). Whole steps drop the fraction before
    // multiplying: 95 / 4 gives 23, so the last top is 92, not 95. Exact steps round each top
    // separately: (10 - 24 - 1) / 2 = -7.5 gives the tops 0, -8 and -15. With one item the divisor
    // would be zero, so the expected step is 0.
    const Case cases[] = {
        { "121 high, exact step", EditListStep::Real, 121, 24, 5, { 0, 24, 48, 72, 96 }, 24 },
        { "121 high, whole step", EditListStep::Whole, 121, 24, 5, { 0, 24, 48, 72, 96 }, 24 },
        // (120 - 24 - 1) / 4 = 23.75: rounded tops, the last at the bottom.
        { "120 high, exact step", EditListStep::Real, 120, 24, 5, { 0, 24, 48, 71, 95 }, 24 },
        { "120 high, whole step", EditListStep::Whole, 120, 24, 5, { 0, 23, 46, 69, 92 }, 23 },
        // 22.5 rounds to the even 22, 67.5 to 68.
        { "halves to even", EditListStep::Real, 114, 23, 5, { 0, 22, 45, 68, 90 }, 22 },
        { "one item", EditListStep::Real, 121, 24, 1, { 0 }, 0 },
        { "one spin item", EditListStep::Whole, 121, 24, 1, { 0 }, 0 },
        { "no items", EditListStep::Real, 121, 24, 0, {}, 0 },
        { "two items", EditListStep::Whole, 49, 24, 2, { 0, 24 }, 24 },
        // Items higher than the list overlap upwards rather than failing.
        { "too low", EditListStep::Whole, 30, 24, 3, { 0, 2, 4 }, 2 },
        { "lower than an item", EditListStep::Real, 10, 24, 3, { 0, -8, -15 }, -8 },
    };
    for (const Case& c : cases) {
        const EditListArrangement a = ArrangeEditList(c.kind, c.height, c.itemHeight, c.count);
        EXPECT_EQ(a.tops, c.tops) << c.name;
        EXPECT_EQ(a.itemStep, c.step) << c.name;
    }
}
