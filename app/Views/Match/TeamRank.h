#pragma once

#include <cstdint>
#include <string>

#include "Models/Coding/Coding.h"

namespace MatchRank {

// One team's place in a match's ranking as "/match/{id}/rank" lists it, under camel keys or their
// snake forms; all six required. The team id is read but not used.
struct TeamRank {
    int64_t rank = 0;
    int64_t teamId = 0;
    std::string teamName;
    int64_t wins = 0;
    int64_t losses = 0;
    int64_t points = 0;

    // "2. 雷霆战队": the place sent, not the row's; a team without a place (below 1) reads "- 雷霆战队",
    // one without a name "2. --".
    std::string titleText() const;
    // "胜3/负2 · 9分"; a count not known (negative) reads "-", points keep their sign.
    std::string detailText() const;
};

Decoded<TeamRank> readTeamRank(JsonObjectReader& r);
void writeTeamRank(JsonObjectWriter& w, const TeamRank& rank);

} // namespace MatchRank
