#include "ViewModels/HomeViewModel.h"

#include <memory>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/ContentEndpoints.h"
#include "Services/Endpoints/EngagementEndpoints.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"

HomeViewModel::HomeViewModel() = default;

HomeViewModel::~HomeViewModel() = default;

// A reply of the batch: `apply` runs while the view model lives; the group is left on every path.
template <class T, class Apply>
Completion<T> HomeViewModel::joined(const std::shared_ptr<core::DispatchGroup>& group, Apply apply)
{
    return [apply = whileAlive<HomeViewModel>(std::move(apply)), group](Result<T> result) mutable {
        apply(std::move(result));
        group->leave();
    };
}

void HomeViewModel::loadHomeData()
{
    if (isLoadingHome)
        return;
    isLoadingHome = true;
    isLoadingPosts = true;
    const uint64_t generation = ++postsGeneration;
    setLoading(true);

    auto group = std::make_shared<core::DispatchGroup>();
    group->enter();
    NetworkService::getBanners("home", joined<std::vector<BannerAdItem>>(group, [](HomeViewModel& self, auto result) {
        if (result)
            self.banners = std::move(*result);
    }));
    group->enter();
    NetworkService::getGames(joined<std::vector<GameItem>>(group, [](HomeViewModel& self, auto result) {
        if (result)
            self.games = std::move(*result);
    }));
    group->enter();
    NetworkService::getPosts(1, AppConstants::pageSize,
                             joined<PagedResponse<Post>>(group, [generation](HomeViewModel& self, auto result) {
                                 if (generation != self.postsGeneration)
                                     return;
                                 self.isLoadingPosts = false;
                                 if (result)
                                     self.applyPage(std::move(result->list), 1);
                             }));
    group->enter();
    NetworkService::getLiveStreams(1, liveStreamCount, std::nullopt,
                                   joined<std::vector<LiveStreamItem>>(group, [](HomeViewModel& self, auto result) {
                                       if (result)
                                           self.liveStreams = std::move(*result);
                                   }));

    group->notify(core::DispatchQueue::main(), whileAlive<HomeViewModel>([](HomeViewModel& self) {
                      self.isLoadingHome = false;
                      self.setLoading(false);
                      self.notifySuccess();
                  }));
}

void HomeViewModel::loadMorePosts()
{
    if (!hasMoreData || isLoadingPosts)
        return;
    isLoadingPosts = true;
    const uint64_t generation = postsGeneration;
    const int64_t page = currentPage;
    NetworkService::getPosts(static_cast<int>(page), AppConstants::pageSize,
                             whileAlive<HomeViewModel>([generation, page](HomeViewModel& self,
                                                                          Result<PagedResponse<Post>> result) {
                                 if (generation != self.postsGeneration)
                                     return;
                                 self.isLoadingPosts = false;
                                 if (!result) {
                                     self.handleError(result.error());
                                     return;
                                 }
                                 self.applyPage(std::move(result->list), page);
                                 self.notifySuccess();
                             }));
}

void HomeViewModel::refreshData()
{
    if (isLoadingHome)
        return;
    currentPage = 1;
    hasMoreData = true;
    loadHomeData();
}

// Page 1 replaces the list, so a first page asked for again (after a failed refresh) never
// repeats the posts already shown.
void HomeViewModel::applyPage(std::vector<Post> page, int64_t pageNumber)
{
    hasMoreData = static_cast<int64_t>(page.size()) >= AppConstants::pageSize;
    if (pageNumber == 1)
        posts = std::move(page);
    else
        posts.insert(posts.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    currentPage = pageNumber + 1;
}
