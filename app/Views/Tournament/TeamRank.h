#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace TournamentRankings {

// One team of a tournament's rankings as "/tournaments/{id}/rankings" lists it. Every member but
// the logo is required. The page shows the row's place in the list, not `rank`, and letters, not
// the logo.
struct TeamRank {
    int rank = 0;
    int64_t teamId = 0;
    std::string teamName;
    std::optional<std::string> logo;
    int wins = 0;
    int losses = 0;
    int points = 0;
};

Decoded<TeamRank> readTeamRank(JsonObjectReader& r);
void writeTeamRank(JsonObjectWriter& w, const TeamRank& rank);

} // namespace TournamentRankings
