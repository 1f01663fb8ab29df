/*
 * Tests the profile page of user 42, which is filled by separate reads of the user, the counts,
 * the posts and the list of followed users. Since those answers can come in any order or fail one
 * by one, many cases hold a reply behind a gate and look at the page in between. The rest follow a
 * tap on the follow button through to its request, its toast, its state and the follower count.
 * Routes set later take the place of earlier ones, which is how a case changes the back end under
 * an open page.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/User/UserProfileViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedSamples.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;

// The three counts shown are all different, so a bare "3", "1" or "2" on the page can be traced to
// one of them. Following the user turns followers from 1 into 2, unfollowing into 0.
const json stats = {
    {"post_count", 3}, {"follower_count", 1}, {"following_count", 2}, {"total_points", 9}, {"check_in_days", 0}};

// Makes `count` posts with consecutive ids from `firstId`: `page(2, 100)` gives 100 and 101. A
// count of 0 gives an empty array, not null, which is a successful answer without posts.
json page(int count, int firstId = 1) {
    json posts = json::array();
    for (int i = 0; i < count; ++i)
        posts.push_back({{"id", firstId + i},
                         {"title", testsupport::feed::postTitle(firstId + i)},
                         {"content", testsupport::feed::postContent(firstId + i)},
                         {"like_count", 0},
                         {"comment_count", 0}});
    return posts;
}

// `open` sets the routes and then shows the page, because showing it sends the requests. A case
// that needs its own list of followed users calls `routeFollowings` before `open`; the flag it
// sets keeps `open` from replacing that route with the empty list.
class UserProfileScreenTest : public posttest::PostScreenTest {
protected:
    void open(MockReply user, MockReply posts) {
        backend().on("GET", "/user/42", std::move(user));
        backend().on("GET", "/user/stats", MockReply::envelope(stats));
        backend().on("GET", "/content/user/posts", std::move(posts));
        if (!followingsRouted) backend().on("GET", "/social/followings", MockReply::envelope(json::array()));
        show(std::make_shared<UserProfileViewController>(42));
    }
    // The users the signed-in user follows, when a case routes them itself.
    void routeFollowings(MockReply reply) {
        backend().on("GET", "/social/followings", std::move(reply));
        followingsRouted = true;
    }
    ui::TableView* table() { return harness->find<ui::TableView>(); }
    // Finds the button by its title, so the result is null while the page offers no follow. Cases
    // use that null as the check itself, and test for it before tapping.
    ui::Button* followButton() {
        return harness->find<ui::Button>(
            [](const ui::Button& b) { return b.title(ui::ControlState::Normal) == "+ 关注"; });
    }

    bool followingsRouted = false;
};

TEST_F(UserProfileScreenTest, HeaderAndPostsFromTheirRequests) {
    // No nickname and no bio are sent: the header has to fall back on the username and on the
    // stock line for a missing bio.
    open(MockReply::envelope({{"id", 42}, {"username", "qiang2026"}}), MockReply::envelope(page(3)));
    // Rows and header come from different requests, so both are waited for; either alone could be
    // there first.
    waitFor([&] { return table()->numberOfRows(0) == 3 && harness->findByText("qiang2026"); }, "header and posts");
    EXPECT_EQ(navigation->topViewController()->title(), "用户资料");
    EXPECT_TRUE(harness->findByText("这个人很懒，什么也没写"));
    // The page is the shown user's: the posts and the counts are asked for by that user's id.
    const auto postRequests = backend().requests("GET", "/content/user/posts");
    ASSERT_FALSE(postRequests.empty());
    EXPECT_EQ(postRequests.front().queryValue("user_id"), "42");
    const auto statsRequests = backend().requests("GET", "/user/stats");
    ASSERT_FALSE(statsRequests.empty());
    EXPECT_EQ(statsRequests.front().queryValue("user_id"), "42");
    waitFor([&] { return harness->findByText("3") != nullptr; }, "the counts");
    for (const char* count : {"3", "1", "2"}) EXPECT_TRUE(harness->findByText(count)) << count;
    // Likes and comments read "♥ 0" and "💬 0", which are not a bare "0", so only a count that was
    // never filled in would be found.
    EXPECT_TRUE(harness->findAllByText("0").empty()) << "no count left at its starting 0";
    EXPECT_TRUE(harness->findByText(testsupport::feed::postTitle(1)));
    EXPECT_TRUE(harness->findAllByText("♥ 0").size() > 0);
    EXPECT_TRUE(harness->findAllByText("💬 0").size() > 0);
    EXPECT_TRUE(harness->snapshot("user/profile.png"));

    harness->tap(harness->findByText(testsupport::feed::postTitle(2)));
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a post opens its detail";
    EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
}

TEST_F(UserProfileScreenTest, RowsFollowTheLastReloadAndRefreshEndsOnFailure) {
    open(MockReply::envelope({{"id", 42}, {"nickname", "阿强"}, {"bio", ""}}), MockReply::envelope(page(20)));
    waitFor([&] { return table()->numberOfRows(0) == 20; }, "the first page");
    // The new routes are set before the pull, so the same refresh gets good posts and a failed
    // user.
    backend().on("GET", "/content/user/posts", MockReply::envelope(page(2, 100)));
    backend().on("GET", "/user/42", MockReply::envelope(nullptr, 500, "用户加载失败"));
    harness->pullToRefresh(*table());
    auto* refresh = table()->refreshControl();
    ASSERT_TRUE(refresh);
    waitFor([&] { return toastShows("用户加载失败"); }, "the failed user");
    // Two rows and not 22: a refresh replaces the first page instead of adding to it.
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the refreshed page");
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_TRUE(harness->findByText("阿强")) << "the header keeps what it showed";

    backend().on("GET", "/content/user/posts", MockReply::envelope(nullptr, 500, "帖子加载失败"));
    backend().on("GET", "/user/42", MockReply::envelope(nullptr, 500, "又失败了"));
    harness->pullToRefresh(*table());
    // Both failures contain these characters, so the wait ends on whichever toast is up.
    waitFor([&] { return toastShows("失败"); }, "the failures");
    settle();
    EXPECT_FALSE(refresh->isRefreshing()) << "the indicator ends after failures too";
    // Failed posts leave the two rows of the last good load in place.
    EXPECT_EQ(table()->numberOfRows(0), 2);
}

// A user that could not be had is not offered to follow: nobody knows whether it is followed. Its
// failure is said in whatever order the page's reads answer: over the posts not yet read, or on the
// page when they came empty, where the follow state answering after it leaves it.
TEST_F(UserProfileScreenTest, AUserThatFailedToLoadIsNotOfferedToFollowAndIsSaidToHaveFailed) {
    // The values serve as indexes into `gates`, so the gates must be in the same order. They also
    // print as numbers in the trace: posts, followings, user reads "120".
    enum Read { user, posts, followings };
    const std::vector<Read> orders[] = {
        {user, posts, followings}, {posts, user, followings}, {posts, followings, user}, {followings, user, posts}};
    for (const std::vector<Read>& order : orders) {
        SCOPED_TRACE(testing::Message() << "answered in the order " << order[0] << order[1] << order[2]);
        std::shared_ptr<testsupport::MockGate> gates[] = {std::make_shared<testsupport::MockGate>(),
                                                          std::make_shared<testsupport::MockGate>(),
                                                          std::make_shared<testsupport::MockGate>()};
        MockReply followed = MockReply::envelope(json::array());
        // Routed before `open`, so that the followed users are held back as well instead of being
        // answered at once.
        routeFollowings(std::move(followed.heldUntil(gates[followings])));
        MockReply failed = MockReply::envelope(nullptr, 500, "用户加载失败");
        MockReply empty = MockReply::envelope(page(0));
        open(std::move(failed.heldUntil(gates[user])), std::move(empty.heldUntil(gates[posts])));
        // All three requests must be waiting before the first gate opens; a request still on its
        // way would be answered out of the order under test.
        ASSERT_TRUE(backend().waitForHeldReplies(3));
        for (Read read : order) {
            gates[read]->open();
            // Lets the page finish with one answer before the next is released, which makes the
            // order real and not just the order of the calls.
            ASSERT_TRUE(harness->waitUntilQuiet());
        }
        // Searches the whole window for the words, so it holds whether a toast or the page itself
        // carries the failure.
        EXPECT_TRUE(harness->findContainingText("用户加载失败")) << "the failure is said";
        settle();
        EXPECT_FALSE(followButton());
        EXPECT_FALSE(harness->findByText("已关注"));
    }
}

TEST_F(UserProfileScreenTest, FollowIgnoresTapsWhileOneIsOut) {
    open(MockReply::envelope({{"id", 42}, {"nickname", "阿强"}}), MockReply::envelope(page(0)));
    waitFor([&] { return harness->findByText("阿强"); }, "the header");
    auto followed = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/social/follow/{id}", MockReply::envelope(nullptr).heldUntil(followed));
    // An unfollow is routed although none is expected yet, so the check below rests on whether it
    // was sent. The same route later serves the failed unfollow.
    backend().on("DELETE", "/social/follow/{id}", MockReply::envelope(nullptr, 500, "取消失败"));
    ui::Button* button = followButton();
    ASSERT_TRUE(button);
    harness->tap(button);
    // The first follow is now out and unanswered, which is the moment the second tap has to fall
    // into.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap(button);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(backend().requests("DELETE", "/social/follow/{id}").empty())
        << "the second tap does not turn it around";
    followed->open();
    waitFor([&] { return toastShows("已关注"); }, "the follow");
    settle();
    // Together with the empty DELETE list above, a single POST shows that the second tap sent
    // neither the opposite request nor a repeat.
    EXPECT_EQ(backend().requests("POST", "/social/follow/{id}").size(), 1u);
    EXPECT_EQ(backend().requests("POST", "/social/follow/{id}").at(0).path, "/social/follow/42");
    EXPECT_TRUE(button->isSelected());
    // The route for the counts still answers 1 follower, so the 2 has to come from the page adding
    // the follow itself.
    EXPECT_TRUE(harness->findByText("2")) << "the follower count counts the follow at once";
    EXPECT_FALSE(harness->findByText("1"));

    harness->tap(button);
    waitFor([&] { return harness->findContainingText("取消失败") != nullptr; }, "the failed unfollow");
    settle();
    EXPECT_TRUE(button->isSelected()) << "a failure keeps the state";
    // One "2" is the follower count, 1 + 1, and the other is the fixed number of followed users.
    // Had the failed unfollow been counted, one of them would read "1".
    EXPECT_EQ(harness->findAllByText("2").size(), 2u) << "and the counts: two followers, two followed";
}

// A follow the server refused is said, and the page stays what it was: no failure page with a retry
// (which read the posts again instead of following) in place of the user's posts, and no new read.
TEST_F(UserProfileScreenTest, ARefusedFollowIsSaidWithoutTakingThePostsPlace) {
    open(MockReply::envelope({{"id", 42}, {"nickname", "阿强"}}), MockReply::envelope(page(0)));
    waitFor([&] { return harness->findByText("阿强") && followButton(); }, "the header");
    settle();
    // Taken once the page has settled, so that the comparison further down sees only what the
    // refusal changed.
    const std::vector<std::string> before = harness->visibleTexts();
    const std::size_t postReads = backend().requests("GET", "/content/user/posts").size();
    backend().on("POST", "/social/follow/{id}", MockReply::envelope(nullptr, 403, "对方已设置不可关注", 403));
    harness->tap(followButton());
    waitFor([&] { return toastShows("对方已设置不可关注"); }, "the refusal");
    settle();
    // The toast's own text would be among the visible texts, so it has to be gone before they are
    // compared.
    Toast::hide();
    harness->advance(1);
    EXPECT_EQ(harness->visibleTexts(), before);
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_FALSE(followButton()->isSelected());
    EXPECT_EQ(backend().requests("GET", "/content/user/posts").size(), postReads);
}

// Whether the shown user is followed is had from the back end: a followed user reads so, and a tap
// unfollows, taking the one follower off; until it is had, neither is offered.
TEST_F(UserProfileScreenTest, AUserAlreadyFollowedReadsSoAndATapUnfollows) {
    auto followings = std::make_shared<testsupport::MockGate>();
    // The inner braces make one object of two key-value pairs, and `json::array` puts it in a
    // list: user 42 is the only one followed.
    routeFollowings(
        MockReply(MockReply::envelope(json::array({{{"id", 42}, {"username", "qiang2026"}}}))).heldUntil(followings));
    open(MockReply::envelope({{"id", 42}, {"nickname", "阿强"}}), MockReply::envelope(page(0)));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // By now everything but the held list has been answered, so the missing button is due to the
    // unknown follow state and not to a page still loading.
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_TRUE(harness->findByText("阿强"));
    EXPECT_FALSE(harness->findByText("+ 关注")) << "not offered to follow while that is not known";
    EXPECT_FALSE(harness->findByText("已关注"));
    followings->open();
    waitFor([&] { return harness->findByText("已关注") != nullptr; }, "the follow state");
    EXPECT_FALSE(harness->findByText("+ 关注"));

    backend().on("DELETE", "/social/follow/{id}", MockReply::envelope(nullptr));
    json unfollowed = stats;
    // The back end's own count drops to 0 as well, so the page shows the same number whether it
    // subtracts the follower or reads the counts again.
    unfollowed["follower_count"] = 0;
    backend().on("GET", "/user/stats", MockReply::envelope(unfollowed));
    ASSERT_TRUE(harness->tap("已关注"));
    waitFor([&] { return toastShows("已取消关注"); }, "the unfollow");
    settle();
    // Tapping a followed user must send the DELETE alone; a POST here would mean the page had
    // taken the user for one not yet followed.
    EXPECT_TRUE(backend().requests("POST", "/social/follow/{id}").empty()) << "a followed user is not followed again";
    EXPECT_EQ(backend().requests("DELETE", "/social/follow/{id}").size(), 1u);
    EXPECT_TRUE(harness->findByText("+ 关注"));
    EXPECT_TRUE(harness->findByText("0")) << "the one follower is gone";
    EXPECT_FALSE(harness->findByText("1"));
}

} // namespace
