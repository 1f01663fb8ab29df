#include "platform/ui/text/Utf16Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace ui {

namespace {

std::vector<std::size_t> breaks(std::u16string_view text, bool lineBreaks) {
    std::vector<std::size_t> out{0};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        lineBreaks ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                   : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without ICU's rules every unit is a boundary: nothing is lost, text just splits too eagerly.
    if (U_FAILURE(status) || !it) {
        for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(i);
        return out;
    }
    icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    it->setText(u);
    it->first();
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(static_cast<std::size_t>(b));
    if (out.back() != text.size()) out.push_back(text.size());
    return out;
}

} // namespace

std::u16string Utf16Text::fromUtf8(std::string_view text) {
    const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return std::u16string(u.getBuffer(), u.getBuffer() + u.length());
}

std::string Utf16Text::toUtf8(std::u16string_view text) {
    icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::vector<std::size_t> Utf16Text::graphemeBoundaries(std::u16string_view text) { return breaks(text, false); }

std::vector<std::size_t> Utf16Text::lineBreaks(std::u16string_view text) { return breaks(text, true); }

} // namespace ui
