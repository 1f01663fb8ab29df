#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace FriendRequests {

// One friend request as the friend-request lists carry it. Its keys are camel case ("userId").
// A list with one element that lacks a required key fails as a whole.
struct FriendRequest {
    int64_t id = 0;
    int64_t userId = 0;
    std::string username;
    std::optional<std::string> avatar;
    std::optional<std::string> rank;
    std::optional<std::string> message;
    // "pending" while open; any other value is an answered request.
    std::string status;
};

Decoded<FriendRequest> readFriendRequest(JsonObjectReader& r);
void writeFriendRequest(JsonObjectWriter& w, const FriendRequest& request);

} // namespace FriendRequests
