/*
 * Reads a recruiting team from JSON, writes it back under the same keys, and builds the detail
 * line of its list row.
 */
#include "Views/Match/MatchTeam.h"

#include <utility>

#include "Models/WholePercent.h"

namespace TeamMatch {

std::string MatchTeam::detailText() const {
    std::string text = gameName + " · " + std::to_string(memberCount) + "人 · 胜率" + WholePercent::text(winRate) + "%";
    // Presence decides, not content: a position that is set but empty still adds the label.
    if (needPosition) text += " · 招募: " + *needPosition;
    return text;
}

Decoded<MatchTeam> readMatchTeam(JsonObjectReader& r) {
    MatchTeam team;
    r.required("id", team.id);
    r.required("name", team.name);
    r.required("gameName", team.gameName);
    r.required("memberCount", team.memberCount);
    r.required("winRate", team.winRate);
    r.required("status", team.status);
    // The one key a team may lack; needPosition then stays nullopt and detailText ends at the win
    // rate.
    r.optional("needPosition", team.needPosition);
    return r.finish(std::move(team));
}

void writeMatchTeam(JsonObjectWriter& w, const MatchTeam& team) {
    w.always("id", team.id);
    w.always("name", team.name);
    w.always("gameName", team.gameName);
    w.always("memberCount", team.memberCount);
    w.always("winRate", team.winRate);
    w.always("status", team.status);
    w.whenPresent("needPosition", team.needPosition);
}

} // namespace TeamMatch
