#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/HTTPHeaders.h"
#include "platform/core/URL.h"

namespace core {

// The status line and header fields of an HTTP answer; the URL is the final one after redirects.
struct HTTPURLResponse {
    URL url;
    int statusCode = 0;
    HTTPHeaders headers;

    std::optional<std::string> value(std::string_view headerField) const { return headers.value(headerField); }
    // Content-Length when the server sent a valid one.
    std::optional<long long> expectedContentLength() const;
};

} // namespace core
