/*
 * Turns the team management reply into members and invitations, and writes them back out.
 * readTeamManagementData passes the reader of a single element along with each list, and each
 * reader fills a local record field by field before finish settles whether the record or an error
 * comes back. The writers go through the same fields in the same order.
 */
#include "Views/Team/TeamManagementData.h"

#include <utility>

namespace TeamManagement {

// The match is exact and case-sensitive: "captain" gives "队长", while "Captain" or an empty role
// comes back unchanged.
std::string ManageMember::roleText() const {
    if (role == "captain") return "队长";
    if (role == "vice_captain") return "副队长";
    if (role == "member") return "队员";
    return role;
}

Decoded<ManageMember> readManageMember(JsonObjectReader& r) {
    ManageMember member;
    r.required("userId", member.userId);
    r.required("username", member.username);
    r.required("role", member.role);
    r.required("joinedAt", member.joinedAt);
    return r.finish(std::move(member));
}

// The keys go out in snake case, user_id and joined_at, though the reader above names them userId
// and joinedAt.
void writeManageMember(JsonObjectWriter& w, const ManageMember& member) {
    w.always("user_id", member.userId);
    w.always("username", member.username);
    w.always("role", member.role);
    w.always("joined_at", member.joinedAt);
}

Decoded<TeamInvitation> readTeamInvitation(JsonObjectReader& r) {
    TeamInvitation invitation;
    r.required("id", invitation.id);
    r.required("username", invitation.username);
    r.required("status", invitation.status);
    return r.finish(std::move(invitation));
}

void writeTeamInvitation(JsonObjectWriter& w, const TeamInvitation& invitation) {
    w.always("id", invitation.id);
    w.always("username", invitation.username);
    w.always("status", invitation.status);
}

Decoded<TeamManagementData> readTeamManagementData(JsonObjectReader& r) {
    TeamManagementData data;
    r.required("members", data.members, readManageMember);
    r.required("invitations", data.invitations, readTeamInvitation);
    return r.finish(std::move(data));
}

void writeTeamManagementData(JsonObjectWriter& w, const TeamManagementData& data) {
    w.always("members", data.members, writeManageMember);
    w.always("invitations", data.invitations, writeTeamInvitation);
}

} // namespace TeamManagement
