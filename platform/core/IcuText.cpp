/*
 * Converts text between UTF-8 and UTF-16 through ICU's C string functions, answering an empty
 * string when ICU reports a failure.
 */
#include "platform/core/IcuText.h"

#include <unicode/ustring.h>

namespace core::icutext {

std::u16string fromUtf8(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    // written() may run this lambda twice, the second time with a larger buffer, so each run must
    // start afresh and keep nothing from the first.
    return written([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
               int32_t written = 0;
               u_strFromUTF8WithSub(buffer, capacity, &written, text.data(), length, 0xFFFD, nullptr, status);
               return written;
           }).value_or(u"");
}

std::string toUtf8(std::u16string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    std::string out(text.size() * 3, '\0'); // a UTF-16 unit is at most three bytes of UTF-8
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, text.data(), length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

} // namespace core::icutext
