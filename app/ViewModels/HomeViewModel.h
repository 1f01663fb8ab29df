#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Models/BannerModels.h"
#include "Models/GameModels.h"
#include "Models/LiveModels.h"
#include "Models/PostModels.h"
#include "Models/TeamUpModels.h"
#include "Services/Network/NetworkError.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

namespace core {
class DispatchGroup;
}

// The Home tab's data: the "home" banners, the game list, the recommended posts with their paging
// state and a few live streams. The first screenful is one joined batch of four requests, reported
// once when all four have answered; a later batch supersedes one still out. Further pages of posts
// follow on demand.
//
// One page of posts is in flight at a time: asking for the next page while the batch or another
// page is still out sends nothing. A new batch supersedes a next page still out, whose reply is
// then dropped, so no page is appended twice or after the list it belonged to was replaced.
class HomeViewModel : public PagingViewModel {
public:
    // How many live streams the batch asks for.
    static constexpr int liveStreamCount = 5;

    HomeViewModel();
    ~HomeViewModel() override;

    std::vector<BannerAdItem> banners;
    // Page 1 followed by every further page, in order.
    std::vector<Post> posts;
    // Nothing fills it; the Home tab shows no team-up posts.
    std::vector<TeamPostItem> teamPosts;
    std::vector<GameItem> games;
    // Loaded with the batch; nothing shows it.
    std::vector<LiveStreamItem> liveStreams;
    // Whether a further page of posts may exist: the last page that came was full, or none came
    // since creation or the last refresh.
    bool hasMoreData = true;
    // Why the last batch's pages of posts did not come; none when they came (or were superseded).
    std::optional<NetworkError> postsError;

    // onLoading(true); once all four requests have answered, onLoading(false) and onSuccess. A
    // failed request changes and reports nothing: its list keeps what it held (a failed page of
    // posts leaves its reason in postsError for the owner to show). A call while a batch is out
    // supersedes it: only the latest batch's replies change the lists, and it alone reports.
    void loadHomeData();
    // The next page: appended (page 1 replaces the list), then onSuccess; or onError, with the
    // paging state unchanged so the next call asks for the same page. Nothing when there is no
    // further page or a page is already out. Never onLoading.
    void loadMorePosts();
    // Runs the batch again, the posts read again from page 1 through the last page shown. The lists
    // keep their content until their own replies replace them.
    void refreshData();
    // Where the last page of posts was appended (the index of its first post); none after a
    // first page or a refresh.
    std::optional<std::size_t> postsAppendedFrom() const { return paging.appendedFrom(); }

private:
    template <class T, class Apply>
    Completion<T> joined(const std::shared_ptr<core::DispatchGroup>& group, uint64_t batch, Apply apply);

    // The page the next loadMorePosts asks for.
    int64_t currentPage = 1;
    // The latest batch: the replies of one it superseded are dropped.
    LoadTicket batchLoad;
    // One page of posts out at a time (the batch's or a next page); every batch supersedes a next
    // page still out.
    PagedList<Post, int64_t> paging{posts, currentPage, hasMoreData};
};
