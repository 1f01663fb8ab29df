#include <gtest/gtest.h>

#include <string>

#include "Views/Profile/ProfileSearchResultsViewController.h"

namespace {

// A hit's badge tells its kind in words, never the raw value the list keeps.
TEST(ProfileSearchResultKindTest, EachKindReadsInChinese) {
    const struct {
        const char* type;
        const char* shown;
    } cases[] = {{"game", "游戏"}, {"post", "帖子"},  {"user", "用户"}, {"GAME", "游戏"},
                 {"Post", "帖子"}, {"topic", "其他"}, {"", "其他"}};
    for (const auto& c : cases) EXPECT_EQ(ProfileSearchResults::kindText(c.type), c.shown) << c.type;
}

} // namespace
