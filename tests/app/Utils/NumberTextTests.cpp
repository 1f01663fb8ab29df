/*
 * Checks the number texts shown in the app: plain decimals, whole numbers, prices, star ratings
 * and counts. Each table puts ordinary values beside negative zero, huge values, NaN and the
 * infinities, because the helpers have to return a text for all of them. A value that is not
 * finite, or a count that is absent, reads as a placeholder, so it cannot be taken for a real
 * zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Utils/NumberText.h"

namespace {

TEST(NumberTextTest, NumbersAreWrittenWithoutFailingOnBrokenOrHugeValues) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* twoDecimals;
        const char* whole;
        const char* shortest;
        const char* rounded;
    };
    // The two whole-number columns differ: whole cuts toward zero, so 9.9 gives 9, while rounded
    // goes to the nearest and gives 10. Neither leaves a minus on zero, so -0.4 reads 0. The
    // shortest form keeps a decimal for 10 and turns to an exponent at 1e20, where the others
    // write every digit.
    const Case cases[] = {
        {12.5, "12.50", "12", "12.5", "12"},
        {10, "10.00", "10", "10.0", "10"},
        {9.9, "9.90", "9", "9.9", "10"},
        {-9.9, "-9.90", "-9", "-9.9", "-10"},
        {-0.4, "-0.40", "0", "-0.4", "0"},
        {0, "0.00", "0", "0.0", "0"},
        {1e20, "100000000000000000000.00", "100000000000000000000", "1e+20", "100000000000000000000"},
        {nan, "--", "--", "--", "--"},
        {inf, "--", "--", "--", "--"},
        {-inf, "--", "--", "--", "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(twoDecimals(c.value), c.twoDecimals);
        EXPECT_EQ(wholeNumberText(c.value), c.whole);
        EXPECT_EQ(shortestDecimal(c.value), c.shortest);
        EXPECT_EQ(roundedWholeText(c.value), c.rounded);
    }
    // 1e300 is a 1 followed by 300 more digits, hence 301 characters.
    EXPECT_EQ(wholeNumberText(1e300).size(), 301u) << "written out in full";
    EXPECT_EQ(roundedWholeText(0.5), "0") << "halves to even, as printf rounds";
    EXPECT_EQ(roundedWholeText(2.5), "2");
}

TEST(NumberTextTest, MoneyIsWrittenToTheCentWithBothDecimals) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double yuan;
        const char* price;
    };
    // The sign is settled after rounding to cents: -0.001 becomes zero and loses its minus, while
    // -12.5 keeps it, after the currency sign.
    const Case cases[] = {
        {0, "¥0.00"},         {0.5, "¥0.50"},
        {6.9, "¥6.90"},       {6.99, "¥6.99"},
        {99.99, "¥99.99"},    {30, "¥30.00"},
        {1234.5, "¥1234.50"}, {1e9, "¥1000000000.00"},
        {6.999, "¥7.00"},     {0.001, "¥0.00"},
        {-0.001, "¥0.00"},    {-0.0, "¥0.00"},
        {-12.5, "¥-12.50"},   {1e12, "¥1000000000000.00"},
        {nan, "¥--"},         {inf, "¥--"},
        {-inf, "¥--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yuan);
        EXPECT_EQ(priceText(c.yuan), c.price);
        // centsText takes the same amount in yuan and gives the price without its currency sign,
        // so one column serves both.
        EXPECT_EQ("¥" + centsText(c.yuan), c.price);
    }
}

TEST(NumberTextTest, StarRatingsReadInTheShortestFormWithAPointAlways) {
    EXPECT_EQ(starRatingText(4), "⭐ 4.0");
    EXPECT_EQ(starRatingText(4.5), "⭐ 4.5");
    EXPECT_EQ(starRatingText(4.25), "⭐ 4.25");
    // The sum is slightly above 0.3 as a double, so the text 0.3 would read back as a different
    // number.
    EXPECT_EQ(starRatingText(0.1 + 0.2), "⭐ 0.30000000000000004") << "reads back as the same number";
    EXPECT_EQ(starRatingText(std::nullopt), "暂无评分") << "no rating is not a rating of 0";
}

// A count the server did not give is not known: it reads "--", never 0, while a count of 0 it did
// give reads "0".
TEST(NumberTextTest, ACountNotGivenReadsAsNotKnownAndZeroAsZero) {
    struct Case {
        std::optional<int64_t> count;
        const char* text;
    };
    // A negative count is written as it stands, not taken for an unknown one.
    const Case cases[] = {
        {std::nullopt, "--"}, {0, "0"},   {7, "7"},
        {12800, "12800"},     {-3, "-3"}, {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
    };
    for (const Case& c : cases) {
        // The count is read only when there is one, since reading an empty optional is undefined.
        SCOPED_TRACE(c.count ? std::to_string(*c.count) : "not given");
        EXPECT_EQ(countText(c.count), c.text);
    }
    // This compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(unknownText, "--");
}

} // namespace
