#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace TournamentRankings {

// One team of a tournament's rankings as "/tournaments/{id}/rankings" lists it. Every member but
// the place and the logo is required. The page orders and medals the teams by `rank` (a team
// without a place, or with none above 0, comes last) and shows letters, not the logo.
struct TeamRank {
    std::optional<int> rank;
    int64_t teamId = 0;
    std::string teamName;
    std::optional<std::string> logo;
    int wins = 0;
    int losses = 0;
    int points = 0;
};

Decoded<TeamRank> readTeamRank(JsonObjectReader& r);
void writeTeamRank(JsonObjectWriter& w, const TeamRank& rank);

// The team's place from 1, or none when the reply gives it no place.
std::optional<int> placeOf(const TeamRank& team);
// The teams by place, best first; teams of the same place, and those without one (last), keep
// the reply's order (RankOrder).
void sortByPlace(std::vector<TeamRank>& teams);

} // namespace TournamentRankings
