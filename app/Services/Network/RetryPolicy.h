#pragma once

#include <string>

#include "platform/core/URLError.h"

// Which failed sends the road repeats. Only a request that cannot have taken effect twice is sent
// again: a method that is idempotent (GET, HEAD, OPTIONS, PUT, DELETE) after any transport failure,
// no response or a 5xx; any other method (a payment, an order, a message, a gift) only when the
// connection was never made. A reply cut off at the size limit is never asked for again.
class RetryPolicy {
public:
    static bool isIdempotent(const std::string& method);
    static bool mayResendAfter(const std::string& method, const core::URLError& error);
    static bool mayResendWithoutResponse(const std::string& method);
    static bool mayResendAfterServerError(const std::string& method);
    // The wait before repeat number attempt + 1: 1, 2 and 4 seconds.
    static double calculateRetryDelay(int attempt);
};
