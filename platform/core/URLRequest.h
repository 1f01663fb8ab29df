#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/HTTPHeaders.h"
#include "platform/core/URL.h"

namespace core {

// Which HTTP redirects a data task follows (at most the session's maxRedirects). A redirect not
// followed is the answer itself: the task completes with the 3xx response and its body.
enum class RedirectPolicy {
    // Only within the origin (same scheme, host and port), so nothing the request carries, a body
    // or a credential, ever goes elsewhere, and https never turns into http.
    sameOrigin,
    // To any http or https URL, the way a picture is fetched: Authorization, Proxy-Authorization
    // and Cookie are dropped when the origin changes, and a body is resent (307, 308) only within
    // the origin.
    anyHTTP,
    // None.
    none,
};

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
    // Seconds the whole exchange may take, redirects included, however steadily bytes arrive; over
    // it the task fails with timedOut. 0 takes the session's timeoutIntervalForResource.
    double resourceTimeoutInterval = 0;
    RedirectPolicy redirectPolicy = RedirectPolicy::sameOrigin;
    // Bytes of body, as decoded, over which the task fails with dataLengthExceedsMaximum; 0 takes
    // the session's maxResponseBytes (a request can only lower it).
    std::size_t maxResponseBytes = 0;
};

} // namespace core
