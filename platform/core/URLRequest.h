#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/HTTPHeaders.h"
#include "platform/core/URL.h"

namespace core {

// What a data or WebSocket task sends. The body is raw bytes; empty means no body.
struct URLRequest {
    static constexpr double defaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(URL url, double timeout = defaultTimeoutInterval)
        : url(std::move(url)), timeoutInterval(timeout) {}

    void setValue(std::string_view value, std::string_view headerField) { headers.set(headerField, value); }
    std::optional<std::string> value(std::string_view headerField) const { return headers.value(headerField); }

    URL url;
    std::string httpMethod = "GET";
    HTTPHeaders headers;
    std::string httpBody;
    // Seconds the transfer may sit idle (connecting, or waiting for the next bytes) before it
    // fails with timedOut.
    double timeoutInterval = defaultTimeoutInterval;
};

} // namespace core
