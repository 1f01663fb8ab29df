/*
 * Holds the text and JSON side of one team's place in a match ranking. The reader fills a record
 * from six required keys and the writer puts the same keys back; the two text methods turn that
 * record into a row's title and figures.
 */
#include "Views/Match/TeamRank.h"

#include <utility>

#include "Utils/RankOrder.h"
#include "Views/Match/MatchCentreText.h"

namespace MatchRank {

std::string TeamRank::titleText() const {
    const std::string name = RankOrder::nameText(teamName);
    // The place is only tested here; the number printed is the rank itself.
    return RankOrder::place(rank) ? std::to_string(rank) + ". " + name : "- " + name;
}

std::string TeamRank::detailText() const {
    return "胜" + MatchCentre::figureText(wins) + "/负" + MatchCentre::figureText(losses) + " · " +
           std::to_string(points) + "分";
}

Decoded<TeamRank> readTeamRank(JsonObjectReader& r) {
    TeamRank item;
    r.required("rank", item.rank);
    r.required("teamId", item.teamId);
    r.required("teamName", item.teamName);
    r.required("wins", item.wins);
    r.required("losses", item.losses);
    r.required("points", item.points);
    return r.finish(std::move(item));
}

void writeTeamRank(JsonObjectWriter& w, const TeamRank& item) {
    w.always("rank", item.rank);
    w.always("teamId", item.teamId);
    w.always("teamName", item.teamName);
    w.always("wins", item.wins);
    w.always("losses", item.losses);
    w.always("points", item.points);
}

} // namespace MatchRank
