#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Models/Coding/DecodeError.h"

// Tokens a reply brings (a sign-in, a registration, a renewal) are checked before anything keeps
// them: a token that cannot be sent back in a header (CacheService::isUsableToken) makes the reply
// unreadable, naming the member ("<prefix>token" or "<prefix>refresh_token"). Absent and empty
// tokens pass: a reply without a token is its reader's to judge (no session to store).
std::optional<DecodeError> checkArrivingTokens(const std::optional<std::string>& token,
                                               const std::optional<std::string>& refreshToken,
                                               std::string_view pathPrefix = {});
