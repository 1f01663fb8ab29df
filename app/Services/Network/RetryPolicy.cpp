#include "Services/Network/RetryPolicy.h"

#include <cmath>

bool RetryPolicy::isIdempotent(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "PUT" || method == "DELETE";
}

bool RetryPolicy::mayResendAfter(const std::string& method, const core::URLError& error)
{
    if (error.code == core::URLError::Code::cancelled)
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
