/*
 * Checks the text form of random UUIDs and which strings parse() accepts, using a regular
 * expression for the layout.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Regex.h"
#include "platform/core/UUID.h"

using core::UUID;

namespace {

TEST(UUIDTest, RandomUuidsAreVersion4InUpperCaseAndDistinct) {
    // The fixed 4 is the version digit; [89AB] holds the variant bits 10xx.
    const auto form = core::Regex::make("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}").value();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string text = UUID::random().uuidString();
        EXPECT_TRUE(form.matchesWhole(text)) << text;
        seen.insert(text);
    }
    // The set drops duplicates, so 200 entries means no repeats.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUIDTest, ParsesTheTextFormInEitherCase) {
    const auto uuid = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // The fourth string keeps the right length but has its first dash one place early.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                            "E621E1F-8C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0"}) {
        EXPECT_FALSE(UUID::parse(bad)) << bad;
    }
}

} // namespace
