/*
 * Turns tournament and team calls into HTTP requests and keeps no state of its own. Each function
 * builds a path, packs its arguments into Params or passes nullopt when there are none to send,
 * and hands on the caller's completion. Calls that read data back go through request<T>, with
 * listOf around the item reader for arrays; those that only report success or failure go through
 * requestSimple. Ids, pages and sizes go out as given, with no range check here.
 */
#include "Services/Endpoints/TournamentEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

void getTournaments(std::optional<std::string> status, std::optional<int64_t> gameId,
                    std::optional<std::string> keyword, int page, int pageSize,
                    Completion<std::vector<TournamentItem>> completion) {
    // Both paging values go out on each call, while a filter without a value adds no key: with
    // only a gameId of 7 the parameters are page, page_size and game_id.
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "status", std::move(status));
    addIfPresent(params, "game_id", gameId);
    addIfPresent(params, "keyword", std::move(keyword));
    request<std::vector<TournamentItem>>("/tournament/list", "GET", std::move(params), listOf(readTournamentItem),
                                         std::move(completion));
}

void getTournamentDetail(int64_t id, Completion<TournamentItem> completion) {
    // The id is an integer, so its text needs no escaping and can't be mistaken for the fixed
    // words (list, banners, my) under the same prefix: 42 gives "/tournament/42".
    request<TournamentItem>("/tournament/" + std::to_string(id), "GET", std::nullopt, readTournamentItem,
                            std::move(completion));
}

void getTournamentMatches(int64_t tournamentId, Completion<std::vector<TournamentMatchItem>> completion) {
    request<std::vector<TournamentMatchItem>>("/tournament/" + std::to_string(tournamentId) + "/matches", "GET",
                                              std::nullopt, listOf(readTournamentMatchItem), std::move(completion));
}

void getTournamentRanking(int64_t tournamentId, Completion<std::vector<TournamentRankingItem>> completion) {
    request<std::vector<TournamentRankingItem>>("/tournament/" + std::to_string(tournamentId) + "/ranking", "GET",
                                                std::nullopt, listOf(readTournamentRankingItem), std::move(completion));
}

void getTournamentBanners(Completion<std::vector<TournamentItem>> completion) {
    request<std::vector<TournamentItem>>("/tournament/banners", "GET", std::nullopt, listOf(readTournamentItem),
                                         std::move(completion));
}

void registerTournament(int64_t tournamentId, std::optional<std::string> teamName,
                        std::optional<std::vector<int64_t>> teammates, Completion<bool> completion) {
    Params params;
    addIfPresent(params, "team_name", std::move(teamName));
    addIfPresent(params, "teammates", std::move(teammates));
    requestSimple("/tournament/" + std::to_string(tournamentId) + "/register", "POST", std::move(params),
                  std::move(completion));
}

void unregisterTournament(int64_t tournamentId, Completion<bool> completion) {
    // Same path as registerTournament; only the verb tells withdrawing from registering, so the
    // two paths have to change together.
    requestSimple("/tournament/" + std::to_string(tournamentId) + "/register", "DELETE", std::nullopt,
                  std::move(completion));
}

void getMyTournaments(int page, int pageSize, Completion<std::vector<TournamentItem>> completion) {
    request<std::vector<TournamentItem>>("/tournament/my", "GET", Params{{"page", page}, {"page_size", pageSize}},
                                         listOf(readTournamentItem), std::move(completion));
}

void createTeam(std::string name, std::optional<std::string> description, int maxMembers, int64_t tournamentId,
                Completion<int64_t> completion) {
    Params params{{"name", std::move(name)}, {"max_members", maxMembers}, {"tournament_id", tournamentId}};
    addIfPresent(params, "description", std::move(description));
    // No reader is passed, unlike the other request calls here, because the payload is a plain
    // int64_t and not a model.
    request<int64_t>("/teams/create", "POST", std::move(params), std::move(completion));
}

void joinTournament(int64_t tournamentId, int64_t teamId, Completion<bool> completion) {
    // The tournament id goes out twice, in the path and in the body, both from the same argument.
    requestSimple("/tournaments/" + std::to_string(tournamentId) + "/join", "POST",
                  Params{{"team_id", teamId}, {"tournament_id", tournamentId}}, std::move(completion));
}

} // namespace NetworkService
