#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Coding/Coding.h"

namespace TeamMatch {

// A recruiting team as "/team/match" lists it, under camel keys ("gameName") or their snake forms
// ("game_name"). The win rate is a fraction (0.65 is 65 %); the position it recruits for is
// optional, everything else required.
struct MatchTeam {
    int64_t id = 0;
    std::string name;
    std::string gameName;
    int64_t memberCount = 0;
    double winRate = 0;
    std::string status;
    std::optional<std::string> needPosition;

    // "英雄联盟 · 5人 · 胜率65%", then " · 招募: " and the position when one is named. The rate is
    // cut to a whole percentage ("--" when it is no finite number).
    std::string detailText() const;
};

Decoded<MatchTeam> readMatchTeam(JsonObjectReader& r);
void writeMatchTeam(JsonObjectWriter& w, const MatchTeam& team);

} // namespace TeamMatch
