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

// Sends one request on the shared URL session and hands the answer to the main queue.
class Transport {
public:
    static void send(const core::URLRequest& request, std::function<void(TransportAnswer)> onMain);
};
