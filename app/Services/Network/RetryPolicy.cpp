#include "Services/Network/RetryPolicy.h"

#include <cmath>

bool RetryPolicy::isIdempotent(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "PUT" || method == "DELETE";
}

bool RetryPolicy::mayResendAfter(const std::string& method, const core::URLError& error)
{
    // A reply over the size limit would be as large again.
    if (error.code == core::URLError::Code::cancelled || error.code == core::URLError::Code::dataLengthExceedsMaximum)
        return false;
    return isIdempotent(method) || error.connectionNeverMade;
}

bool RetryPolicy::mayResendWithoutResponse(const std::string& method)
{
    return isIdempotent(method);
}

bool RetryPolicy::mayResendAfterServerError(const std::string& method)
{
    return isIdempotent(method);
}

double RetryPolicy::calculateRetryDelay(int attempt)
{
    return std::pow(2.0, attempt);
}
