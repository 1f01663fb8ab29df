/*
 * Sends the tournament requests and turns each reply into changed public fields plus a callback.
 * The one-shot loads and the two sign-up actions wrap their handlers in whileAlive, so a handler
 * can use `self` freely. Each one-shot load also has a LoadTicket of its own, so a newer call
 * supersedes only its own kind; its handler writes the field before notifying, and a listener
 * therefore reads the new data. The status list goes through `paging` instead, which works
 * directly on the list, page number and hasMoreData. Sign-up and withdrawal take no ticket and
 * change none of the lists.
 */
#include "ViewModels/TournamentViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Models/TournamentPhase.h"
#include "Services/Endpoints/TournamentEndpoints.h"

TournamentViewModel::TournamentViewModel() = default;

TournamentViewModel::~TournamentViewModel() = default;

// The filter is read from selectedStatus on each call, for next pages too. Changing that field
// directly and then asking for the next page would mix two filters in one list; selectStatus
// avoids this by restarting.
void TournamentViewModel::loadTournaments(bool refresh) {
    std::optional<std::string> status;
    if (selectedStatus) status = rawValue(*selectedStatus);
    // `status` is captured by reference and moved out, so this relies on loadPage running the
    // lambda before it returns, and no more than once.
    loadPage(paging, refresh ? PageLoad::restart : PageLoad::next, [&status](int page, auto reply) {
        NetworkService::getTournaments(std::move(status), std::nullopt, std::nullopt, page, AppConstants::pageSize,
                                       std::move(reply));
    });
}

void TournamentViewModel::loadBanners() {
    NetworkService::getTournamentBanners(whileAlive<TournamentViewModel>(
        bannersLoad.begin([](TournamentViewModel& self, Result<std::vector<TournamentItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                // Leaving here keeps the banners of the last good reply in place.
                return;
            }
            self.banners = std::move(*result);
            self.notifySuccess();
        })));
}

void TournamentViewModel::loadTournamentDetail(int64_t id) {
    setLoading(true);
    NetworkService::getTournamentDetail(id, whileAlive<TournamentViewModel>(detailLoad.begin(
                                                [](TournamentViewModel& self, Result<TournamentItem>&& result) {
                                                    // This sits inside the ticketed handler, so the
                                                    // reply of a superseded detail load does not switch
                                                    // loading off while the newer one is still out.
                                                    self.setLoading(false);
                                                    if (!result) {
                                                        self.handleError(result.error());
                                                        return;
                                                    }
                                                    self.currentTournament = std::move(*result);
                                                    self.notifySuccess();
                                                })));
}

// The rows of the tournament asked for before stay until the new ones arrive, and stay for good if
// the load fails. Matches and ranking hold separate tickets, so a caller that moves to another
// tournament has to load both.
void TournamentViewModel::loadMatches(int64_t tournamentId) {
    NetworkService::getTournamentMatches(
        tournamentId, whileAlive<TournamentViewModel>(matchesLoad.begin(
                          [](TournamentViewModel& self, Result<std::vector<TournamentMatchItem>>&& result) {
                              if (!result) {
                                  self.handleError(result.error());
                                  return;
                              }
                              self.matches = std::move(*result);
                              self.notifySuccess();
                          })));
}

void TournamentViewModel::loadRanking(int64_t tournamentId) {
    NetworkService::getTournamentRanking(
        tournamentId, whileAlive<TournamentViewModel>(rankingLoad.begin(
                          [](TournamentViewModel& self, Result<std::vector<TournamentRankingItem>>&& result) {
                              if (!result) {
                                  self.handleError(result.error());
                                  return;
                              }
                              self.rankings = std::move(*result);
                              self.notifySuccess();
                          })));
}

// No ticket is taken: each sign-up is an action of its own, and a second call must not swallow the
// answer to the first.
void TournamentViewModel::registerTournament(int64_t tournamentId, std::optional<std::string> teamName,
                                             std::optional<std::vector<int64_t>> teammates,
                                             std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::registerTournament(
        tournamentId, std::move(teamName), std::move(teammates),
        whileAlive<TournamentViewModel>(
            [completion = std::move(completion)](TournamentViewModel& self, Result<bool>&& result) {
                self.setLoading(false);
                // Three outcomes meet here. An error gives handleError and false; a reply of no
                // gives false with no update or error callback; a reply of yes gives notifyUpdate
                // and true.
                const bool accepted = result.value_or(false);
                if (!result) self.handleError(result.error());
                else if (accepted) self.notifyUpdate();
                if (completion) completion(accepted);
            }));
}

// Sorts its reply into the same three outcomes as registerTournament. Lists already loaded keep
// their old contents, so a screen that shows the sign-up has to load them again.
void TournamentViewModel::unregisterTournament(int64_t tournamentId, std::function<void(bool)> completion) {
    NetworkService::unregisterTournament(
        tournamentId, whileAlive<TournamentViewModel>(
                          [completion = std::move(completion)](TournamentViewModel& self, Result<bool>&& result) {
                              const bool accepted = result.value_or(false);
                              if (!result) self.handleError(result.error());
                              else if (accepted) self.notifyUpdate();
                              if (completion) completion(accepted);
                          }));
}

void TournamentViewModel::loadMyTournaments() {
    setLoading(true);
    // The page is fixed at 1 and `paging` is not involved, so this load neither moves
    // currentPage() nor touches hasMoreData.
    NetworkService::getMyTournaments(1, AppConstants::pageSize,
                                     whileAlive<TournamentViewModel>(myTournamentsLoad.begin(
                                         [](TournamentViewModel& self, Result<std::vector<TournamentItem>>&& result) {
                                             self.setLoading(false);
                                             if (!result) {
                                                 self.handleError(result.error());
                                                 return;
                                             }
                                             self.myTournaments = std::move(*result);
                                             self.notifySuccess();
                                         })));
}

void TournamentViewModel::selectStatus(std::optional<TournamentStatus> status) {
    // Has to be stored before the load, which reads the filter from this field. Choosing the same
    // status again also restarts the list.
    selectedStatus = status;
    loadTournaments(true);
}

std::string TournamentViewModel::statusText(const TournamentItem& tournament) const {
    return tournamentPhaseText(tournament.statusRaw);
}
