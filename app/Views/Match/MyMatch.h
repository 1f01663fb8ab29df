#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace MyMatches {

// One of the user's matches as "/match/my" lists it, under camel keys ("teamAName") or their snake
// forms ("team_a_name"). The score is read but never shown; every other member is required.
struct MyMatch {
    int64_t id = 0;
    std::string tournamentName;
    std::string teamAName;
    std::string teamBName;
    std::optional<std::string> score;
    std::string status;
    std::string startTime;

    // Only the exact word: "Live" is not live.
    bool isLive() const { return status == "live"; }
    // "狼队 vs 虎队".
    std::string titleText() const;
    // "周末挑战赛 · 进行中 · 2026-12-14 19:00": the status in words, the time as sent.
    std::string subtitleText() const;
};

Decoded<MyMatch> readMyMatch(JsonObjectReader& r);
void writeMyMatch(JsonObjectWriter& w, const MyMatch& match);

} // namespace MyMatches
