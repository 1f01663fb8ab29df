#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace TeamManage {

// One member as the captain's tools read "/teams/{id}": addressed by `userId` in the member
// requests; the join time is kept as sent and not shown.
struct TeamManageMember {
    int64_t userId = 0;
    std::string name;
    std::string role;
    std::string joinedAt;

    // "队长", "副队长" or "队员", by the exact role text.
    std::string roleText() const;
};

Decoded<TeamManageMember> readTeamManageMember(JsonObjectReader& r);
void writeTeamManageMember(JsonObjectWriter& w, const TeamManageMember& member);

// The team as the captain's tools read it, by these keys only: a member without its join time,
// or an id sent as text, makes the whole reply unreadable.
struct TeamManageInfo {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> logo;
    std::vector<TeamManageMember> members;
    int64_t wins = 0;
    int64_t losses = 0;
};

Decoded<TeamManageInfo> readTeamManageInfo(JsonObjectReader& r);
void writeTeamManageInfo(JsonObjectWriter& w, const TeamManageInfo& team);

} // namespace TeamManage
