#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/TournamentModels.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The tournament operations behind one object: the list paged by status, the banner tournaments,
// one tournament's detail, matches and ranking, signing up and withdrawing, and the user's own
// tournaments. Its owner reads the lists after each callback.
//
// One list page is in flight at a time: asking for the next page while one is out sends nothing,
// and a refresh (or a new status) supersedes the page that is out, whose reply is then dropped.
// A detail, matches or ranking load supersedes the one of its kind before it in the same way.
class TournamentViewModel : public PagingViewModel {
public:
    TournamentViewModel();
    ~TournamentViewModel() override;

    // Every page of the list received since creation or the last refresh, in page order.
    std::vector<TournamentItem> tournaments;
    std::vector<TournamentItem> banners;
    std::vector<TournamentItem> myTournaments;
    // The tournament whose detail was loaded last.
    std::optional<TournamentItem> currentTournament;
    // The matches and ranking of the tournament asked for last.
    std::vector<TournamentMatchItem> matches;
    std::vector<TournamentRankingItem> rankings;
    // The last page that came was full, or none came since creation or the last refresh started.
    bool hasMoreData = true;
    // The status filter of the list; none lists every status.
    std::optional<TournamentStatus> selectedStatus;

    // The page the next list load asks for.
    int currentPage() const { return currentPage_; }

    // A refresh empties the list at once and asks for page 1; otherwise the next page is asked
    // for. onLoading(true), then onLoading(false) and onSuccess (the page appended, or replacing
    // the list) or onError (nothing changed).
    void loadTournaments(bool refresh = false);
    // onSuccess with `banners` replaced, or onError; no loading callbacks. (Here and in the other
    // one-shot loads, the latest load wins: an earlier one's late reply is dropped.)
    void loadBanners();
    // With loading callbacks; onSuccess with `currentTournament` replaced, or onError.
    void loadTournamentDetail(int64_t id);
    // No loading callbacks; onSuccess with `matches` or `rankings` replaced, or onError.
    void loadMatches(int64_t tournamentId);
    void loadRanking(int64_t tournamentId);
    // Signs up with loading callbacks. The body holds "team_name" and "teammates" only when given.
    // The completion gets the back end's answer (false on a failure, before onError); a yes also
    // sends onUpdate.
    void registerTournament(int64_t tournamentId, std::optional<std::string> teamName = std::nullopt,
                            std::optional<std::vector<int64_t>> teammates = std::nullopt,
                            std::function<void(bool success)> completion = nullptr);
    // Withdraws, as registerTournament but without loading callbacks.
    void unregisterTournament(int64_t tournamentId, std::function<void(bool success)> completion = nullptr);
    // Page 1 of 20, with loading callbacks; onSuccess with `myTournaments` replaced, or onError.
    void loadMyTournaments();
    // Keeps the filter (or none) and loads the list again from page 1.
    void selectStatus(std::optional<TournamentStatus> status);
    // In the words the tournament screens use: "报名中", "即将开始", "进行中" or "已结束", whatever
    // the letter case; a status text of no known state as it came, not as one it is not.
    std::string statusText(const TournamentItem& tournament) const;

private:
    int currentPage_ = 1;
    LoadTicket bannersLoad;
    LoadTicket detailLoad;
    LoadTicket matchesLoad;
    LoadTicket rankingLoad;
    LoadTicket myTournamentsLoad;
    PagedList<TournamentItem> paging{tournaments, currentPage_, hasMoreData};
};
