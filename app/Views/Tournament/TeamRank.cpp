/*
 * Maps one team's ranking between JSON and TeamRank, and puts teams in order of place. A rank of 0
 * or below is read as it came; only placeOf and sortByPlace, both through RankOrder::place, treat
 * it as no place.
 */
#include "Views/Tournament/TeamRank.h"

#include "Utils/RankOrder.h"

namespace TournamentRankings {

Decoded<TeamRank> readTeamRank(JsonObjectReader& r) {
    TeamRank rank;
    r.optional("rank", rank.rank);
    r.required("team_id", rank.teamId);
    r.required("team_name", rank.teamName);
    r.optional("logo", rank.logo);
    r.required("wins", rank.wins);
    r.required("losses", rank.losses);
    r.required("points", rank.points);
    return r.finish(std::move(rank));
}

void writeTeamRank(JsonObjectWriter& w, const TeamRank& rank) {
    w.whenPresent("rank", rank.rank);
    w.always("team_id", rank.teamId);
    w.always("team_name", rank.teamName);
    w.whenPresent("logo", rank.logo);
    w.always("wins", rank.wins);
    w.always("losses", rank.losses);
    w.always("points", rank.points);
}

std::optional<int> placeOf(const TeamRank& team) {
    if (RankOrder::place(team.rank)) return team.rank;
    return std::nullopt;
}

void sortByPlace(std::vector<TeamRank>& teams) {
    // Same test as placeOf, so the teams it gives no place are the ones sorted last.
    RankOrder::sortByPlace(teams, [](const TeamRank& team) { return RankOrder::place(team.rank); });
}

} // namespace TournamentRankings
