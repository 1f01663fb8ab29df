/*
 * Turns a redirect answer into the next request by copying the current one, then adjusting its
 * method, body and headers before deciding whether the new origin may receive it.
 */
#include "platform/core/HTTPRedirect.h"

namespace core {

bool HTTPRedirect::isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HTTPRedirect::sameOrigin(const URL& a, const URL& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.effectivePort() == b.effectivePort();
}

std::string HTTPRedirect::origin(const URL& url) {
    return url.scheme() + "://" + url.host() + (url.port() ? ":" + std::to_string(*url.port()) : std::string());
}

std::optional<URLRequest> HTTPRedirect::follow(const URLRequest& request, int status, std::string_view location) {
    if (request.redirectPolicy == RedirectPolicy::none || !isRedirect(status)) return std::nullopt;
    std::optional<URL> target = URL::parse(location);
    if (!target || (target->scheme() != "http" && target->scheme() != "https") || target->host().empty()) {
        return std::nullopt;
    }
    URLRequest next = request;
    next.url = *target;
    // 303 asks for a GET; after 301 and 302 a POST becomes a GET too, as browsers do.
    if ((status == 303 && next.httpMethod != "HEAD") || ((status == 301 || status == 302) && next.httpMethod == "POST")) {
        next.httpMethod = "GET";
        next.httpBody.clear();
        next.headers.remove("Content-Type");
    }
    if (sameOrigin(request.url, next.url)) return next;
    // Checked after the change to GET, which has emptied the body: a POST answered by 302 can go
    // to another origin, but one with a body answered by 307 cannot.
    if (request.redirectPolicy == RedirectPolicy::sameOrigin || !next.httpBody.empty()) return std::nullopt;
    // Removed from the copy only; a later hop built from it stays without them, even back at the
    // first origin.
    for (const char* credential : {"Authorization", "Proxy-Authorization", "Cookie"}) next.headers.remove(credential);
    return next;
}

} // namespace core
