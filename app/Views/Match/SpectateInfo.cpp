/*
 * Maps a spectated match and its events between JSON and structs, the match's reader and writer
 * handing each event to the event's own pair. Both display texts come from the shared MatchCentre
 * helpers.
 */
#include "Views/Match/SpectateInfo.h"

#include <utility>

#include "Views/Match/MatchCentreText.h"

namespace MatchSpectate {

std::string SpectateEvent::lineText() const { return MatchCentre::minuteLine(minute, " - ", text); }

Decoded<SpectateEvent> readSpectateEvent(JsonObjectReader& r) {
    SpectateEvent event;
    r.required("minute", event.minute);
    r.required("text", event.text);
    return r.finish(std::move(event));
}

void writeSpectateEvent(JsonObjectWriter& w, const SpectateEvent& event) {
    // The number goes out as held, negative included, so an event before the start is still one
    // when read again.
    w.always("minute", event.minute);
    w.always("text", event.text);
}

std::string SpectateInfo::scoreText() const { return MatchCentre::scoreText(teamAScore, teamBScore); }

Decoded<SpectateInfo> readSpectateInfo(JsonObjectReader& r) {
    SpectateInfo info;
    r.required("id", info.id);
    r.required("teamAScore", info.teamAScore);
    r.required("teamBScore", info.teamBScore);
    r.required("status", info.status);
    r.required("streamUrl", info.streamUrl);
    // The element reader is passed along, so a change to an event's keys belongs in
    // readSpectateEvent and writeSpectateEvent, not here.
    r.required("events", info.events, readSpectateEvent);
    return r.finish(std::move(info));
}

void writeSpectateInfo(JsonObjectWriter& w, const SpectateInfo& info) {
    w.always("id", info.id);
    w.always("teamAScore", info.teamAScore);
    w.always("teamBScore", info.teamBScore);
    w.always("status", info.status);
    w.always("streamUrl", info.streamUrl);
    w.always("events", info.events, writeSpectateEvent);
}

} // namespace MatchSpectate
