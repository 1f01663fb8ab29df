#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace MatchDetail {

// One event of a match's timeline, under camel keys or their snake forms; all four required.
struct MatchEvent {
    int64_t minute = 0;
    std::string type;
    std::string team;
    std::string description;

    // "12' [击杀] 狼队": the brackets and blanks stay when the type or team is empty; a minute not
    // known yet (negative) is left out.
    std::string titleText() const;
};

Decoded<MatchEvent> readMatchEvent(JsonObjectReader& r);
void writeMatchEvent(JsonObjectWriter& w, const MatchEvent& event);

// One match of the match centre as "/match/{id}" reads it: the teams and their scores, the status
// (shown in words) and start time as sent, the tournament (read, not shown) and the event timeline. Every member
// is required, so a reply whose one event lacks its team does not read.
struct MatchDetail {
    int64_t id = 0;
    std::string teamAName;
    std::string teamBName;
    int64_t teamAScore = 0;
    int64_t teamBScore = 0;
    std::string status;
    std::string startTime;
    std::string tournamentName;
    std::vector<MatchEvent> events;

    // "2 : 1"; a score not known yet (negative) reads "-".
    std::string scoreText() const;
};

Decoded<MatchDetail> readMatchDetail(JsonObjectReader& r);
void writeMatchDetail(JsonObjectWriter& w, const MatchDetail& match);

} // namespace MatchDetail
