#include "platform/displayformat.h"
#include "platform/rounding.h"

#include <gtest/gtest.h>

using Platform::formatNumber;
using Platform::roundTo;

TEST(RoundToTest, RoundsHalfToEvenThroughTheDoubleStep)
{
    const struct { double value; int decimals; double expected; } cases[] = {
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-2.5, 0, -2.0},
        {0.375, 2, 0.37},      // 0.01 as a double is slightly above a hundredth
        {1.005, 2, 1.0},
        {2.675, 2, 2.67},
        {1234.5678, 3, 1234.568},
        {0.125, 2, 0.12},
        {15.0, -1, 20.0},
        {-0.0049, 2, -0.0},
        {1e15 + 0.5, 0, 1e15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.decimals);
        EXPECT_DOUBLE_EQ(roundTo(c.value, c.decimals), c.expected);
    }
}

TEST(FormatNumberTest, FollowsTheDisplayFormats)
{
    const struct { double value; const char *format; const char *expected; } cases[] = {
        {1234567.891, "##,###,###,##0.00", "1,234,567.89"},
        {0, "##,###,###,##0.00", "0.00"},
        {-1500.5, "#,##0.00", "-1,500.50"},
        {12.5, "0.000", "12.500"},
        {12.5, "#.###", "12.5"},
        {0, "#", ""},
        {1234, "#,##0", "1,234"},
        {-5, "#,##0;(#,##0)", "(5)"},
        {2.5, "0", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.expected));
    }
}
