/*
 * Checks 64-bit subtraction and multiplication that stop at the ends of the range instead of
 * overflowing, with one table of operand pairs serving both operations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Utils/Saturating.h"

namespace {

constexpr int64_t maximum = std::numeric_limits<int64_t>::max();
constexpr int64_t minimum = std::numeric_limits<int64_t>::min();

TEST(SaturatingTest, ResultsBeyondTheRangeReadAsItsNearestEnd) {
    struct Case {
        int64_t a;
        int64_t b;
        int64_t difference;
        int64_t product;
    };
    // Minimum times -1 is 2^63, one more than maximum, so it saturates, while maximum times -1 is
    // minimum + 1 and still fits. Zero minus minimum overflows in the same way.
    const Case cases[] = {
        {0, 0, 0, 0},
        {7, 3, 4, 21},
        {-7, 3, -10, -21},
        {maximum, 0, maximum, 0},
        {maximum, -1, maximum, minimum + 1},
        {maximum, 500, maximum - 500, maximum},
        {minimum, 1, minimum, minimum},
        {minimum, -1, minimum + 1, maximum},
        {0, minimum, maximum, 0},
        {-1, maximum, minimum, minimum + 1},
        {minimum, minimum, 0, maximum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(saturatingSub(c.a, c.b), c.difference);
        EXPECT_EQ(saturatingMul(c.a, c.b), c.product);
    }
}

} // namespace
