/*
 * Answers questions about UTF-8 text in terms of characters: counting, cutting, trimming,
 * comparing, changing case and converting offsets. Most operations convert to UTF-16, let ICU work
 * there and convert the result back; counting and trimming take a shortcut for ASCII. The offset
 * conversions and the digit check read the UTF-8 directly, the former through one shared walk that
 * tracks byte and UTF-16 positions side by side.
 */
#include "platform/core/Text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/core/IcuText.h"

namespace core {

namespace {

using icutext::fromUtf8;
using icutext::toUtf8;

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// User-perceived characters in the root locale, over `text` (which it must not outlive); null
// when ICU has none.
std::unique_ptr<UBreakIterator, BreakIteratorCloser> characters(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(
        ubrk_open(UBRK_CHARACTER, "", text.data(), static_cast<int32_t>(text.size()), &status));
    if (U_FAILURE(status)) iterator.reset();
    return iterator;
}

// Walks the UTF-8 text one code point at a time, calling step(byteOffset, utf16Units) at the start
// of each; stops when step returns false. Returns the UTF-16 units walked.
template <typename Step>
size_t walk(std::string_view text, Step step) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    size_t units = 0;
    while (i < length) {
        if (!step(static_cast<size_t>(i), units)) return units;
        UChar32 c;
        // Malformed bytes are read as U+FFFD, which counts as one UTF-16 unit, so the walk always
        // moves forward.
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        units += U16_LENGTH(c);
    }
    // The end is reported too, letting callers map an offset at or past it. For "é😀" the steps are
    // (0, 0), (2, 1) and (6, 3), and 3 is returned.
    step(text.size(), units);
    return units;
}

// ASCII text is its own UTF-16 and needs no Unicode tables: each character stands alone but a
// carriage return followed by a line feed, which is one (neither has marks to join), and its white
// space (Unicode's White_Space) is tab, line feed, vertical tab, form feed, carriage return and
// space. Start-up reads the palette's colours from such text before the first frame.
bool isAscii(std::string_view text) {
    // char may be signed, in which case bytes from 0x80 up would be negative and pass the test
    // without the cast.
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAsciiWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

size_t Text::graphemeCount(std::string_view text) {
    if (text.empty()) return 0;
    if (isAscii(text)) {
        size_t lineEnds = 0;
        // Each pair is two bytes but one character: "a\r\nb" has 4 bytes and one pair, so the
        // count is 3.
        for (size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++lineEnds;
        return text.size() - lineEnds;
    }
    const std::u16string unicode = fromUtf8(text);
    const auto iterator = characters(unicode);
    // Without an iterator, code points are counted instead, so a letter with a separate combining
    // mark counts as two.
    if (!iterator) return static_cast<size_t>(u_countChar32(unicode.data(), static_cast<int32_t>(unicode.size())));
    size_t count = 0;
    // Each step lands on the boundary after one character, so the number of steps is the count.
    for (int32_t at = ubrk_next(iterator.get()); at != UBRK_DONE; at = ubrk_next(iterator.get())) ++count;
    return count;
}

std::string Text::graphemePrefix(std::string_view text, size_t count) {
    if (text.empty() || count == 0) return {};
    const std::u16string unicode = fromUtf8(text);
    const auto length = static_cast<int32_t>(unicode.size());
    int32_t end = 0;
    if (const auto iterator = characters(unicode)) {
        for (size_t taken = 0; taken < count; ++taken) {
            const int32_t next = ubrk_next(iterator.get());
            // Fewer characters than asked for: end already sits after the last one, and the whole
            // text is returned.
            if (next == UBRK_DONE) break;
            end = next;
        }
    } else {
        U16_FWD_N(unicode.data(), end, length, static_cast<int32_t>(count));
    }
    return toUtf8(std::u16string_view(unicode).substr(0, static_cast<size_t>(end)));
}

std::string Text::trimmingWhitespaceAndNewlines(std::string_view text) {
    if (isAscii(text)) {
        while (!text.empty() && isAsciiWhiteSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isAsciiWhiteSpace(text.back())) text.remove_suffix(1);
        // Only the view was narrowed so far; this makes the one copy. Text that is all white space
        // comes out empty.
        return std::string(text);
    }
    const std::u16string unicode = fromUtf8(text);
    const UChar* units = unicode.data();
    const auto length = static_cast<int32_t>(unicode.size());
    const auto whiteSpaceAt = [&](int32_t at) {
        UChar32 c;
        U16_GET(units, 0, at, length, c);
        return u_isUWhiteSpace(c);
    };
    int32_t start = 0, end = length;
    while (start < end && whiteSpaceAt(start)) U16_FWD_1(units, start, length);
    // Looks at the character before end and moves end only if it is white space. For "é \n" end
    // goes 3, 2, 1 and stops at "é". Stopping at start keeps the length from going negative when
    // everything was trimmed.
    while (end > start) {
        int32_t previous = end;
        U16_BACK_1(units, 0, previous);
        if (!whiteSpaceAt(previous)) break;
        end = previous;
    }
    return toUtf8(std::u16string_view(unicode).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

bool Text::canonicallyEquivalent(std::string_view a, std::string_view b) {
    // Identical bytes need no normalizing, and are equal even if ICU's data cannot be loaded.
    if (a == b) return true;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return false;
    // Full decomposition gives equivalent spellings the same units: U+00E9 and "e" followed by
    // U+0301 both become the latter pair.
    const auto decomposed = [nfd](std::string_view text) {
        const std::u16string unicode = fromUtf8(text);
        return icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
            return unorm2_normalize(nfd, unicode.data(), static_cast<int32_t>(unicode.size()), buffer, capacity, error);
        });
    };
    const std::optional<std::u16string> left = decomposed(a), right = decomposed(b);
    // Text that could not be normalized counts as different, even if both sides failed.
    return left && right && *left == *right;
}

std::string Text::lowercased(std::string_view text) {
    const std::u16string unicode = fromUtf8(text);
    return toUtf8(icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
                      // The empty locale is ICU's root, so the result does not follow the device:
                      // "I" becomes "i" even on a Turkish one.
                      return u_strToLower(buffer, capacity, unicode.data(), static_cast<int32_t>(unicode.size()), "", status);
                  }).value_or(u""));
}

std::string Text::uppercased(std::string_view text) {
    const std::u16string unicode = fromUtf8(text);
    return toUtf8(icutext::written([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
                      // The result can be longer than the input, as "ß" becomes "SS". An ICU
                      // failure gives an empty string.
                      return u_strToUpper(buffer, capacity, unicode.data(), static_cast<int32_t>(unicode.size()), "", status);
                  }).value_or(u""));
}

bool Text::isDecimalDigits(std::string_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT answers a negative value for malformed bytes, which are refused. Decimal digits
        // of any script pass, such as "٣"; signs, points and fractions such as "½" do not.
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
    }
    return true;
}

size_t Text::utf16Length(std::string_view text) {
    return walk(text, [](size_t, size_t) { return true; });
}

// An offset inside a character falls back to its start: in "éa", byte 1 gives 0 and byte 2 gives
// 1. One past the end gives the full length.
size_t Text::utf16OffsetFromUtf8(std::string_view text, size_t utf8Offset) {
    size_t result = 0;
    walk(text, [&](size_t byte, size_t units) {
        if (byte > utf8Offset) return false;
        result = units;
        return true;
    });
    return result;
}

// The same rounding the other way: in "😀a", unit 1 lies inside the surrogate pair and gives byte
// 0, while unit 2 gives byte 4.
size_t Text::utf8OffsetFromUtf16(std::string_view text, size_t utf16Offset) {
    size_t result = 0;
    walk(text, [&](size_t byte, size_t units) {
        if (units > utf16Offset) return false;
        result = byte;
        return true;
    });
    return result;
}

} // namespace core
