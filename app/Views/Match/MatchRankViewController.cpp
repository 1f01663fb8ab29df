/*
 * Gives the shared ranking screen its title and its source of rows. Each fetch requests the
 * ranking of the current `matchId` and passes the result, converted by `rowsOf`, to the reply.
 */
#include "Views/Match/MatchRankViewController.h"

#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "Views/Match/TeamRank.h"

MatchRankViewController::MatchRankViewController() : TeamRankingViewController({.title = "排行"}) {}

void MatchRankViewController::fetch(Reply reply) {
    // The reply is moved into the callback, so it outlives this call.
    NetworkService::request<std::vector<MatchRank::TeamRank>>(
        "/match/" + std::to_string(matchId) + "/rank", "GET", std::nullopt, listOf(MatchRank::readTeamRank),
        [reply = std::move(reply)](Result<std::vector<MatchRank::TeamRank>>&& result) {
            reply(rowsOf(std::move(result)));
        });
}
