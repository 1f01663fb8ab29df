#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace TeamDetail {

// One member as the team page reads "/teams/{id}": the name is its initial's source and the role
// picks the badge ("captain", "vice_captain", anything else a plain member). The avatar address
// is read but the page draws letters only.
struct TeamMember {
    int64_t userId = 0;
    std::string username;
    std::string role;
    std::optional<std::string> avatar;

    // "队长", "副队长" or "队员", by the exact role text.
    std::string roleText() const;
};

Decoded<TeamMember> readTeamMember(JsonObjectReader& r);
void writeTeamMember(JsonObjectWriter& w, const TeamMember& member);

// The team as its page shows it. Every member but the logo and the description is required, so a
// reply without the ranking, or with one member lacking a role, does not read.
struct TeamDetail {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> logo;
    std::optional<std::string> description;
    std::vector<TeamMember> members;
    int64_t wins = 0;
    int64_t losses = 0;
    int64_t ranking = 0;
};

Decoded<TeamDetail> readTeamDetail(JsonObjectReader& r);
void writeTeamDetail(JsonObjectWriter& w, const TeamDetail& team);

} // namespace TeamDetail
