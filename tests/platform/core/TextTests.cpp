/*
 * Checks text helpers that take UTF-8 and reason about what a reader sees as one character, about
 * UTF-16 lengths and offsets, and about Unicode properties. Most tests walk a table of inputs and
 * expected results, with awkward characters spelled out as bytes so that their exact form is
 * certain. Input that is not valid UTF-8 is accepted everywhere it is tried, and comes back with a
 * replacement character for each bad piece.
 */
#include <gtest/gtest.h>

#include "platform/core/Text.h"

using core::Text;

namespace {

TEST(TextTest, GraphemeCountsUserPerceivedCharacters) {
    struct Case {
        const char* text;
        size_t graphemes;
        size_t utf16;
    };
    // UTF-16 needs two units for each character outside the BMP. The family is three emoji and two
    // joiners, 3 × 2 + 2 × 1 = 8 units, and the flag is two such characters, 4 units. In the row
    // of bare line breaks only the middle CR LF pair joins, so five units make four characters.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"你好世界", 4, 4},
        {"e\xCC\x81", 1, 2},                                                                // e + combining acute
        {"\xF0\x9F\x98\x80", 1, 2},                                                         // 😀, outside the BMP
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1, 4},                                         // 👍🏽 with skin tone
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 1, 4},                                         // 🇨🇳 flag
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1, 8}, // family (ZWJ)
        {"a\r\nb", 3, 4},                                                                   // CR LF is one
        {"\r\n\r\n", 2, 4},
        {"\r\r\n\n\r", 4, 5},                                                               // LF CR is two
        {"#60A0FF", 7, 7},
        {"赛博😀!", 4, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::graphemeCount(c.text), c.graphemes) << c.text;
        EXPECT_EQ(Text::utf16Length(c.text), c.utf16) << c.text;
    }
}

TEST(TextTest, GraphemePrefixKeepsCharactersWhole) {
    struct Case {
        const char* text;
        size_t count;
        const char* expected;
    };
    // A count of 0 gives nothing and a count past the end gives the whole text. The flag's literal
    // is split before "CN" because a hex escape would otherwise take in the C as another digit.
    const Case cases[] = {
        {"", 1, ""},
        {"王者荣耀", 1, "王"},
        {"王者荣耀", 0, ""},
        {"王者荣耀", 9, "王者荣耀"},
        {"e\xCC\x81t\xC3\xA9", 1, "e\xCC\x81"}, // e + combining acute
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"
         "CN",
         1, "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"}, // 🇨🇳 flag
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", 1,
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}, // family (ZWJ)
        {"a\r\nb", 2, "a\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text::graphemePrefix(c.text, c.count), c.expected) << c.text << " " << c.count;
}

TEST(TextTest, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEnds) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Several of these spaces take two or three bytes in UTF-8, so trimming has to step by
    // character and not by byte.
    const Case cases[] = {
        {"  hello  ", "hello"},
        {"\t\r\n hello world \n", "hello world"},
        {"\xE3\x80\x80全角空格\xE3\x80\x80", "全角空格"}, // U+3000 ideographic space
        {"\xC2\xA0nbsp\xE2\x80\xA8", "nbsp"},             // U+00A0 and U+2028
        {"   ", ""},
        {"", ""},
        {"a b", "a b"},
        // Vertical tab and form feed are white space; the information separators (U+001C to
        // U+001F) are not, nor is anything inside.
        {"\v\f\x1c x\x1f\t\v", "\x1c x\x1f"},
        {"\xC2\x85#FFF\r\n", "#FFF"}, // U+0085 next line
    };
    for (const Case& c : cases) EXPECT_EQ(Text::trimmingWhitespaceAndNewlines(c.text), c.expected) << c.text;
}

TEST(TextTest, CaseMappingIsUnicodeAware) {
    EXPECT_EQ(Text::lowercased("HTTPS://Example.COM"), "https://example.com");
    EXPECT_EQ(Text::lowercased("ÄÖÜ GOLD"), "äöü gold");
    // One letter becomes two here, so the result can hold more characters than the input.
    EXPECT_EQ(Text::uppercased("straße hd"), "STRASSE HD");
    EXPECT_EQ(Text::uppercased("中文"), "中文");
}

TEST(TextTest, CanonicalEquivalenceFoldsCompositionOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Canonical order puts the dot below (U+0323) before the dot above (U+0307). Both spellings of
    // the two marks are therefore reordered to the same sequence before they are compared.
    const Case cases[] = {
        {"Caf\u00e9", "Cafe\u0301", true}, // precomposed and combining accent
        {"\u1e69", "s\u0323\u0307", true}, // two marks, in either canonical order
        {"s\u0307\u0323", "s\u0323\u0307", true},
        {"Abc1", "abc1", false},  // case is not folded
        {"\uff21", "A", false},   // nor width
        {"pass ", "pass", false}, // nor white space
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(core::Text::canonicallyEquivalent(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(TextTest, Utf16AndUtf8OffsetsConvertBothWays) {
    const std::string text = "a你😀b"; // bytes: a(1) 你(3) 😀(4) b(1); UTF-16: 1, 1, 2, 1
    struct Case {
        size_t utf8;
        size_t utf16;
    };
    // These are the character boundaries, where conversion is exact in both directions. The emoji,
    // for example, starts at byte 4 and unit 2 and ends at byte 8 and unit 4.
    const Case exact[] = {{0, 0}, {1, 1}, {4, 2}, {8, 4}, {9, 5}};
    for (const Case& c : exact) {
        EXPECT_EQ(Text::utf16OffsetFromUtf8(text, c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Text::utf8OffsetFromUtf16(text, c.utf16), c.utf8) << c.utf16;
    }
    EXPECT_EQ(Text::utf8OffsetFromUtf16(text, 3), 4u) << "inside a surrogate pair: the character's start";
    EXPECT_EQ(Text::utf16OffsetFromUtf8(text, 2), 1u) << "inside a character: its start";
    // An offset past the end is held to the end of the text.
    EXPECT_EQ(Text::utf8OffsetFromUtf16(text, 99), text.size());
}

TEST(TextTest, MalformedBytesNeverCrash) {
    // The byte FF never occurs in UTF-8, and C3 opens a two-byte character whose second byte is
    // absent. Each counts as one character, so with the "a" there are three. Trimming writes each
    // as U+FFFD, three bytes long, which turns 3 bytes into 7.
    const std::string bad("a\xFF\xC3", 3);
    EXPECT_EQ(Text::graphemeCount(bad), 3u);
    EXPECT_EQ(Text::utf16Length(bad), 3u);
    EXPECT_EQ(Text::trimmingWhitespaceAndNewlines(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    // The literal is split because "a" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Text::graphemePrefix(std::string("\xFF"
                                               "a",
                                               2),
                                   1),
              "\xEF\xBF\xBD");
}

TEST(TextTest, DecimalDigitsOfAnyScript) {
    struct Case {
        std::string text;
        bool digits;
    };
    // Every character must be a decimal digit (category Nd), and there must be at least one. The
    // superscript two and the Chinese numeral one have numeric meaning but belong to other
    // categories.
    const Case cases[] = {
        {"0765", true},
        {"\xD9\xA0\xD9\xA7", true}, // Arabic-Indic zero, seven
        {"\xEF\xBC\x91", true},     // full-width one
        {"", false},
        {"12a", false},
        {"1 2", false},
        {"\xC2\xB2", false},     // superscript two: no Nd
        {"\xE4\xB8\x80", false}, // 一
        {std::string("1\xFF", 2), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::isDecimalDigits(c.text), c.digits) << c.text;
}

} // namespace
