#pragma once

// Internal to the platform: text between UTF-8 and the UTF-16 that ICU's C functions read and write.

#include <unicode/utypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::icutext {

// UTF-8 to UTF-16, each malformed sequence a U+FFFD.
std::u16string fromUtf8(std::string_view text);
// UTF-16 to UTF-8, each unpaired surrogate a U+FFFD.
std::string toUtf8(std::u16string_view text);

// The UTF-16 text an ICU function writes into the buffer it is given (`write(buffer, capacity,
// status)`, answering the text's length): written into a small buffer, or asked again with one of
// that length when it did not fit. None when the function fails.
template <typename Write>
std::optional<std::u16string> written(Write write) {
    std::u16string text(32, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        status = U_ZERO_ERROR;
        text.assign(static_cast<std::size_t>(length), u'\0');
        length = write(text.data(), length, &status);
    }
    if (U_FAILURE(status) || length < 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace core::icutext
