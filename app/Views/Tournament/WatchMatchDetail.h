#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace WatchMatch {

// A tournament match as the match viewer reads "/tournaments/matches/{id}": the teams, the scores
// (either may be missing or null), the stage text and the stream's address. Every other member is
// required, so a reply without the second team's name does not read.
struct MatchDetail {
    int64_t id = 0;
    std::string teamAName;
    std::string teamBName;
    std::optional<int64_t> scoreA;
    std::optional<int64_t> scoreB;
    std::string stage;
    std::string streamUrl;

    // "3 : 0"; a score missing, or below 0, is not known yet ("-"), as on the schedule's cards.
    std::string scoreText() const;
};

Decoded<MatchDetail> readMatchDetail(JsonObjectReader& r);
void writeMatchDetail(JsonObjectWriter& w, const MatchDetail& match);

} // namespace WatchMatch
