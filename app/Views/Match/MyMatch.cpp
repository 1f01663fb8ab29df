/*
 * Carries one of the user's matches from JSON into a MyMatch and back under the same keys, and
 * joins its fields into the two texts of a list row.
 */
#include "Views/Match/MyMatch.h"

#include <utility>

#include "Views/Match/MatchCentreText.h"

namespace MyMatches {

std::string MyMatch::titleText() const { return teamAName + " vs " + teamBName; }

// Only what the record holds: an empty field leaves no separator behind.
std::string MyMatch::subtitleText() const {
    std::string text;
    for (const std::string& part : {tournamentName, MatchCentre::statusText(status), startTime}) {
        if (part.empty()) continue;
        // The separator goes in front of a part, and only once text holds something: with no
        // tournament name the line starts at the status, as in "进行中 · 2026-12-14 19:00".
        if (!text.empty()) text += " · ";
        text += part;
    }
    return text;
}

Decoded<MyMatch> readMyMatch(JsonObjectReader& r) {
    MyMatch match;
    r.required("id", match.id);
    r.required("tournamentName", match.tournamentName);
    r.required("teamAName", match.teamAName);
    r.required("teamBName", match.teamBName);
    // Optional, unlike the other keys, so a match without a score can still be read.
    r.optional("score", match.score);
    r.required("status", match.status);
    r.required("startTime", match.startTime);
    return r.finish(std::move(match));
}

void writeMyMatch(JsonObjectWriter& w, const MyMatch& match) {
    w.always("id", match.id);
    w.always("tournamentName", match.tournamentName);
    w.always("teamAName", match.teamAName);
    w.always("teamBName", match.teamBName);
    w.whenPresent("score", match.score);
    w.always("status", match.status);
    w.always("startTime", match.startTime);
}

} // namespace MyMatches
