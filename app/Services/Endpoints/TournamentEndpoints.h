#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/TournamentModels.h"
#include "Services/NetworkService.h"

// Tournaments: the filtered list, one tournament with its matches and ranking, the banner
// tournaments, registering and withdrawing, and the user's own tournaments. The lists are plain
// arrays although "page" and "page_size" go out.
namespace NetworkService {

// `status` is a raw value of TournamentStatus.
void getTournaments(std::optional<std::string> status, std::optional<int64_t> gameId,
                    std::optional<std::string> keyword, int page, int pageSize,
                    Completion<std::vector<TournamentItem>> completion);
// Page 1 of 20.
inline void getTournaments(std::optional<std::string> status, std::optional<int64_t> gameId,
                           std::optional<std::string> keyword, Completion<std::vector<TournamentItem>> completion) {
    getTournaments(std::move(status), gameId, std::move(keyword), 1, 20, std::move(completion));
}
void getTournamentDetail(int64_t id, Completion<TournamentItem> completion);
void getTournamentMatches(int64_t tournamentId, Completion<std::vector<TournamentMatchItem>> completion);
void getTournamentRanking(int64_t tournamentId, Completion<std::vector<TournamentRankingItem>> completion);
void getTournamentBanners(Completion<std::vector<TournamentItem>> completion);
// Without a team name or teammates the body is an empty JSON object.
void registerTournament(int64_t tournamentId, std::optional<std::string> teamName,
                        std::optional<std::vector<int64_t>> teammates, Completion<bool> completion);
void unregisterTournament(int64_t tournamentId, Completion<bool> completion);
void getMyTournaments(int page, int pageSize, Completion<std::vector<TournamentItem>> completion);
// Page 1 of 20.
inline void getMyTournaments(Completion<std::vector<TournamentItem>> completion) {
    getMyTournaments(1, 20, std::move(completion));
}

// Makes an esports team for a tournament: "name", "max_members" and "tournament_id" always,
// "description" only when given. The reply is the new team's id.
void createTeam(std::string name, std::optional<std::string> description, int maxMembers, int64_t tournamentId,
                Completion<int64_t> completion);
// Enters a tournament with a team ("team_id" and "tournament_id" in the body).
void joinTournament(int64_t tournamentId, int64_t teamId, Completion<bool> completion);

} // namespace NetworkService
