/*
 * Holds the text and JSON side of one team's standing in a tournament. The reader fills a record
 * from seven required keys and the writer puts the same keys back; the title joins the rank mark
 * to the name, and the detail line lists the figures.
 */
#include "Views/Match/TeamRankItem.h"

#include <utility>

#include "Utils/RankOrder.h"
#include "Views/Match/MatchCentreText.h"

namespace TournamentRank {

std::string TeamRankItem::rankMark() const {
    switch (rank) {
    case 1: return "🥇";
    case 2: return "🥈";
    case 3: return "🥉";
    // Ranks below 1 land here too, hence the second test: 4 gives "4", 0 gives "-".
    default: return rank >= 1 ? std::to_string(rank) : "-";
    }
}

std::string TeamRankItem::titleText() const { return rankMark() + "  " + RankOrder::nameText(teamName); }

std::string TeamRankItem::detailText() const {
    // Points bypass figureText because a negative total is a real figure here, not an unknown one.
    return "场次: " + MatchCentre::figureText(played) + " 胜: " + MatchCentre::figureText(won) +
           " 负: " + MatchCentre::figureText(lost) + " 积分: " + std::to_string(points);
}

Decoded<TeamRankItem> readTeamRankItem(JsonObjectReader& r) {
    TeamRankItem item;
    r.required("rank", item.rank);
    r.required("teamId", item.teamId);
    r.required("teamName", item.teamName);
    r.required("played", item.played);
    r.required("won", item.won);
    r.required("lost", item.lost);
    r.required("points", item.points);
    return r.finish(std::move(item));
}

void writeTeamRankItem(JsonObjectWriter& w, const TeamRankItem& item) {
    w.always("rank", item.rank);
    w.always("teamId", item.teamId);
    w.always("teamName", item.teamName);
    w.always("played", item.played);
    w.always("won", item.won);
    w.always("lost", item.lost);
    w.always("points", item.points);
}

} // namespace TournamentRank
