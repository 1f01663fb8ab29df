/*
 * Composes and checks API URLs, fills in requests for them, and handles the bearer token in the
 * Authorization header. A URL from composeURL() goes to buildRequest(), which sets limits and
 * headers first and then places the parameters by method. setBearerToken() and bearerToken() share
 * one prefix, so the second strips exactly what the first adds.
 */
#include "Services/Network/RequestBuilder.h"

#include "Services/NetworkService.h"
#include "platform/core/Log.h"

namespace {

constexpr std::string_view bearerPrefix = "Bearer ";

} // namespace

std::expected<core::URL, NetworkError> RequestBuilder::composeURL(const std::string& endpoint) {
    // Nothing is put between the two parts, so a separating slash must come from one of them.
    const std::string text = NetworkService::baseURL() + endpoint;
    std::optional<core::URL> url = core::URL::parse(text);
    if (!url || !url->isAbsolute() || url->host().empty()) return std::unexpected(NetworkError::invalidURL());
    if (url->scheme() == "https") return std::move(*url);
    if (url->scheme() == "http") {
        if (url->isLoopback()) return std::move(*url);
        core::log("[NetworkService] refusing to send the session over plain http to " + url->host() +
                  ": BASE_URL must be https");
    }
    // Reached by schemes other than http and https, and by plain http to a remote host.
    return std::unexpected(NetworkError::invalidURL());
}

core::URLRequest RequestBuilder::buildRequest(const core::URL& url, const std::string& method,
                                              const std::optional<Params>& params, double timeout,
                                              const std::optional<std::string>& token) {
    core::URLRequest request(url, timeout);
    request.resourceTimeoutInterval = NetworkService::requestDeadline;
    // The API's requests never leave its origin, so the session and bodies go nowhere else.
    request.redirectPolicy = core::RedirectPolicy::sameOrigin;
    request.httpMethod = method;
    if (method != "GET") request.setValue("application/json", "Content-Type");
    if (token) setBearerToken(request, *token);
    // Without params, a query written into the endpoint stays; a given but empty dictionary still
    // goes through settingQueryItems().
    if (params) {
        if (method == "GET") {
            std::vector<core::URLQueryItem> items;
            items.reserve(params->size());
            for (const auto& [name, value] : *params) items.push_back(core::URLQueryItem{name, value.queryText()});
            request.url = url.settingQueryItems(items);
        } else {
            request.httpBody = paramsToJson(*params);
        }
    }
    return request;
}

std::optional<std::string> RequestBuilder::bearerToken(const core::URLRequest& request) {
    std::optional<std::string> header = request.value("Authorization");
    // The match is case-sensitive, and a header holding only the prefix gives an empty token, not
    // nullopt.
    if (!header || !header->starts_with(bearerPrefix)) return std::nullopt;
    return header->substr(bearerPrefix.size());
}

void RequestBuilder::setBearerToken(core::URLRequest& request, const std::string& token) {
    request.setValue(std::string(bearerPrefix) + token, "Authorization");
}
