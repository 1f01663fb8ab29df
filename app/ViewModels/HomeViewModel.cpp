/*
 * Fills the first screenful from four requests held together by a dispatch group, and loads
 * further posts page by page. Two tickets guard the batch: one for the batch as a whole, tested by
 * each reply and by the final report, and one for the posts, which share their paging state with
 * loadMorePosts. Each list is replaced as its own reply is applied, so the report at the end only
 * ends loading and announces success.
 */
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
// A reply of a batch a later one superseded changes nothing.
template <class T, class Apply>
Completion<T> HomeViewModel::joined(const std::shared_ptr<core::DispatchGroup>& group, uint64_t batch, Apply apply) {
    // The leave sits outside the checks for a living view model and a current batch. Inside them,
    // a dropped reply would never leave, and the group would never empty.
    return
        [apply = whileAlive<HomeViewModel>([batch, apply = std::move(apply)](HomeViewModel& self, Result<T>&& result) {
             if (self.batchLoad.isCurrent(batch)) apply(self, std::move(result));
         }),
         group](Result<T>&& result) mutable {
            apply(std::move(result));
            group->leave();
        };
}

void HomeViewModel::loadHomeData() {
    const uint64_t batch = batchLoad.begin();
    const PageTicket ticket = *paging.begin(PageLoad::refresh);
    setLoading(true);

    auto group = std::make_shared<core::DispatchGroup>();
    // Each enter comes before its request, since a reply that left the group first would unbalance
    // it.
    group->enter();
    NetworkService::getBanners("home",
                               joined<std::vector<BannerAdItem>>(group, batch, [](HomeViewModel& self, auto&& result) {
                                   if (result) self.banners = std::move(*result);
                               }));
    group->enter();
    NetworkService::getGames(joined<std::vector<GameItem>>(group, batch, [](HomeViewModel& self, auto&& result) {
        if (result) self.games = std::move(*result);
    }));
    group->enter();
    // The posts of every page shown, as one answer.
    decltype(paging)::readPages(
        ticket, [](int page, auto reply) { NetworkService::getPosts(page, AppConstants::pageSize, std::move(reply)); },
        joined<std::vector<Post>>(group, batch, [ticket](HomeViewModel& self, auto&& result) {
            // Accepted before the outcome is looked at, so a failed read passes through the paging
            // ticket just as a successful one does.
            if (!self.paging.accept(ticket)) return;
            if (!result) {
                self.postsError = result.error();
                return;
            }
            self.postsError.reset();
            self.paging.arrived(ticket, std::move(*result));
        }));
    group->enter();
    NetworkService::getLiveStreams(
        1, liveStreamCount, std::nullopt,
        joined<std::vector<LiveStreamItem>>(group, batch, [](HomeViewModel& self, auto&& result) {
            if (result) self.liveStreams = std::move(*result);
        }));

    group->notify(core::DispatchQueue::main(), whileAlive<HomeViewModel>([batch](HomeViewModel& self) {
                      // A superseded batch still empties its group and gets here. If batch 2
                      // starts while batch 1 is out, batch 1 stops at this test and loading stays
                      // on until batch 2 reports.
                      if (!self.batchLoad.accept(batch)) return;
                      self.setLoading(false);
                      self.notifySuccess();
                  }));
}

void HomeViewModel::loadMorePosts() {
    if (!hasMoreData) return;
    loadPage(
        paging, PageLoad::next,
        [](int page, auto reply) { NetworkService::getPosts(page, AppConstants::pageSize, std::move(reply)); },
        PageProgress::hidden);
}

void HomeViewModel::refreshData() { loadHomeData(); }
