#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace TeamMatchmaking {

// A team or a player the matchmaking found. Every key but "avatar" is required. The win rate and
// the match score are percentages (65.0 is 65 %).
struct MatchmakingItem {
    int64_t id = 0;
    std::string name;
    std::optional<std::string> avatar;
    int64_t skillLevel = 0;
    double winRate = 0;
    std::string gameName;
    double matchingScore = 0;

    // "匹配度 87%": the score cut to a whole number ("--" when it is no finite number).
    std::string scoreText() const;
    // "胜率 63%": the rate rounded as printf's "%.0f" rounds ("--" when it is no finite number).
    std::string winRateText() const;
};

Decoded<MatchmakingItem> readMatchmakingItem(JsonObjectReader& r);
void writeMatchmakingItem(JsonObjectWriter& w, const MatchmakingItem& item);

} // namespace TeamMatchmaking
