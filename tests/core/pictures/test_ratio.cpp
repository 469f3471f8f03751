/*
 * Checks the signed side ratio, shorter over longer and negative when wider than tall, and the box
 * fitting that takes such a ratio.
 */
#include "core/pictures/fitting.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(OrientedRatio, SignCarriesOrientation)
{
    struct Case {
        double h, w, expected;
    };
    const Case cases[] = {
        { 90, 70, 70.0 / 90 },
        { 70, 90, -70.0 / 90 },
        { 100, 100, 1 },
        { 0, 0, 0 },
        { 0, 50, -0.0 },
    };
    for (const Case& c : cases) {
        double r = OrientedRatio(c.h, c.w);
        EXPECT_DOUBLE_EQ(r, c.expected) << c.h << " x " << c.w;
        // -0.0 compares equal to 0, so only the sign bit shows that 0 x 50 counts as wide.
        EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.h << " x " << c.w;
    }
}

TEST(FitWidthHeight, LargestPictureInBox)
{
    // Here the width binds: 70 wide gives 46.67 high, within 90.
    EXPECT_DOUBLE_EQ(FitWidth(90, 70, -2.0 / 3), 70);
    EXPECT_DOUBLE_EQ(FitHeight(90, 70, -2.0 / 3), 70 * 2.0 / 3);
    EXPECT_DOUBLE_EQ(FitWidth(90, 70, 2.0 / 3), 60);
    EXPECT_DOUBLE_EQ(FitHeight(90, 70, 2.0 / 3), 90);
    EXPECT_DOUBLE_EQ(FitWidth(90, 70, 0), 0);
    EXPECT_DOUBLE_EQ(FitHeight(90, 70, 0), 90);
}
