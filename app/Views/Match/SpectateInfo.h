#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/Coding/Coding.h"

namespace MatchSpectate {

// One event of a spectated match, under camel keys or their snake forms; both required.
struct SpectateEvent {
    int64_t minute = 0;
    std::string text;

    // "12' - 狼队 拿下一血"; an event before the start (a negative minute) shows its text alone.
    std::string lineText() const;
};

Decoded<SpectateEvent> readSpectateEvent(JsonObjectReader& r);
void writeSpectateEvent(JsonObjectWriter& w, const SpectateEvent& event);

// A live match as "/match/{id}/spectate" reads it: the scores, the status (shown in words), the stream's
// address and the events in the order sent. All six members are required.
struct SpectateInfo {
    int64_t id = 0;
    int64_t teamAScore = 0;
    int64_t teamBScore = 0;
    std::string status;
    std::string streamUrl;
    std::vector<SpectateEvent> events;

    // "1 : 1"; a score not known yet (negative) reads "-".
    std::string scoreText() const;
};

Decoded<SpectateInfo> readSpectateInfo(JsonObjectReader& r);
void writeSpectateInfo(JsonObjectWriter& w, const SpectateInfo& info);

} // namespace MatchSpectate
