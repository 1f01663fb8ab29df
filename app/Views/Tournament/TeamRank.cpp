#include "Views/Tournament/TeamRank.h"

namespace TournamentRankings {

Decoded<TeamRank> readTeamRank(JsonObjectReader& r)
{
    TeamRank rank;
    r.required("rank", rank.rank);
    r.required("team_id", rank.teamId);
    r.required("team_name", rank.teamName);
    r.optional("logo", rank.logo);
    r.required("wins", rank.wins);
    r.required("losses", rank.losses);
    r.required("points", rank.points);
    return r.finish(std::move(rank));
}

void writeTeamRank(JsonObjectWriter& w, const TeamRank& rank)
{
    w.always("rank", rank.rank);
    w.always("team_id", rank.teamId);
    w.always("team_name", rank.teamName);
    w.whenPresent("logo", rank.logo);
    w.always("wins", rank.wins);
    w.always("losses", rank.losses);
    w.always("points", rank.points);
}

} // namespace TournamentRankings
