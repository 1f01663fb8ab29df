/*
 * Reads the body length strictly: the whole header value must be one non-negative decimal number.
 */
#include "platform/core/HTTPURLResponse.h"

#include <charconv>

namespace core {

std::optional<long long> HTTPURLResponse::expectedContentLength() const {
    const auto text = headers.value("Content-Length");
    if (!text || text->empty()) return std::nullopt;
    long long length = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), length);
    // Text such as "12, 12" stops early at the comma, and a number too large for long long sets
    // ec.
    if (ec != std::errc() || end != text->data() + text->size() || length < 0) return std::nullopt;
    return length;
}

} // namespace core
