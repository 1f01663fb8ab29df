/*
 * Pages through the posts, publishes one, toggles likes and reads the topics. Both ways of loading
 * posts go through loadPage with the same paging state, which is what lets a refresh supersede a
 * page still out. The remaining requests do not touch that state and may overlap with a page load.
 */
#include "ViewModels/CommunityViewModel.h"

#include <algorithm>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/ContentEndpoints.h"

CommunityViewModel::CommunityViewModel() = default;

CommunityViewModel::~CommunityViewModel() = default;

void CommunityViewModel::loadPosts(bool refresh) {
    // `paging` is built over posts, currentPage and hasMoreData, so the load works on those
    // members; the lambda only turns a page number into a request.
    loadPage(paging, refresh ? PageLoad::restart : PageLoad::next,
             [](int page, auto reply) { NetworkService::getPosts(page, AppConstants::pageSize, std::move(reply)); });
}

void CommunityViewModel::reloadPosts() {
    loadPage(paging, PageLoad::refresh,
             [](int page, auto reply) { NetworkService::getPosts(page, AppConstants::pageSize, std::move(reply)); });
}

void CommunityViewModel::loadTeamPosts(bool /*refresh*/) {
    teamPosts.clear();
    // The callback is copied before it runs, because it may release the view model and onSuccess
    // with it; no member is touched afterwards. Unlike notifySuccess, this does not call onUpdate.
    if (auto callback = onSuccess) callback();
}

void CommunityViewModel::createPost(std::string title, std::string content, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::createPost(std::move(title), std::move(content), std::nullopt, std::nullopt, std::nullopt,
                               whileAlive<CommunityViewModel>(
                                   [completion = std::move(completion)](CommunityViewModel& self, Result<Post> result) {
                                       if (completion) completion(result.has_value());
                                       self.setLoading(false);
                                       if (result) self.notifySuccess();
                                       else self.handleError(result.error());
                                   }));
}

void CommunityViewModel::toggleLike(int64_t postId, std::function<void(bool)> completion) {
    NetworkService::togglePostLike(
        postId,
        whileAlive<CommunityViewModel>([postId, completion = std::move(completion)](
                                           CommunityViewModel& self, Result<std::map<std::string, bool>> result) {
            // Tells only whether the request succeeded. The map in the reply is not read, so true
            // does not say whether the post is now liked.
            if (completion) completion(result.has_value());
            if (!result) {
                self.handleError(result.error());
                return;
            }
            if (std::ranges::any_of(self.posts, [postId](const Post& post) { return post.id == postId; }))
                self.notifyUpdate();
        }));
}

void CommunityViewModel::loadTopics(Completion<std::vector<TopicItem>> completion) {
    NetworkService::request<std::vector<TopicItem>>(
        NetworkService::Topic::list, "GET", std::nullopt, listOf(readTopicItem),
        whileAlive<CommunityViewModel>(
            [completion = std::move(completion)](CommunityViewModel&, Result<std::vector<TopicItem>> result) {
                // Success and failure both go to the completion alone; onSuccess and onError hear
                // nothing of the topics.
                if (completion) completion(std::move(result));
            }));
}
