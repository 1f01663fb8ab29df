#pragma once

#include <expected>
#include <optional>
#include <string>

#include "Services/Network/NetworkError.h"
#include "Services/Network/ParamValue.h"
#include "platform/core/URL.h"
#include "platform/core/URLRequest.h"

// Turns an endpoint into a request under the API base.
class RequestBuilder {
public:
    // The base URL followed directly by the endpoint. invalidURL when the text is no absolute
    // http(s) URL with a host, or when it would send the session over plain http to a host other
    // than this machine (a console line says so).
    static std::expected<core::URL, NetworkError> composeURL(const std::string& endpoint);

    // Method, timeout and the overall deadline, redirects only within the origin,
    // "Content-Type: application/json" for every method but GET, the bearer `token` (the session's,
    // read with it from the session store), and the parameters as the GET's query (replacing one
    // written into the endpoint) or as the JSON body of any other method.
    static core::URLRequest buildRequest(const core::URL& url, const std::string& method,
                                         const std::optional<Params>& params, double timeout,
                                         const std::optional<std::string>& token);

    // The token a request carries in its Authorization header, if any.
    static std::optional<std::string> bearerToken(const core::URLRequest& request);
    static void setBearerToken(core::URLRequest& request, const std::string& token);
};
