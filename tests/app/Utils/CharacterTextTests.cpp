/*
 * Checks that text is cut by whole characters as a reader sees them, not by bytes or code points.
 * Each table feeds UTF-8 strings to one of the helpers and compares the returned text byte for
 * byte, with flags, joined emoji and combining marks as the hard cases. The tables share no state,
 * so a row can be added to any of them alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "Utils/CharacterText.h"

namespace {

TEST(CharacterTextTest, FirstCharacterIsWholeOrTheFallback) {
    struct Case {
        const char* text;
        const char* fallback;
        const char* expected;
    };
    // The fallback answers only for an empty text: a leading space counts as a character and is
    // returned as it is.
    const Case cases[] = {
        {"王者荣耀", "?", "王"},
        {"原神", "", "原"},
        {"Riot Games", "", "R"},
        {"", "?", "?"},
        {"", "", ""},
        {" 空格", "?", " "},
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"
         "战队",
         "?", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"}, // a flag
        {"e\xCC\x81quipe", "?", "e\xCC\x81"},      // e + combining acute
    };
    for (const Case& c : cases) EXPECT_EQ(firstCharacter(c.text, c.fallback), c.expected) << c.text;
}

TEST(CharacterTextTest, LastCharactersAreWholeOrTheWholeText) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The literals are split because a hex escape takes every hex digit that follows: joined up,
    // "\xB3" and "e" would read as one escape.
    const Case cases[] = {
        {"2025-08", "08"},
        {"7", "7"},
        {"", ""},
        {"12", "12"},
        {"十二月", "二月"},
        {"x"
         "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"
         "e\xCC\x81",
         "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"
         "e\xCC\x81"},
    };
    for (const Case& c : cases) EXPECT_EQ(lastCharacters(c.text, 2), c.expected) << c.text;
}

TEST(CharacterTextTest, NameInitialIsTheFirstWholeCharacterOrAQuestionMark) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // The family is three emoji held together by two joiners, 18 bytes that have to come back as
    // one character.
    const Case cases[] = {
        {"", "?"},
        {"雷霆战队", "雷"},
        {"alpha", "a"},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 家族", // a family emoji
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"A\xCC\x8A\xCC\x81ngstr", "A\xCC\x8A\xCC\x81"}, // a letter with two combining marks
        {" ", " "},
    };
    for (const Case& c : cases) EXPECT_EQ(nameInitial(c.name), c.expected) << c.name;
}

} // namespace
