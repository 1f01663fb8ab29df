#include "ViewModels/TeamHallViewModel.h"

#include <iterator>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/CommunityEndpoints.h"

TeamHallViewModel::TeamHallViewModel() = default;

TeamHallViewModel::~TeamHallViewModel() = default;

void TeamHallViewModel::loadTeamPosts(bool refresh)
{
    if (refresh) {
        currentPage = 1;
        hasMoreData = true;
        ++postsGeneration;
    } else if (isLoadingPosts) {
        return;
    }
    isLoadingPosts = true;
    setLoading(true);
    const uint64_t generation = postsGeneration;
    NetworkService::getTeamPosts(
        std::nullopt, static_cast<int>(currentPage), AppConstants::pageSize,
        whileAlive<TeamHallViewModel>([generation, refresh](TeamHallViewModel& self,
                                                            Result<std::vector<TeamPostItem>> result) {
            if (generation != self.postsGeneration)
                return;
            self.isLoadingPosts = false;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            std::vector<TeamPostItem>& page = *result;
            self.hasMoreData = static_cast<int64_t>(page.size()) >= AppConstants::pageSize;
            if (refresh)
                self.teamPosts = std::move(page);
            else
                self.teamPosts.insert(self.teamPosts.end(), std::make_move_iterator(page.begin()),
                                      std::make_move_iterator(page.end()));
            ++self.currentPage;
            self.notifySuccess();
        }));
}

void TeamHallViewModel::createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId,
                                       int maxMembers, std::function<void(bool)> completion)
{
    NetworkService::createTeamPost(
        std::move(title), std::move(content), gameId, maxMembers,
        whileAlive<TeamHallViewModel>([completion = std::move(completion)](TeamHallViewModel& self,
                                                                           Result<int64_t> result) {
            if (!result)
                self.handleError(result.error());
            if (completion)
                completion(result.has_value());
        }));
}

void TeamHallViewModel::createTeamPost(std::string title, std::string content, std::optional<int64_t> gameId,
                                       std::function<void(bool)> completion)
{
    createTeamPost(std::move(title), std::move(content), gameId, defaultMaxMembers, std::move(completion));
}

void TeamHallViewModel::joinTeam(const TeamPostItem& post, std::function<void(bool)> completion)
{
    NetworkService::joinTeamPost(
        post.id, whileAlive<TeamHallViewModel>([completion = std::move(completion)](TeamHallViewModel& self,
                                                                                    Result<bool> result) {
            const bool accepted = result.value_or(false);
            if (!result)
                self.handleError(result.error());
            else if (accepted)
                self.notifyUpdate();
            if (completion)
                completion(accepted);
        }));
}

std::string TeamHallViewModel::statusText(const TeamPostItem& post) const
{
    switch (post.status) {
    case 0:
        return "招募中";
    case 1:
        return "已满员";
    case 2:
        return "已结束";
    default:
        return "未知状态";
    }
}
