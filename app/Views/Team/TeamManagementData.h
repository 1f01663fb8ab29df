#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace TeamManagement {

// A member as "/team/{id}/members" lists it; the id and the join time read from their snake or
// camel keys. The time is shown as sent, the role in words.
struct ManageMember {
    int64_t userId = 0;
    std::string username;
    std::string role;
    std::string joinedAt;

    // "队长", "副队长" or "队员" for the three roles the back end knows; any other role as sent.
    std::string roleText() const;
};

Decoded<ManageMember> readManageMember(JsonObjectReader& r);
void writeManageMember(JsonObjectWriter& w, const ManageMember& member);

// A pending invitation; only the name is shown.
struct TeamInvitation {
    int64_t id = 0;
    std::string username;
    std::string status;
};

Decoded<TeamInvitation> readTeamInvitation(JsonObjectReader& r);
void writeTeamInvitation(JsonObjectWriter& w, const TeamInvitation& invitation);

// Every key of the three records is required: one member without its role makes the whole reply
// unreadable.
struct TeamManagementData {
    std::vector<ManageMember> members;
    std::vector<TeamInvitation> invitations;
};

Decoded<TeamManagementData> readTeamManagementData(JsonObjectReader& r);
void writeTeamManagementData(JsonObjectWriter& w, const TeamManagementData& data);

} // namespace TeamManagement
