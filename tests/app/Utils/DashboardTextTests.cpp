/*
 * Checks the dashboard's texts for counts, percentages, growth rates and durations, mainly where a
 * unit changes, where rounding reaches the next step and where the input is not a finite number.
 * Each table row is one input with its exact text, and the helpers are called with nothing set up
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Utils/DashboardText.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(DashboardTextTest, CountsSwitchTo10ThousandsOnlyFrom10000Up) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // From 10000 up the count is divided by 10000 and rounded to one decimal: 15500 is 1.55 and
    // reads 1.6万. 99999 rounds up to 10.0万, and no larger unit takes over at 100000000. Negative
    // counts stay plain whatever their size.
    const Case cases[] = {
        {0, "0"},
        {9999, "9999"},
        {10000, "1.0万"},
        {12345, "1.2万"},
        {15500, "1.6万"},
        {99999, "10.0万"},
        {123456, "12.3万"},
        {123456789, "12345.7万"},
        {100000000, "10000.0万"},
        {1000000000000, "100000000.0万"},
        {-20000, "-20000"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), "922337203685477.6万"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dashboardCount(c.value), c.text);
    }
}

TEST(DashboardTextTest, PercentagesNeverFailOnBrokenValues) {
    struct Case {
        double value;
        const char* percent;
        const char* growth;
    };
    // A value that rounds to zero from below loses its minus, and gets no plus in the growth text
    // either: -0.04 reads 0.0%, while 0.04 reads +0.0%.
    const Case cases[] = {
        {0, "0.0%", "+0.0%"},       {12.5, "12.5%", "+12.5%"}, {1234.567, "1234.6%", "+1234.6%"},
        {-3, "-3.0%", "-3.0%"},     {0.12, "0.1%", "+0.1%"},   {0.04, "0.0%", "+0.0%"},
        {-0.04, "0.0%", "0.0%"},    {-0.0, "0.0%", "0.0%"},    {-2.26, "-2.3%", "-2.3%"},
        {100, "100.0%", "+100.0%"}, {nan, "--%", "--%"},       {inf, "--%", "--%"},
        {-inf, "--%", "--%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(percentText(c.value), c.percent);
        EXPECT_EQ(growthRateText(c.value), c.growth);
    }
}

TEST(DashboardTextTest, DurationsInSecondsThenMinutesEvenPastA64BitCount) {
    struct Case {
        double seconds;
        const char* text;
    };
    // The unit is chosen before rounding, so 59.6 stays in seconds and reads 60秒. From 60 up the
    // seconds are cut instead: 125.9 is 2 minutes and 5.9 seconds, written as 5.
    const Case cases[] = {
        {45.4, "45秒"},
        {59, "59秒"},
        {59.6, "60秒"},
        {-5, "-5秒"},
        {60, "1分0秒"},
        {125.9, "2分5秒"},
        {3725, "62分5秒"},
        {20 * 3600, "1200分0秒"},
        {9223372036854774784.0, "153722867280912913分4秒"},
        {inf, "--"},
        {nan, "--"},
        {-inf, "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(durationText(c.seconds), c.text);
    }
    const std::string past64Bits = durationText(9223372036854775808.0);
    // This is 2^63, one past the largest int64_t. Its count of minutes is too large for a double
    // to hold every digit, so only the leading digits and the 8 seconds left over are compared.
    EXPECT_TRUE(past64Bits.starts_with("1537228672809129") && past64Bits.ends_with("分8秒")) << past64Bits;
    EXPECT_TRUE(durationText(1e300).ends_with("秒")) << "written out, not failing";
}

} // namespace
