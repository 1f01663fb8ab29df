#include "platform/core/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <limits>
#include <memory>

namespace core {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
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
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        units += U16_LENGTH(c);
    }
    step(text.size(), units);
    return units;
}

} // namespace

size_t Text::graphemeCount(std::string_view text) {
    if (text.empty()) return 0;
    const icu::UnicodeString unicode = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return static_cast<size_t>(unicode.countChar32());
    iterator->setText(unicode);
    size_t count = 0;
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) ++count;
    return count;
}

std::string Text::graphemePrefix(std::string_view text, size_t count) {
    if (text.empty() || count == 0) return {};
    const icu::UnicodeString unicode = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return toUtf8(unicode.tempSubString(0, unicode.moveIndex32(0, static_cast<int32_t>(count))));
    iterator->setText(unicode);
    int32_t end = 0;
    for (size_t taken = 0; taken < count; ++taken) {
        const int32_t next = iterator->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return toUtf8(unicode.tempSubString(0, end));
}

std::string Text::trimmingWhitespaceAndNewlines(std::string_view text) {
    const icu::UnicodeString unicode = toUnicode(text);
    int32_t start = 0, end = unicode.length();
    while (start < end && u_isUWhiteSpace(unicode.char32At(start))) start = unicode.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) break;
        end = previous;
    }
    return toUtf8(unicode.tempSubStringBetween(start, end));
}

bool Text::canonicallyEquivalent(std::string_view a, std::string_view b) {
    if (a == b) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    const icu::UnicodeString left = nfd->normalize(toUnicode(a), status);
    const icu::UnicodeString right = nfd->normalize(toUnicode(b), status);
    return U_SUCCESS(status) && left == right;
}

std::string Text::lowercased(std::string_view text) { return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot())); }

std::string Text::uppercased(std::string_view text) { return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot())); }

bool Text::isDecimalDigits(std::string_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
    }
    return true;
}

size_t Text::utf16Length(std::string_view text) {
    return walk(text, [](size_t, size_t) { return true; });
}

size_t Text::utf16OffsetFromUtf8(std::string_view text, size_t utf8Offset) {
    size_t result = 0;
    walk(text, [&](size_t byte, size_t units) {
        if (byte > utf8Offset) return false;
        result = units;
        return true;
    });
    return result;
}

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
