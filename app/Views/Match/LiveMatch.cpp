/*
 * Decodes and encodes one live match entry and builds the two texts shown for it. Reading and
 * writing use the same keys, and an absent score or stream address stays an empty optional in
 * between, so it is not mistaken for 0 or an empty address.
 */
#include "Views/Match/LiveMatch.h"

#include <utility>

#include "Views/Match/MatchCentreText.h"

namespace MatchWatch {

// Tests presence, not value: two scores sent as -1 give "- : -", while two absent ones give "VS".
std::string LiveMatch::infoText() const {
    const std::string state = MatchCentre::statusText(status);
    // A score the entry does not carry is not known: "-", never a 0 the team did not score.
    if (scoreA || scoreB)
        return teamA + " " + MatchCentre::scoreText(scoreA.value_or(-1), scoreB.value_or(-1)) + " " + teamB + "\n" +
               state;
    return teamA + " VS " + teamB + "\n" + state;
}

std::string LiveMatch::viewerText() const { return "👁 " + std::to_string(viewerCount); }

Decoded<LiveMatch> readLiveMatch(JsonObjectReader& r) {
    LiveMatch match;
    r.required("id", match.id);
    r.required("teamA", match.teamA);
    r.required("teamB", match.teamB);
    r.optional("scoreA", match.scoreA);
    r.optional("scoreB", match.scoreB);
    r.required("status", match.status);
    r.optional("streamUrl", match.streamUrl);
    r.required("viewerCount", match.viewerCount);
    // No read above is checked on its own; the outcome comes from `finish`, so it goes last.
    return r.finish(std::move(match));
}

void writeLiveMatch(JsonObjectWriter& w, const LiveMatch& match) {
    w.always("id", match.id);
    w.always("teamA", match.teamA);
    w.always("teamB", match.teamB);
    w.whenPresent("scoreA", match.scoreA);
    w.whenPresent("scoreB", match.scoreB);
    w.always("status", match.status);
    w.whenPresent("streamUrl", match.streamUrl);
    w.always("viewerCount", match.viewerCount);
}

} // namespace MatchWatch
