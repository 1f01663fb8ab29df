#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/TeamUpModels.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The team-up hall's data: the players' calls for team mates, page by page, with publishing a call
// and applying to join one. The hall keeps one for its life; the composer makes one per publish.
//
// One page is in flight at a time: asking for the next page while one is out sends nothing. A
// refresh supersedes the page that is out, whose reply is then dropped, so no page lands twice.
class TeamHallViewModel : public PagingViewModel {
public:
    // The member limit a call gets when none is chosen.
    static constexpr int defaultMaxMembers = 5;

    TeamHallViewModel();
    ~TeamHallViewModel() override;

    // Every page received since creation or the last refresh, in page order.
    std::vector<TeamPostItem> teamPosts;
    // The page the next load asks for.
    int64_t currentPage = 1;
    // The last page that came was full, or none came since creation or the last refresh started.
    bool hasMoreData = true;

    // A refresh starts again from page 1 at once (the rows stay until page 1 replaces them);
    // otherwise the next page is asked for. onLoading(true), then onLoading(false) and onSuccess
    // (the page appended, or replacing the list after a refresh) or onError (nothing changed).
    void loadTeamPosts(bool refresh = false);
    // Publishes a call for team mates, for one game or none ("game_id" only when given). The
    // completion gets true when the back end took it and false otherwise, before onError; the new
    // call is not listed.
    void createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId, int maxMembers,
                        std::function<void(bool success)> completion = nullptr);
    void createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId,
                        std::function<void(bool success)> completion = nullptr);
    // Applies to join a call. The completion gets the back end's answer (false on a failure, before
    // onError); an accepted application also sends onUpdate. The list is not changed.
    void joinTeam(const TeamPostItem& post, std::function<void(bool accepted)> completion = nullptr);
    // "招募中", "已满员", "已结束", else "未知状态".
    std::string statusText(const TeamPostItem& post) const;

private:
    PagedList<TeamPostItem, int64_t> paging{teamPosts, currentPage, hasMoreData};
};
