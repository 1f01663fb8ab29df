#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Utils/NumberText.h"

namespace {

TEST(NumberTextTest, NumbersAreWrittenWithoutFailingOnBrokenOrHugeValues)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* twoDecimals;
        const char* whole;
        const char* shortest;
    };
    const Case cases[] = {
        {12.5, "12.50", "12", "12.5"},
        {10, "10.00", "10", "10.0"},
        {9.9, "9.90", "9", "9.9"},
        {-9.9, "-9.90", "-9", "-9.9"},
        {-0.4, "-0.40", "0", "-0.4"},
        {0, "0.00", "0", "0.0"},
        {1e20, "100000000000000000000.00", "100000000000000000000", "1e+20"},
        {nan, "--", "--", "--"},
        {inf, "--", "--", "--"},
        {-inf, "--", "--", "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(twoDecimals(c.value), c.twoDecimals);
        EXPECT_EQ(wholeNumberText(c.value), c.whole);
        EXPECT_EQ(shortestDecimal(c.value), c.shortest);
    }
    EXPECT_EQ(wholeNumberText(1e300).size(), 301u) << "written out in full";
}

} // namespace
