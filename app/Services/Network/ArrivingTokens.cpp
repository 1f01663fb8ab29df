/*
 * Checks a newly received token pair before use and returns a decode error for the first unusable
 * one, or nullopt when both pass.
 */
#include "Services/Network/ArrivingTokens.h"

#include "Services/CacheService.h"

std::optional<DecodeError> checkArrivingTokens(const std::optional<std::string>& token,
                                               const std::optional<std::string>& refreshToken,
                                               std::string_view pathPrefix) {
    const std::pair<const char*, const std::optional<std::string>*> members[] = {{"token", &token},
                                                                                 {"refresh_token", &refreshToken}};
    for (const auto& [key, value] : members) {
        // An absent or empty token passes, so callers must handle those cases themselves. With the
        // prefix "data." a bad refresh token is reported at "data.refresh_token".
        if (*value && !(*value)->empty() && !CacheService::isUsableToken(**value))
            return DecodeError{DecodeError::Kind::dataCorrupted, std::string(pathPrefix) + key,
                               "not a token that can be sent in a request header"};
    }
    return std::nullopt;
}
