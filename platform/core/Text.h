#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// Unicode-aware operations on UTF-8 text. Malformed bytes count as one U+FFFD each.
class Text {
public:
    // User-perceived characters (extended grapheme clusters): "é" written as e + combining accent,
    // a flag, a family emoji and a CJK character are one each.
    static size_t graphemeCount(std::string_view text);
    // The first `count` user-perceived characters, whole (all of the text when it has fewer).
    static std::string graphemePrefix(std::string_view text, size_t count);
    // Removes Unicode white space and line breaks (spaces, tabs, U+3000, U+00A0, CR, LF, U+2028...)
    // at both ends.
    static std::string trimmingWhitespaceAndNewlines(std::string_view text);
    // Equal under Unicode canonical equivalence: "é" as one character and e + combining accent
    // are the same text; nothing else (case, width, white space) is folded.
    static bool canonicallyEquivalent(std::string_view a, std::string_view b);
    // Full case mapping, independent of the device locale ("ß" upper-cases to "SS").
    static std::string lowercased(std::string_view text);
    static std::string uppercased(std::string_view text);
    // Not empty, and every character a decimal digit of any script (general category Nd:
    // "0765", "٠٧٦٥"); malformed bytes are no digits.
    static bool isDecimalDigits(std::string_view text);

    // Text fields count UTF-16 code units; these convert between those counts and UTF-8 byte
    // offsets. An offset inside a character moves back to that character's start; one past the end
    // gives the end.
    static size_t utf16Length(std::string_view text);
    static size_t utf16OffsetFromUtf8(std::string_view text, size_t utf8Offset);
    static size_t utf8OffsetFromUtf16(std::string_view text, size_t utf16Offset);
};

} // namespace core
