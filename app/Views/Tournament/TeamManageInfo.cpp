/*
 * Translates a team and its members between JSON and structs, with one read and one write function
 * per struct. The team functions pass the member functions along for the "members" list, so a
 * member has the same four keys in both directions. In a team only the description and the logo
 * may be missing.
 */
#include "Views/Tournament/TeamManageInfo.h"

#include <utility>

namespace TeamManage {

std::string TeamManageMember::roleText() const {
    // The match is exact: "captain" gives the first title, while "Captain", an empty text or an
    // unknown role falls through to the ordinary member's title.
    if (role == "captain") return "队长";
    if (role == "vice_captain") return "副队长";
    return "队员";
}

Decoded<TeamManageMember> readTeamManageMember(JsonObjectReader& r) {
    TeamManageMember member;
    r.required("user_id", member.userId);
    r.required("name", member.name);
    r.required("role", member.role);
    r.required("joined_at", member.joinedAt);
    return r.finish(std::move(member));
}

void writeTeamManageMember(JsonObjectWriter& w, const TeamManageMember& member) {
    w.always("user_id", member.userId);
    w.always("name", member.name);
    w.always("role", member.role);
    w.always("joined_at", member.joinedAt);
}

Decoded<TeamManageInfo> readTeamManageInfo(JsonObjectReader& r) {
    TeamManageInfo team;
    r.required("id", team.id);
    r.required("name", team.name);
    r.optional("description", team.description);
    r.optional("logo", team.logo);
    r.required("members", team.members, readTeamManageMember);
    r.required("wins", team.wins);
    r.required("losses", team.losses);
    return r.finish(std::move(team));
}

void writeTeamManageInfo(JsonObjectWriter& w, const TeamManageInfo& team) {
    w.always("id", team.id);
    w.always("name", team.name);
    w.whenPresent("description", team.description);
    w.whenPresent("logo", team.logo);
    w.always("members", team.members, writeTeamManageMember);
    w.always("wins", team.wins);
    w.always("losses", team.losses);
}

} // namespace TeamManage
