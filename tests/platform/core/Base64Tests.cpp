/*
 * Checks Base64 both ways against known pairs, then that malformed text is refused instead of
 * being partly decoded.
 */
#include <gtest/gtest.h>

#include "platform/core/Base64.h"

using core::Base64;

namespace {

TEST(Base64Test, RoundTripsWithStandardPadding) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The row starting with a zero byte gives its length, as a plain C string would end there. Its
    // text "AP/+" covers both symbols of the alphabet.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {"{\"id\":1,\"nickname\":\"玩家\"}", "eyJpZCI6MSwibmlja25hbWUiOiLnjqnlrrYifQ=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64Test, DecodingIsStrict) {
    for (const char* bad : {"Zg", "Zg=", "Zm9v\n", "Zm 9v", "Z===", "Zg==Zg==", "Zm9-", "=Zm9", "Zm=v"}) {
        EXPECT_FALSE(Base64::decode(bad)) << bad;
    }
}

} // namespace
