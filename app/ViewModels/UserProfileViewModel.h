#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Models/PostModels.h"
#include "Models/UserModels.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// One user's page: the user record, a statistics record, the posts page by page and whether the
// signed-in user follows the shown user. The id is given to each call; none is kept. The
// statistics and posts requests name the shown user, so the page is that user's, not the caller's.
//
// One page of posts is in flight at a time: asking for the next page while one is out sends
// nothing, and a refresh supersedes the page still out, whose reply is then dropped. Likewise a
// new user load drops the replies of the one before it, and one follow change runs at a time.
// Whether the shown user is followed is had from the signed-in user's followings.
class UserProfileViewModel : public PagingViewModel {
public:
    UserProfileViewModel();
    ~UserProfileViewModel() override;

    std::optional<UserItem> user;
    // Every page received since creation or the last refresh, in the server's order.
    std::vector<Post> userPosts;
    std::optional<UserStatsItem> stats;
    // Whether the signed-in user follows the shown user, as the signed-in user's followings say: not
    // known until they have been read (loadFollowState), nor after that read failed.
    std::optional<bool> isFollowing;
    // The page the next load asks for.
    int64_t currentPage = 1;
    // The last page was full.
    bool hasMoreData = true;
    // How the last answered load of the posts came: until one has, the posts are not known (the
    // page's other answers say nothing of them).
    enum class PostsAnswer { awaited, arrived, failed };
    PostsAnswer postsAnswer = PostsAnswer::awaited;

    // onLoading(true); the user, then the statistics; onLoading(false), then onSuccess or onError.
    // A failed user request ends it there (the statistics are not asked for).
    void loadUserInfo(int64_t userId);
    // Reads the signed-in user's followings: isFollowing says whether `userId` is among them, with
    // onUpdate. A failure leaves it not known, without a word (the page offers no follow then). A
    // later read drops the reply of one still out.
    void loadFollowState(int64_t userId);
    // The next page, or page 1 again with refresh (which replaces the list when it comes). Then
    // onSuccess, or onError with the list and paging kept. Never onLoading.
    void loadUserPosts(int64_t userId, bool refresh = false);
    // Follows when not following, else unfollows. A reply of true flips the state and moves the
    // follower count with it (onUpdate); the completion (when given) gets the reply, false on a
    // failure (after onWriteError: a refused follow is no failed load of the page). Nothing is
    // sent, and the completion is not called, while another change is still out or while the
    // state is not known. The change's answer outranks the reads still out: the follow state read
    // before it is dropped, and the user and statistics, when a read of them is out, are read
    // again, so that neither brings back the state before the change.
    void toggleFollow(int64_t userId, std::function<void(bool success)> completion = nullptr);
    bool isChangingFollow() const { return followInFlight; }

private:
    void loadUserStats(int64_t userId, uint64_t ticket);

    LoadTicket userLoad;
    LoadTicket followLoad;
    PagedList<Post, int64_t> paging{userPosts, currentPage, hasMoreData};
    bool followInFlight = false;
};
