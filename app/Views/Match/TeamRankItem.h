#pragma once

#include <cstdint>
#include <string>

#include "Models/Coding/Coding.h"

namespace TournamentRank {

// One team's standing in a tournament as "/tournament/{id}/rank" lists it, under camel keys or
// their snake forms; all seven required.
struct TeamRankItem {
    int64_t rank = 0;
    int64_t teamId = 0;
    std::string teamName;
    int64_t played = 0;
    int64_t won = 0;
    int64_t lost = 0;
    int64_t points = 0;

    // By the rank sent, not the row: "🥇", "🥈", "🥉" for 1 to 3, else the number itself; "-" for a
    // team without a place (below 1).
    std::string rankMark() const;
    // The mark, two spaces and the name ("--" for a team sent without one).
    std::string titleText() const;
    // "场次: 5 胜: 3 负: 2 积分: 9"; a count not known (negative) reads "-".
    std::string detailText() const;
};

Decoded<TeamRankItem> readTeamRankItem(JsonObjectReader& r);
void writeTeamRankItem(JsonObjectWriter& w, const TeamRankItem& item);

} // namespace TournamentRank
