/*
 * Decides from the method and the failure whether a send may be repeated, and how long to wait
 * first.
 */
#include "Services/Network/RetryPolicy.h"

#include <cmath>

// Compared case-sensitively, so "get" does not count as idempotent.
bool RetryPolicy::isIdempotent(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "PUT" || method == "DELETE";
}

bool RetryPolicy::mayResendAfter(const std::string& method, const core::URLError& error) {
    // A reply over the size limit would be as large again, a refused redirect refused again.
    using Code = core::URLError::Code;
    // Checked before the method, so these stop even a GET.
    if (error.code == Code::cancelled || error.code == Code::dataLengthExceedsMaximum ||
        error.code == Code::redirectRefused)
        return false;
    return isIdempotent(method) || error.connectionNeverMade;
}

bool RetryPolicy::mayResendWithoutResponse(const std::string& method) { return isIdempotent(method); }

bool RetryPolicy::mayResendAfterServerError(const std::string& method) { return isIdempotent(method); }

// Attempts count from 0, and nothing here caps the growth: 3 would give 8 seconds.
double RetryPolicy::calculateRetryDelay(int attempt) { return std::pow(2.0, attempt); }
