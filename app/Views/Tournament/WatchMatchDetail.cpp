/*
 * Turns match details into and out of JSON and formats their score line. Reader and writer use the
 * same keys, so a key changed in one must change in the other.
 */
#include "Views/Tournament/WatchMatchDetail.h"

#include <utility>

namespace WatchMatch {

namespace {

// As the schedule's cards: a score not given (or below 0) reads "-", not 0.
std::string watchedScore(const std::optional<int64_t>& score) {
    // The presence test comes first, so an empty optional is never dereferenced. 0 gives "0", -1
    // gives "-".
    return score && *score >= 0 ? std::to_string(*score) : "-";
}

} // namespace

// Each side is formatted alone: 3 against a missing score gives "3 : -".
std::string MatchDetail::scoreText() const { return watchedScore(scoreA) + " : " + watchedScore(scoreB); }

Decoded<MatchDetail> readMatchDetail(JsonObjectReader& r) {
    MatchDetail match;
    r.required("id", match.id);
    r.required("team_a_name", match.teamAName);
    r.required("team_b_name", match.teamBName);
    r.optional("score_a", match.scoreA);
    r.optional("score_b", match.scoreB);
    r.required("stage", match.stage);
    r.required("stream_url", match.streamUrl);
    return r.finish(std::move(match));
}

void writeMatchDetail(JsonObjectWriter& w, const MatchDetail& match) {
    w.always("id", match.id);
    w.always("team_a_name", match.teamAName);
    w.always("team_b_name", match.teamBName);
    // A missing score is handled apart from the required members, matching the optional reads
    // above.
    w.whenPresent("score_a", match.scoreA);
    w.whenPresent("score_b", match.scoreB);
    w.always("stage", match.stage);
    w.always("stream_url", match.streamUrl);
}

} // namespace WatchMatch
