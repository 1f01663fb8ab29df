#pragma once

#include <optional>
#include <string>

#include "Services/NetworkService.h"

// Reads a reply that the road does not repeat into the caller's result. Each returns the error to
// deliver, or nullopt when the payload was kept by the sink (plain, paged) or the call succeeded
// (payload-free). A non-2xx status is never a success, and an envelope with a failure code is a
// failure whatever the status.
class ReplyReader {
public:
    static constexpr const char* requestFailedMessage = "请求失败";

    // Envelope first when the body is an object with an integer "code"; else the bare payload.
    // `failedMessage` stands in for a failed reply's missing message.
    static std::optional<NetworkError> readPlain(int status, const std::optional<std::string>& body,
                                                 const NetworkService::detail::PayloadSink& sink,
                                                 const char* failedMessage = requestFailedMessage);
    // Only an envelope around the page.
    static std::optional<NetworkError> readPaged(int status, const std::optional<std::string>& body,
                                                 const NetworkService::detail::PayloadSink& sink);
    static std::optional<NetworkError> readSimple(int status, const std::optional<std::string>& body);
};
