/*
 * Feeds the ranking screen with one tournament's standings: fetch asks for the rank path of the
 * tournament id, decodes the list of records and passes the result on as rows.
 */
#include "Views/Match/TournamentRankViewController.h"

#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "Views/Match/TeamRankItem.h"

TournamentRankViewController::TournamentRankViewController(int64_t tournamentId)
    : TeamRankingViewController({.title = "战队排行", .detailBelow = true, .opensTeam = true}),
      tournamentId(tournamentId) {}

void TournamentRankViewController::fetch(Reply reply) {
    NetworkService::request<std::vector<TournamentRank::TeamRankItem>>(
        "/tournament/" + std::to_string(tournamentId) + "/rank", "GET", std::nullopt,
        listOf(TournamentRank::readTeamRankItem),
        [reply = std::move(reply)](Result<std::vector<TournamentRank::TeamRankItem>>&& result) {
            // A failure goes through rowsOf as well and reaches the reply as an error. rowsOf is
            // static, so the callback holds the reply and not the controller.
            reply(rowsOf(std::move(result)));
        });
}
