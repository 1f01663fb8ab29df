/*
 * Makes the display texts of a match and maps it to and from JSON. readMatch and writeMatch use
 * the same keys, so a change to one belongs in the other.
 */
#include "Views/Tournament/ScheduleMatch.h"

#include <utility>

namespace TournamentSchedule {

namespace {

// The presence test comes first, so an empty score is not read. A score of 0 is a real one and
// prints as "0".
std::string scheduleScore(const std::optional<int64_t>& score) {
    return score && *score >= 0 ? std::to_string(*score) : "-";
}

} // namespace

std::string Match::scoreText() const { return scheduleScore(scoreA) + " : " + scheduleScore(scoreB); }

std::string Match::roundText() const {
    if (round == "group") return "小组赛";
    if (round == "knockout") return "淘汰赛";
    if (round == "final") return "决赛";
    return round;
}

Decoded<Match> readMatch(JsonObjectReader& r) {
    Match match;
    r.required("id", match.id);
    r.required("round", match.round);
    r.required("team_a", match.teamA);
    r.required("team_b", match.teamB);
    r.optional("score_a", match.scoreA);
    r.optional("score_b", match.scoreB);
    r.required("start_time", match.startTime);
    r.required("status", match.status);
    return r.finish(std::move(match));
}

void writeMatch(JsonObjectWriter& w, const Match& match) {
    w.always("id", match.id);
    w.always("round", match.round);
    w.always("team_a", match.teamA);
    w.always("team_b", match.teamB);
    // A negative score is handed on unchanged, since the hyphen exists in scoreText alone.
    w.whenPresent("score_a", match.scoreA);
    w.whenPresent("score_b", match.scoreB);
    w.always("start_time", match.startTime);
    w.always("status", match.status);
}

} // namespace TournamentSchedule
