/*
 * Runs patterns against Chinese, emoji and ASCII text to pin down three things: whole-string
 * matching, searching with captured groups, and options. A pattern is compiled first, and the
 * result holds either a regex or an error text, so the tests check it before matching. Matching
 * works on characters, while the offsets it reports count bytes.
 */
#include <gtest/gtest.h>

#include "platform/core/Regex.h"

using core::Regex;

namespace {

TEST(RegexTest, WholeStringMatching) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // The ".{3}" row shows the unit of matching: its text is 8 bytes long (4 + 3 + 1) but three
    // characters, so it matches.
    const Case cases[] = {
        {"[A-Za-z0-9+_.-]+@[A-Za-z0-9.-]+", "player@quenvaro", true},
        {"[A-Za-z0-9+_.-]+@[A-Za-z0-9.-]+", "player@quenvaro.example", true},
        {"[A-Za-z0-9+_.-]+@[A-Za-z0-9.-]+", "x player@quenvaro", false}, // only part matches
        {"[A-Za-z0-9+_.-]+@[A-Za-z0-9.-]+", "", false},
        {"^(?=.*[a-z])(?=.*[A-Z])(?=.*\\d).+$", "Passw0rd", true},
        {"^(?=.*[a-z])(?=.*[A-Z])(?=.*\\d).+$", "password1", false},
        {"\\p{Han}{2,4}", "张三丰", true}, // Unicode classes see characters, not bytes
        {"\\p{Han}{2,4}", "张", false},
        {".{3}", "😀你a", true},
        {"1[3-9]\\d{9}", "13800138000", true},
    };
    for (const Case& c : cases) {
        const auto regex = Regex::make(c.pattern);
        ASSERT_TRUE(regex) << c.pattern;
        EXPECT_EQ(regex->matchesWhole(c.text), c.matches) << c.pattern << " ~ " << c.text;
    }
}

TEST(RegexTest, SearchGivesByteOffsetsAndGroups) {
    const auto regex = Regex::make("#(\\p{L}+)(\\d)?");
    ASSERT_TRUE(regex);
    // The first character takes 3 bytes and the space 1, so the first match starts at byte 4 and
    // is 7 bytes long, "#" plus two characters of 3 bytes. Byte offsets are what substr needs.
    const std::string text = "看 #赛博 和 #cs2 吧";
    const auto first = regex->firstMatch(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(text.substr(first->offset, first->length), "#赛博");
    // Entry 0 is the whole match, so the pattern's two groups give three entries.
    ASSERT_EQ(first->groups.size(), 3u);
    EXPECT_EQ(first->groups[1], "赛博");
    EXPECT_FALSE(first->groups[2]) << "a group that took no part is absent";

    const auto all = regex->allMatches(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].groups[1], "cs");
    EXPECT_EQ(all[1].groups[2], "2");
    EXPECT_FALSE(regex->firstMatch("nothing here"));
}

TEST(RegexTest, OptionsAndInvalidPatterns) {
    EXPECT_TRUE(Regex::make("hello", Regex::caseInsensitive)->matchesWhole("HeLLo"));
    EXPECT_FALSE(Regex::make("hello")->matchesWhole("HeLLo"));
    EXPECT_TRUE(Regex::make("a.b", Regex::dotMatchesLineSeparators)->matchesWhole("a\nb"));
    // With this option ^ and $ also match at line breaks, so the middle line is found. Without it
    // the pattern would have to cover the entire text.
    EXPECT_EQ(Regex::make("^b$", Regex::anchorsMatchLines)->allMatches("a\nb\nc").size(), 1u);
    const auto broken = Regex::make("(unclosed");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("invalid regular expression"), std::string::npos);
}

} // namespace
