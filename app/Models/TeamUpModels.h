#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"
#include "platform/core/Date.h"

// The recruiting state of a call for team mates, by its integer raw value.
enum class TeamPostStatus : int64_t { recruiting = 0, full = 1, ended = 2 };

std::optional<TeamPostStatus> teamPostStatusFromRawValue(int64_t rawValue);
// "招募中", "已满员", "已结束".
const char* displayText(TeamPostStatus status);

// A player's call for team mates, for one game or for none in particular. `status` is the
// recruiting state as a code (TeamPostStatus; any integer reads, and only postStatus() tells).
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

    // The state of `status`; none for a code without a case.
    std::optional<TeamPostStatus> postStatus() const { return teamPostStatusFromRawValue(status); }
};

Decoded<TeamPostItem> readTeamPostItem(JsonObjectReader& r);
void writeTeamPostItem(JsonObjectWriter& w, const TeamPostItem& post);
