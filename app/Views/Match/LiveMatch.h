#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace MatchWatch {

// One live entry of "/match/{id}/live", under camel keys or their snake forms. Either score may be
// missing or null, and the stream's address too (the board plays nothing); the rest is required.
struct LiveMatch {
    int64_t id = 0;
    std::string teamA;
    std::string teamB;
    std::optional<int64_t> scoreA;
    std::optional<int64_t> scoreB;
    std::string status;
    std::optional<std::string> streamUrl;
    int64_t viewerCount = 0;

    // "狼队 3 : 0 虎队\n<status>" when either score is known (the other, not known, reads "-":
    // "狼队 3 : - 虎队"), else "狼队 VS 虎队\n<status>"; the status in words, a negative score "-".
    std::string infoText() const;
    // "👁 12860", in full digits.
    std::string viewerText() const;
};

Decoded<LiveMatch> readLiveMatch(JsonObjectReader& r);
void writeLiveMatch(JsonObjectWriter& w, const LiveMatch& match);

} // namespace MatchWatch
