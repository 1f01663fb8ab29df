#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// A player's call for team mates, for one game or for none in particular. `status` is the
// recruiting state as a code (0 recruiting, 1 full, 2 ended; any integer reads).
struct TeamPostItem {
    int64_t id = 0;
    int64_t userId = 0;
    std::optional<std::string> userName;
    std::optional<std::string> userAvatar;
    std::optional<int64_t> gameId;
    std::optional<std::string> gameName;
    std::string title;
    std::string content;
    std::optional<std::string> teamType;
    int64_t maxMembers = 0;
    int64_t currentMembers = 0;
    int64_t status = 0;
    int64_t likeCount = 0;
    std::optional<int64_t> commentCount;
    core::Date createdAt;
};

Decoded<TeamPostItem> readTeamPostItem(JsonObjectReader& r);
void writeTeamPostItem(JsonObjectWriter& w, const TeamPostItem& post);
