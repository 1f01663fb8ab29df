/*
 * Words a NetworkError for the user and tells whether its HTTP status makes repeating the request
 * pointless.
 */
#include "Services/Network/FailureWords.h"

#include "Services/Network/NetworkError.h"

namespace {

// The prefix of the error's own message for its kind, if it has one.
std::string_view ownPrefix(const NetworkError& error) {
    // These must match the openings used in errorDescription() byte for byte, or messageAfter()
    // leaves both prefixes standing.
    switch (error.kind()) {
    case NetworkError::Kind::networkError: return "网络错误: ";
    case NetworkError::Kind::decodingError: return "数据解析失败: ";
    default: return {};
    }
}

} // namespace

std::string messageAfter(std::string_view whatFailed, const NetworkError& error) {
    std::string reason = error.errorDescription();
    const std::string_view prefix = ownPrefix(error);
    // A reason that is nothing but its prefix is kept whole, so some text still follows the
    // screen's words.
    if (!prefix.empty() && reason.starts_with(prefix) && reason.size() > prefix.size()) reason.erase(0, prefix.size());
    return std::string(whatFailed) + reason;
}

bool isRefusal(const NetworkError& error) {
    if (error.kind() != NetworkError::Kind::serverError) return false;
    const int status = error.status();
    // An unknown status, stored as 0, is no refusal.
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}
