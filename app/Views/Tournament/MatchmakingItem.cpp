/*
 * Reads and writes a matchmaking result as JSON, under the same seven keys both ways, and turns
 * its two percentages into the words the card shows.
 */
#include "Views/Tournament/MatchmakingItem.h"

#include <utility>

#include "Utils/NumberText.h"

namespace TeamMatchmaking {

// A score of 87.9 reads 87 here, while the same value as a win rate reads 88.
std::string MatchmakingItem::scoreText() const { return "匹配度 " + wholeNumberText(matchingScore) + "%"; }

std::string MatchmakingItem::winRateText() const { return "胜率 " + roundedWholeText(winRate) + "%"; }

Decoded<MatchmakingItem> readMatchmakingItem(JsonObjectReader& r) {
    MatchmakingItem item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("avatar", item.avatar);
    r.required("skill_level", item.skillLevel);
    r.required("win_rate", item.winRate);
    r.required("game_name", item.gameName);
    r.required("matching_score", item.matchingScore);
    // The reads above hand back nothing that is checked here; finish settles whether the caller
    // gets the item or an error.
    return r.finish(std::move(item));
}

void writeMatchmakingItem(JsonObjectWriter& w, const MatchmakingItem& item) {
    w.always("id", item.id);
    w.always("name", item.name);
    w.whenPresent("avatar", item.avatar);
    w.always("skill_level", item.skillLevel);
    w.always("win_rate", item.winRate);
    w.always("game_name", item.gameName);
    w.always("matching_score", item.matchingScore);
}

} // namespace TeamMatchmaking
