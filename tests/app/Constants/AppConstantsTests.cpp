/*
 * Checks how the base address is normalized, that the configured value reaches the network
 * service, and when the Steam settings count as configured. The rules are static functions that
 * take their input as arguments, so tables of cases can test them without touching the bundle.
 */
#include <gtest/gtest.h>

#include "Constants/AppConstants.h"
#include "Services/NetworkService.h"
#include "platform/core/Bundle.h"

TEST(AppConstantsTest, BaseURLRule) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<std::string> expected;
    };
    // Surrounding white space is trimmed, one trailing slash is dropped, and "/api/v1" is added
    // unless the text already ends with it. So "/api" alone gets the whole suffix, and of two
    // slashes one remains before it. Blank or absent input gives no value, which leaves the
    // default to the caller.
    const Case cases[] = {
        {"https://api.example.com/api/v1", "https://api.example.com/api/v1"},
        {"https://api.example.com/api/v1/", "https://api.example.com/api/v1"},
        {"https://api.example.com", "https://api.example.com/api/v1"},
        {"https://api.example.com/api", "https://api.example.com/api/api/v1"},
        {"https://api.example.com//", "https://api.example.com//api/v1"},
        {"  https://api.example.com/api/v1 \n", "https://api.example.com/api/v1"},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.value_or("<absent>")));
        EXPECT_EQ(AppConstants::normalizeBaseURL(c.value), c.expected);
    }
}

TEST(AppConstantsTest, ReadsTheBundle) {
    const std::optional<std::string> fromBundle = core::Bundle::main().string("BASE_URL");
    // Repeats the rule on whatever the bundle holds, so the test passes with or without a BASE_URL
    // entry.
    EXPECT_EQ(AppConstants::baseURL(),
              AppConstants::normalizeBaseURL(fromBundle).value_or(AppConstants::defaultBaseURL));
    EXPECT_TRUE(AppConstants::baseURL().ends_with("/api/v1"));
    // The override is static and would otherwise hide the bundle's value if an earlier test had
    // set one.
    NetworkService::setBaseURLOverride(std::nullopt);
    EXPECT_EQ(NetworkService::baseURL(), AppConstants::baseURL());
    EXPECT_EQ(AppConstants::pageSize, 20);
    EXPECT_STREQ(AppConstants::tokenKey, "com.morvexzembra.token");
}

TEST(AppConstantsTest, SteamConfiguredOnlyWithoutPlaceholders) {
    struct Case {
        const char* redirect;
        const char* key;
        bool configured;
    };
    // Both texts must be non-empty, but only the key is checked for placeholders, and with case:
    // "REPLACE_WITH_KEY" is refused while "replace-lower-case" passes.
    const Case cases[] = {
        {"https://example.com/cb", "ABCDEF0123", true},
        {"REPLACE_ME", "ABCDEF0123", true},
        {"https://example.com/cb", "replace-lower-case", true},
        {"", "ABCDEF0123", false},
        {"https://example.com/cb", "", false},
        {"https://example.com/cb", "REPLACE_WITH_KEY", false},
        {"https://example.com/cb", "YOUR_KEY", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppConstants::Steam::isConfigured(c.redirect, c.key), c.configured) << c.redirect << " " << c.key;
}
