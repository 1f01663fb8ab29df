/*
 * Loads a user's page in independent strands and keeps them consistent when the follow state
 * changes. The user and the statistics form one load: the first reply starts the second request
 * under the same ticket, which is accepted only where the load ends. The follow state has its own
 * ticket, and the posts go through the paging object. A successful follow change reaches into the
 * other strands, dropping a follow read and restarting a user load that is still out.
 */
#include "ViewModels/UserProfileViewModel.h"

#include <algorithm>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Endpoints/ContentEndpoints.h"

UserProfileViewModel::UserProfileViewModel() = default;

UserProfileViewModel::~UserProfileViewModel() = default;

void UserProfileViewModel::loadUserInfo(int64_t userId) {
    const uint64_t ticket = userLoad.begin();
    setLoading(true);
    NetworkService::getUserById(
        userId, whileAlive<UserProfileViewModel>([userId, ticket](UserProfileViewModel& self, Result<UserItem> result) {
            // Only looks at the ticket, since the load is not over yet: accept is left to the two
            // places where it ends, the failure below and the reply in loadUserStats.
            if (!self.userLoad.isCurrent(ticket)) return;
            if (!result) {
                self.userLoad.accept(ticket);
                self.setLoading(false);
                self.handleError(result.error());
                return;
            }
            self.user = std::move(*result);
            // The new user is already stored here, so if the statistics fail it stays, next to the
            // statistics of an earlier load if there were any.
            self.loadUserStats(userId, ticket);
        }));
}

void UserProfileViewModel::loadUserStats(int64_t userId, uint64_t ticket) {
    NetworkService::getUserStats(
        userId, whileAlive<UserProfileViewModel>([ticket](UserProfileViewModel& self, Result<UserStatsItem> result) {
            if (!self.userLoad.accept(ticket)) return;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.stats = std::move(*result);
            self.notifySuccess();
        }));
}

void UserProfileViewModel::loadFollowState(int64_t userId) {
    NetworkService::getFollowings(whileAlive<UserProfileViewModel>(
        followLoad.begin([userId](UserProfileViewModel& self, Result<std::vector<UserItem>> result) {
            if (!result) {
                // Not known before either, unless read before: a failure that changes nothing says
                // nothing.
                if (!self.isFollowing) return;
                // With the state unknown again, toggleFollow sends nothing until a later read
                // succeeds.
                self.isFollowing.reset();
            } else {
                self.isFollowing =
                    std::ranges::any_of(*result, [userId](const UserItem& user) { return user.id == userId; });
            }
            self.notifyUpdate();
        })));
}

void UserProfileViewModel::loadUserPosts(int64_t userId, bool refresh) {
    loadPage<UserProfileViewModel>(
        paging, refresh ? PageLoad::refresh : PageLoad::next,
        [userId](int page, auto reply) {
            NetworkService::getUserPosts(userId, page, AppConstants::pageSize, std::move(reply));
        },
        [](UserProfileViewModel& self, const PageTicket& ticket, std::vector<Post> posts) {
            self.paging.arrived(ticket, std::move(posts));
            // Kept apart from the list because an empty userPosts alone cannot tell a user without
            // posts from posts that have not come or have failed.
            self.postsAnswer = PostsAnswer::arrived;
        },
        PageProgress::hidden,
        [](UserProfileViewModel& self, const NetworkError&) { self.postsAnswer = PostsAnswer::failed; });
}

void UserProfileViewModel::toggleFollow(int64_t userId, std::function<void(bool)> completion) {
    if (followInFlight || !isFollowing) return;
    followInFlight = true;
    // Remembered because a follow read can change isFollowing while the request is out. The count
    // moves only if the state still equals this value: from not following with 10 followers, an
    // accepted follow gives 11, but if a read has meanwhile said true, the count stays at 10. An
    // unfollow at 0 stays at 0.
    const bool unfollowing = *isFollowing;
    auto reply = whileAlive<UserProfileViewModel>([userId, unfollowing, completion = std::move(completion)](
                                                      UserProfileViewModel& self, Result<bool> result) {
        // Cleared before any completion runs, on failure too, so the completion can start the next
        // change.
        self.followInFlight = false;
        if (!result) {
            self.handleWriteError(result.error());
            if (completion) completion(false);
            return;
        }
        if (*result) {
            // What was read before the change no longer holds: a follow state still out is dropped,
            // and a user load still out is read again, after the change.
            self.followLoad.cancel();
            if (self.userLoad.isLoading()) self.loadUserInfo(userId);
            // The follower count moves with a change this view model made, once.
            if (self.stats && self.isFollowing == unfollowing)
                self.stats->followerCount = std::max<int64_t>(self.stats->followerCount + (unfollowing ? -1 : 1), 0);
            self.isFollowing = !unfollowing;
            self.notifyUpdate();
        }
        if (completion) completion(*result);
    });
    if (unfollowing) NetworkService::unfollowUser(userId, std::move(reply));
    else NetworkService::followUser(userId, std::move(reply));
}
