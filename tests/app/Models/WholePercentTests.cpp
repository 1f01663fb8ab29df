#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "Models/WholePercent.h"

namespace {

// The percentage's whole part as the fraction's decimal digits say it: cut toward zero, never a
// whole number short because the product in double precision fell just below it.
TEST(WholePercentTest, TheWholePartOfThePercentageTheFractionSays) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double fraction;
        std::optional<int64_t> percent;
        const char* text;
    };
    const Case cases[] = {
        {1, 100, "100"},
        {0.876, 87, "87"},
        {0.999, 99, "99"},
        // 28.999…, 56.999…, 57.000…1 and 13.999… in double precision.
        {0.29, 29, "29"},
        {0.57, 57, "57"},
        {0.58, 58, "58"},
        {0.14, 14, "14"},
        {0.289, 28, "28"},
        {0.2899999, 28, "28"},
        {0, 0, "0"},
        {-0.001, 0, "0"},
        {-0.5, -50, "-50"},
        {-0.29, -29, "-29"},
        {1e16, 1'000'000'000'000'000'000, "1000000000000000000"},
        {9.3e16, std::nullopt, "--"},
        {1e300, std::nullopt, "--"},
        {nan, std::nullopt, "--"},
        {infinity, std::nullopt, "--"},
        {-infinity, std::nullopt, "--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WholePercent::of(c.fraction), c.percent) << c.fraction;
        EXPECT_EQ(WholePercent::text(c.fraction), c.text) << c.fraction;
    }
}

} // namespace
