/*
 * Wraps ICU's break iterators and the shared UTF conversions for code that counts in UTF-16 units.
 * Both kinds of boundary come from one helper, whose ascending list starts at 0 and ends at the
 * text's length, and is just 0 for an empty text.
 */
#include "platform/ui/text/Utf16Text.h"

#include <unicode/ubrk.h>

#include "platform/core/IcuText.h"

namespace ui {

namespace {

std::vector<std::size_t> breaks(std::u16string_view text, bool lineBreaks) {
    std::vector<std::size_t> out{0};
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(lineBreaks ? UBRK_LINE : UBRK_CHARACTER, "", text.data(),
                                   static_cast<int32_t>(text.size()), &status);
    // Without ICU's rules every unit is a boundary: nothing is lost, text just splits too eagerly.
    if (U_FAILURE(status) || !it) {
        if (it) ubrk_close(it);
        for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(i);
        return out;
    }
    ubrk_first(it);
    // The 0 is already in the list, so only later boundaries are added. Line breaks fall after
    // spaces: "to be" gives 0, 3 and 5.
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) out.push_back(static_cast<std::size_t>(b));
    ubrk_close(it);
    if (out.back() != text.size()) out.push_back(text.size());
    return out;
}

} // namespace

std::u16string Utf16Text::fromUtf8(std::string_view text) { return core::icutext::fromUtf8(text); }

std::string Utf16Text::toUtf8(std::u16string_view text) { return core::icutext::toUtf8(text); }

std::vector<std::size_t> Utf16Text::graphemeBoundaries(std::u16string_view text) { return breaks(text, false); }

std::vector<std::size_t> Utf16Text::lineBreaks(std::u16string_view text) { return breaks(text, true); }

} // namespace ui
