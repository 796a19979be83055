#include "platform/displayformat.h"
#include "platform/rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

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

// Every number of places rounds through the step 10^-places held as a double, those the
// amounts use and those beyond them alike.
TEST(RoundToTest, EveryNumberOfPlacesTakesItsOwnStep)
{
    const double values[] = {1234.56785, -0.0049999, 98765432.123456789, 0.375, 1e-12 / 3};
    for (int places = -17; places <= 17; ++places)
        for (double value : values) {
            SCOPED_TRACE(testing::Message() << value << " at " << places);
            const double step = std::pow(10.0, -places);
            const long double whole = std::nearbyintl(static_cast<long double>(value) / step);
            EXPECT_EQ(roundTo(value, places), static_cast<double>(whole * step));
        }
}

// Ties go to the even neighbour whatever rounding mode the caller left, and that mode is
// left as it was.
TEST(RoundToTest, RoundsToNearestUnderAnyModeAndKeepsIt)
{
    const int before = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        SCOPED_TRACE(mode);
        std::fesetround(mode);
        EXPECT_DOUBLE_EQ(roundTo(2.5, 0), 2.0);
        EXPECT_DOUBLE_EQ(roundTo(-3.5, 0), -4.0);
        EXPECT_DOUBLE_EQ(roundTo(0.125, 2), 0.12);
        EXPECT_EQ(std::fegetround(), mode);
    }
    std::fesetround(before);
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
