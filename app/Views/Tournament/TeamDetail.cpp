/*
 * Reads and writes a team and its members as JSON, and words a member's role. The team functions
 * pass the member functions along for the list, so each entry goes through the same mapping as a
 * single member.
 */
#include "Views/Tournament/TeamDetail.h"

#include <utility>

namespace TeamDetail {

std::string TeamMember::roleText() const {
    // The comparison is exact, so "Captain" or an empty role falls through to the plain member's
    // text.
    if (role == "captain") return "队长";
    if (role == "vice_captain") return "副队长";
    return "队员";
}

Decoded<TeamMember> readTeamMember(JsonObjectReader& r) {
    TeamMember member;
    r.required("user_id", member.userId);
    r.required("username", member.username);
    r.required("role", member.role);
    r.optional("avatar", member.avatar);
    return r.finish(std::move(member));
}

void writeTeamMember(JsonObjectWriter& w, const TeamMember& member) {
    w.always("user_id", member.userId);
    w.always("username", member.username);
    w.always("role", member.role);
    w.whenPresent("avatar", member.avatar);
}

Decoded<TeamDetail> readTeamDetail(JsonObjectReader& r) {
    TeamDetail team;
    r.required("id", team.id);
    r.required("name", team.name);
    r.optional("logo", team.logo);
    r.optional("description", team.description);
    // The member reader is passed as a function and applies its own required keys to an entry.
    r.required("members", team.members, readTeamMember);
    r.required("wins", team.wins);
    r.required("losses", team.losses);
    r.required("ranking", team.ranking);
    // Moved, so that the strings and the member list need not be copied.
    return r.finish(std::move(team));
}

void writeTeamDetail(JsonObjectWriter& w, const TeamDetail& team) {
    w.always("id", team.id);
    w.always("name", team.name);
    w.whenPresent("logo", team.logo);
    w.whenPresent("description", team.description);
    w.always("members", team.members, writeTeamMember);
    w.always("wins", team.wins);
    w.always("losses", team.losses);
    w.always("ranking", team.ranking);
}

} // namespace TeamDetail
