#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/HTTPURLResponse.h"
#include "platform/core/URLError.h"
#include "platform/core/URLRequest.h"

// What one send brought back: a body and a response, or a transport error.
struct TransportAnswer {
    std::optional<std::string> data;
    std::optional<core::HTTPURLResponse> response;
    std::optional<core::URLError> error;
};

// Sends one request on the shared URL session, its reply bounded by NetworkService::maxReplyBytes.
// A redirect the request's policy refused (off the origin) is answered as a redirectRefused error,
// not as the redirect's own reply.
// The answer is handed over on the session's
// delivery queue: one serial queue off the main thread, so answers are read (and large replies
// parsed) there, one after the other in the order they arrive, and only results go to the main
// queue.
class Transport {
public:
    static void send(const core::URLRequest& request, std::function<void(TransportAnswer)> onAnswer);
    // Hands a result to its caller on the main queue. Results handed over from one queue keep
    // their order.
    static void toMain(std::function<void()> deliver);
};
