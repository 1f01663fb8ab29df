/*
 * Fetches the hall's calls page by page and sends the two writes, publishing a call and applying
 * to join one. Paging is left to loadPage and the paging member over teamPosts. The writes send
 * one request each and leave that list alone, so a caller that wants to see their effect has to
 * load again.
 */
#include "ViewModels/TeamHallViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/CommunityEndpoints.h"

TeamHallViewModel::TeamHallViewModel() = default;

TeamHallViewModel::~TeamHallViewModel() = default;

void TeamHallViewModel::loadTeamPosts(bool refresh) {
    loadPage(paging, refresh ? PageLoad::refresh : PageLoad::next, [](int page, auto reply) {
        NetworkService::getTeamPosts(std::nullopt, page, AppConstants::pageSize, std::move(reply));
    });
}

void TeamHallViewModel::createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId,
                                       int maxMembers, std::function<void(bool)> completion) {
    // The number in the reply is not passed on; the completion learns only whether one came.
    NetworkService::createTeamPost(std::move(title), std::move(content), gameId, maxMembers,
                                   whileAlive<TeamHallViewModel>([completion = std::move(completion)](
                                                                     TeamHallViewModel& self, Result<int64_t> result) {
                                       if (!result) self.handleError(result.error());
                                       if (completion) completion(result.has_value());
                                   }));
}

void TeamHallViewModel::createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId,
                                       std::function<void(bool)> completion) {
    createTeamPost(std::move(title), std::move(content), gameId, defaultMaxMembers, std::move(completion));
}

void TeamHallViewModel::joinTeam(const TeamPostItem& post, std::function<void(bool)> completion) {
    NetworkService::joinTeamPost(
        post.id, whileAlive<TeamHallViewModel>(
                     [completion = std::move(completion)](TeamHallViewModel& self, Result<bool> result) {
                         // There are three outcomes: a failure reports the error, a reply of true
                         // sends the update, and a reply of false does neither, so only the
                         // completion tells the caller of a refusal.
                         const bool accepted = result.value_or(false);
                         if (!result) self.handleError(result.error());
                         else if (accepted) self.notifyUpdate();
                         if (completion) completion(accepted);
                     }));
}

std::string TeamHallViewModel::statusText(const TeamPostItem& post) const {
    // displayText() is given a status only when there is one; an empty postStatus() takes the
    // fallback.
    const std::optional<TeamPostStatus> status = post.postStatus();
    return status ? displayText(*status) : "未知状态";
}
