/*
 * Decodes and encodes a match with its timeline, and words its scores and event titles through
 * MatchCentre. The match functions hand the event functions to the reader and writer, so each
 * event goes through the same field list in both directions.
 */
#include "Views/Match/MatchDetail.h"

#include <utility>

#include "Views/Match/MatchCentreText.h"

namespace MatchDetail {

std::string MatchEvent::titleText() const {
    // The tag holds at least "[] ", so the "no description" text of `minuteLine` is not reached
    // from here. With minute 12 the result is "12' [击杀] 狼队", with -1 it is "[击杀] 狼队".
    const std::string tag = "[" + type + "] " + team;
    return MatchCentre::minuteLine(minute, " ", tag);
}

Decoded<MatchEvent> readMatchEvent(JsonObjectReader& r) {
    MatchEvent event;
    r.required("minute", event.minute);
    r.required("type", event.type);
    r.required("team", event.team);
    r.required("description", event.description);
    return r.finish(std::move(event));
}

void writeMatchEvent(JsonObjectWriter& w, const MatchEvent& event) {
    w.always("minute", event.minute);
    w.always("type", event.type);
    w.always("team", event.team);
    w.always("description", event.description);
}

std::string MatchDetail::scoreText() const { return MatchCentre::scoreText(teamAScore, teamBScore); }

Decoded<MatchDetail> readMatchDetail(JsonObjectReader& r) {
    MatchDetail match;
    r.required("id", match.id);
    r.required("teamAName", match.teamAName);
    r.required("teamBName", match.teamBName);
    r.required("teamAScore", match.teamAScore);
    r.required("teamBScore", match.teamBScore);
    r.required("status", match.status);
    r.required("startTime", match.startTime);
    r.required("tournamentName", match.tournamentName);
    // `readMatchEvent` is passed as the element reader; a field made optional there also loosens
    // what a whole match needs to read.
    r.required("events", match.events, readMatchEvent);
    return r.finish(std::move(match));
}

void writeMatchDetail(JsonObjectWriter& w, const MatchDetail& match) {
    w.always("id", match.id);
    w.always("teamAName", match.teamAName);
    w.always("teamBName", match.teamBName);
    w.always("teamAScore", match.teamAScore);
    w.always("teamBScore", match.teamBScore);
    w.always("status", match.status);
    w.always("startTime", match.startTime);
    w.always("tournamentName", match.tournamentName);
    w.always("events", match.events, writeMatchEvent);
}

} // namespace MatchDetail
