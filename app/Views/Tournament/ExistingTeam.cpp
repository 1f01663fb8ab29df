/*
 * Maps a team to and from JSON; reader and writer use the same seven keys, so a key changed in one
 * must change in the other.
 */
#include "Views/Tournament/ExistingTeam.h"

namespace TeamJoin {

Decoded<ExistingTeam> readExistingTeam(JsonObjectReader& r) {
    ExistingTeam team;
    r.required("id", team.id);
    r.required("name", team.name);
    r.optional("logo", team.logo);
    r.required("members", team.members);
    r.required("max_members", team.maxMembers);
    r.required("wins", team.wins);
    r.required("losses", team.losses);
    return r.finish(std::move(team));
}

void writeExistingTeam(JsonObjectWriter& w, const ExistingTeam& team) {
    w.always("id", team.id);
    w.always("name", team.name);
    // An absent logo leaves its key out, which the reader accepts.
    w.whenPresent("logo", team.logo);
    w.always("members", team.members);
    w.always("max_members", team.maxMembers);
    w.always("wins", team.wins);
    w.always("losses", team.losses);
}

} // namespace TeamJoin
