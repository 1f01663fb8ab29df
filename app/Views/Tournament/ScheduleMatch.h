#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace TournamentSchedule {

// One match of a tournament's schedule as "/tournaments/{id}/matches?round=" lists it. The start
// time is shown as sent, the round in words; either score may be missing or null.
struct Match {
    int64_t id = 0;
    std::string round;
    std::string teamA;
    std::string teamB;
    std::optional<int64_t> scoreA;
    std::optional<int64_t> scoreB;
    std::string startTime;
    std::string status;

    // "2 : 1"; a score not known yet (missing, or below 0) is a hyphen ("- : -", "3 : -").
    std::string scoreText() const;
    // "小组赛", "淘汰赛" or "决赛"; a round of another name as sent.
    std::string roundText() const;
    // Only the exact texts count: "Live" is a match that has not started.
    bool isLive() const { return status == "live"; }
    bool isFinished() const { return status == "finished"; }
};

Decoded<Match> readMatch(JsonObjectReader& r);
void writeMatch(JsonObjectWriter& w, const Match& match);

} // namespace TournamentSchedule
