#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/URL.h"
#include "platform/core/URLRequest.h"

namespace core {

// How a data task treats a redirect (301, 302, 303, 307, 308) under its request's policy.
class HTTPRedirect {
public:
    static bool isRedirect(int status);

    // The request the redirect to `location` (already absolute) leads to, or nullopt when it is
    // not followed: the policy is none; the target is no http(s) URL with a host; it leaves the
    // origin under sameOrigin; or it would carry a body to another origin. After 303 (and after
    // 301 or 302 for a POST) the request becomes a GET without body; 307 and 308 keep method and
    // body. Credentials (Authorization, Proxy-Authorization, Cookie) never go to another origin.
    static std::optional<URLRequest> follow(const URLRequest& request, int status, std::string_view location);

    static bool sameOrigin(const URL& a, const URL& b);
    // "scheme://host[:port]", for log lines that must not show paths or queries.
    static std::string origin(const URL& url);
};

} // namespace core
