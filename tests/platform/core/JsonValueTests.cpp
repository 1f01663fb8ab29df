/*
 * Checks how JsonValue reads parsed JSON: which kind a value has, which typed reads succeed and
 * what happens on a wrong path. Reads do not convert between text and numbers; what does not fit
 * gives an empty optional. Looking up a missing member or item gives a missing value that can be
 * looked into again, so a chain of lookups needs one check at its end. The last test covers the
 * limits where a double no longer fits a 64-bit integer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/JsonValue.h"

using core::JsonValue;
using nlohmann::json;

namespace {

TEST(JsonValueTest, KindsAndExactReads) {
    const json doc = json::parse(R"({
        "id": 88, "big": 18446744073709551615, "neg": -5, "whole": 88.0, "half": 88.5,
        "flag": true, "text": "88", "nothing": null, "list": [1], "huge": 1e300
    })");
    const JsonValue root(doc);
    struct Case {
        const char* key;
        JsonValue::Kind kind;
        // Filled for values stored as integers within the signed 64-bit range; a float such as
        // 88.0 does not count.
        std::optional<int64_t> int64;
        // Also accepts a float without a fraction, if it is in range: 88.0 gives 88, while 88.5
        // and 1e300 give nothing.
        std::optional<int64_t> whole;
        std::optional<double> number;
        std::optional<bool> boolean;
    };
    using K = JsonValue::Kind;
    // The value of big is 2^64 - 1, more than a signed 64-bit integer can hold, so both integer
    // reads are empty while number() still gives the nearest double. It can be read in full
    // through uint64() below.
    const Case cases[] = {
        {"id", K::unsignedInteger, 88, 88, 88.0, std::nullopt},
        {"big", K::unsignedInteger, std::nullopt, std::nullopt, 18446744073709551615.0, std::nullopt},
        {"neg", K::signedInteger, -5, -5, -5.0, std::nullopt},
        {"whole", K::floating, std::nullopt, 88, 88.0, std::nullopt},
        {"half", K::floating, std::nullopt, std::nullopt, 88.5, std::nullopt},
        {"flag", K::boolean, std::nullopt, std::nullopt, std::nullopt, true},
        {"text", K::string, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"nothing", K::null, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"list", K::array, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"huge", K::floating, std::nullopt, std::nullopt, 1e300, std::nullopt},
        {"absent", K::missing, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const JsonValue v = root[c.key];
        EXPECT_EQ(v.kind(), c.kind) << c.key;
        EXPECT_EQ(v.int64(), c.int64) << c.key;
        EXPECT_EQ(v.wholeNumber(), c.whole) << c.key;
        EXPECT_EQ(v.number(), c.number) << c.key;
        EXPECT_EQ(v.boolean(), c.boolean) << c.key;
    }
    EXPECT_EQ(root["text"].string(), "88");
    EXPECT_FALSE(root["id"].string());
    EXPECT_EQ(root["big"].uint64(), 18446744073709551615ull);
    EXPECT_FALSE(root["neg"].uint64());
    // A null and a member that is not there both count as absent, but just the second is missing.
    EXPECT_TRUE(root["nothing"].isAbsent());
    EXPECT_TRUE(root["absent"].isAbsent());
    EXPECT_FALSE(root["nothing"].isMissing());
    EXPECT_TRUE(root["whole"].isWholeFloat());
    EXPECT_FALSE(root["id"].isWholeFloat());
}

TEST(JsonValueTest, NavigationThroughMissingValuesStaysMissing) {
    const json doc = json::parse(R"({"user": {"tags": ["a", "b"]}, "n": 1})");
    const JsonValue root(doc);
    EXPECT_EQ(root["user"]["tags"].at(1).string(), "b");
    // The list has two items, so index 2 is the first one past its end.
    EXPECT_TRUE(root["user"]["tags"].at(2).isMissing());
    EXPECT_TRUE(root["n"]["x"].isMissing()) << "a member of a number";
    EXPECT_TRUE(root["n"].at(0).isMissing()) << "an item of a number";
    EXPECT_TRUE(JsonValue()["a"]["b"].isMissing());
}

TEST(JsonValueTest, Int64RangeEdgesConvertSafely) {
    struct Case {
        double value;
        bool fits;
    };
    // The range is not symmetric: -2^63 fits but 2^63 does not. Near the top doubles are 1024
    // apart, so 9223372036854774784, which is 2^63 - 1024, is the largest that fits. Converting a
    // double outside the range to an integer is undefined in C++, hence the check before the cast.
    const Case cases[] = {{9223372036854775807.0, false}, // rounds to 2^63
                          {-9223372036854775808.0, true},
                          {9223372036854774784.0, true},
                          {1e19, false},
                          {-1e19, false},
                          {std::numeric_limits<double>::infinity(), false},
                          {std::nan(""), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(core::fitsInt64(c.value), c.fits) << c.value;
        const json v = c.value;
        if (!c.fits) {
            EXPECT_FALSE(JsonValue(v).wholeNumber()) << c.value;
        }
    }
    // The lowest value is a power of two and so exact as a double; it must survive the conversion
    // unchanged.
    const json minimum = -9223372036854775808.0;
    EXPECT_EQ(JsonValue(minimum).wholeNumber(), std::numeric_limits<int64_t>::min());
}

} // namespace
