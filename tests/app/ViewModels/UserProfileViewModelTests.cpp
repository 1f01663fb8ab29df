/*
 * Covers the profile screen's model: user and statistics, paged posts, and the follow state with
 * its changes. Tests script replies on a mock back end, call the model, wait on the shared `log`
 * or until the harness is quiet, then compare requests and state. Gated replies are held back
 * until a test opens them, which fixes the order in which competing answers land. Much of the code
 * is about that order: a refresh outranks the page before it, and a follow outranks reads sent
 * before it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewModels/UserProfileViewModel.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

// Builds `count` posts with consecutive ids, so `postsPage(19, 21)` gives 21 to 39. Starting from
// `json::array()` matters for a count of 0: the result is then an empty list and not null.
json postsPage(int count, int firstId = 1) {
    json page = json::array();
    for (int i = 0; i < count; ++i)
        page.push_back({{"id", firstId + i}, {"title", "帖子" + std::to_string(firstId + i)}});
    return page;
}

// The follower count of 1 is the state before a follow; the last test changes a copy to 2 to tell
// a fresh read from an old one.
const json stats = {
    {"post_count", 3}, {"follower_count", 1}, {"following_count", 2}, {"total_points", 9}, {"check_in_days", 0}};

class UserProfileViewModelTest : public viewmodeltest::ViewModelTest<UserProfileViewModel> {};

TEST_F(UserProfileViewModelTest, UserThenStatisticsInOneLoad) {
    struct Case {
        const char* name;
        MockReply user;
        MockReply stats;
        std::vector<std::string> expected;
        bool userStored;
        bool statsAsked;
    };
    // The statistics are asked for after the user has arrived. A failed user therefore ends the
    // load with no statistics request, while failed statistics leave the user stored. Either way
    // one "loading" and one "loaded" cover the whole load.
    const Case cases[] = {
        {"both answer",
         MockReply::envelope({{"id", 42}, {"nickname", "阿强"}}),
         MockReply::envelope(stats),
         {"loading", "loaded", "success", "update"},
         true,
         true},
        {"user fails",
         MockReply::envelope(nullptr, 404, "用户不存在"),
         MockReply::envelope(stats),
         {"loading", "loaded", "error 用户不存在"},
         false,
         false},
        {"statistics fail",
         MockReply::envelope({{"id", 42}}),
         MockReply::envelope(nullptr, 500, "统计失败"),
         {"loading", "loaded", "error 统计失败"},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a model without a user and an empty log, since the log is compared in
        // full and is not cleared here.
        resetModel();
        backend().clearRequests();
        backend().on("GET", "/user/42", c.user);
        backend().on("GET", "/user/stats", c.stats);
        model->loadUserInfo(42);
        ASSERT_TRUE(waitForLog(c.expected.size())) << testing::PrintToString(log);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(model->user.has_value(), c.userStored);
        EXPECT_EQ(backend().requests("GET", "/user/42").size(), 1u);
        // From here to the end of the loop body this name hides the file-level `stats` used in the
        // cases above.
        const auto stats = backend().requests("GET", "/user/stats");
        EXPECT_EQ(stats.size(), c.statsAsked ? 1u : 0u);
        if (!stats.empty()) {
            EXPECT_EQ(stats[0].queryValue("user_id"), "42") << "the statistics are the shown user's";
        }
    }
}

TEST_F(UserProfileViewModelTest, PagesAppendAndFullPagesMeanMore) {
    struct Case {
        int count;
        int firstId;
        bool refresh;
        std::size_t held;
        int64_t nextPage;
        bool more;
    };
    // The cases build on each other, so their order matters. 20 posts fill page 1, and 19 more
    // make 39 and end the list. The third call still asks for page 3, so `hasMoreData` does not
    // stop `loadUserPosts` itself, and an empty page moves the page number on too. The refresh
    // receives posts 1 to 20 three times and holds them once.
    const Case cases[] = {
        {20, 1, false, 20, 2, true},
        {19, 21, false, 39, 3, false},
        {0, 40, false, 39, 4, false},
        // The three pages read are read again; the back end answers each with the same posts.
        {20, 1, true, 20, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.refresh ? " refresh" : ""));
        log.clear();
        backend().on("GET", "/content/user/posts", MockReply::envelope(postsPage(c.count, c.firstId)));
        model->loadUserPosts(42, c.refresh);
        // Loading posts logs no "loading" or "loaded", so two entries are the whole of a
        // successful call.
        ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
        EXPECT_EQ(log, (std::vector<std::string>{"success", "update"}));
        EXPECT_EQ(model->userPosts.size(), c.held);
        EXPECT_EQ(model->currentPage, c.nextPage);
        EXPECT_EQ(model->hasMoreData, c.more);
    }
    const auto sent = backend().requests("GET", "/content/user/posts");
    ASSERT_EQ(sent.size(), 6u);
    // The pages are listed in sorted order and not as sent: three single loads and three pages of
    // the refresh make each number appear twice.
    EXPECT_EQ(pagesAskedSince("/content/user/posts", 0), "1,1,2,2,3,3");
    EXPECT_EQ(pagesAskedSince("/content/user/posts", 3), "1,2,3") << "the refresh";
    const char* pages[] = {"1", "2", "3"};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Only the first three requests are tied to a position. The refresh's pages were compared
        // above without regard to their order.
        if (i < std::size(pages)) {
            EXPECT_EQ(sent[i].queryValue("page"), pages[i]);
        }
        EXPECT_EQ(sent[i].queryValue("page_size"), "20");
        EXPECT_EQ(sent[i].queryValue("user_id"), "42") << "the posts are the shown user's";
    }
}

TEST_F(UserProfileViewModelTest, AFailedRefreshKeepsThePostsAndWherePagingStands) {
    backend().on("GET", "/content/user/posts", MockReply::envelope(postsPage(20)));
    model->loadUserPosts(42);
    ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
    log.clear();
    backend().on("GET", "/content/user/posts", MockReply::envelope(nullptr, 500, "稍后再试"));
    // One page has been read so far, so the refresh asks for that one, and its failure is reported
    // once.
    model->loadUserPosts(42, true);
    ASSERT_TRUE(waitForLog(1)) << testing::PrintToString(log);
    EXPECT_EQ(log, (std::vector<std::string>{"error 稍后再试"}));
    // Unlike the product list, the posts are not emptied when a refresh starts. They stay until
    // new ones have come.
    EXPECT_EQ(model->userPosts.size(), 20u);
    EXPECT_EQ(model->currentPage, 2) << "the next page is still page 2";
    EXPECT_TRUE(model->hasMoreData);
}

TEST_F(UserProfileViewModelTest, OnePageAtATimeAndARefreshDropsThePageItSuperseded) {
    auto superseded = std::make_shared<testsupport::MockGate>();
    // The first request gets posts 100 to 119 but is held back, and the refresh gets posts 1 to 3.
    // The ids show which answer ended up in the list.
    backend().on("GET", "/content/user/posts",
                 std::vector<MockReply>{MockReply::envelope(postsPage(20, 100)).heldUntil(superseded),
                                        MockReply::envelope(postsPage(3, 1))});
    model->loadUserPosts(42);
    // A plain load while another is running is ignored. The refresh below is let through, since it
    // replaces the running one.
    model->loadUserPosts(42);
    // The first request must have taken the gated reply before the refresh goes out, or the two
    // could swap answers.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model->loadUserPosts(42, true);
    ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", "/content/user/posts").size(), 2u) << "the second page call sent nothing";
    // The superseded page lands after the refresh.
    superseded->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("GET", "/content/user/posts").size(), 2u) << "the second page call sent nothing";
    ASSERT_EQ(model->userPosts.size(), 3u) << "the superseded page was dropped";
    EXPECT_EQ(model->userPosts[0].id, 1);
    // The dropped page must be silent as well: a second "success" or "update" would show up here.
    EXPECT_EQ(log, (std::vector<std::string>{"success", "update"}));
}

TEST_F(UserProfileViewModelTest, FollowAndUnfollowFlipOnSuccessOnly) {
    // The state has to be known before a change can be sent. A new model has none, and
    // `toggleFollow` would then do nothing.
    model->isFollowing = false;
    std::vector<std::string> answers;
    auto answer = [&](bool ok) {
        answers.push_back(ok ? "yes" : "no");
        log.push_back("answered");
    };
    struct Case {
        const char* method;
        MockReply reply;
        bool followingAfter;
        std::vector<std::string> expected;
    };
    // The state carries over from case to case and decides the method. Not following sends POST,
    // which succeeds. Following then sends DELETE, which fails and leaves the state as it was, so
    // the next case sends DELETE again. That one succeeds with an empty 204, and the last POST is
    // refused, which leaves the user not followed.
    const Case cases[] = {
        {"POST", MockReply::envelope(nullptr), true, {"answered", "update"}},
        {"DELETE", MockReply::envelope(nullptr, 500, "操作失败"), true, {"answered", "error 操作失败"}},
        {"DELETE", MockReply::empty(204), false, {"answered", "update"}},
        {"POST", MockReply::envelope(nullptr, 403, "无权操作"), false, {"answered", "error 无权操作"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        log.clear();
        backend().clearRequests();
        backend().on(c.method, "/social/follow/{id}", c.reply);
        model->toggleFollow(42, answer);
        EXPECT_TRUE(model->isChangingFollow());
        // Called while the first change is still running, this must send nothing and must not call
        // its completion either.
        model->toggleFollow(42, answer);
        ASSERT_TRUE(waitForLog(1)) << testing::PrintToString(log);
        ASSERT_TRUE(harness->waitUntilQuiet());
        EXPECT_EQ(backend().requests().size(), 1u) << "one change at a time";
        ASSERT_FALSE(backend().requests().empty());
        EXPECT_EQ(backend().requests()[0].method, c.method);
        EXPECT_EQ(backend().requests()[0].path, "/social/follow/42");
        EXPECT_EQ(model->isFollowing, c.followingAfter);
        EXPECT_FALSE(model->isChangingFollow());
        EXPECT_EQ(log.front(), "answered") << "the completion runs before the base's callbacks";
    }
    // Eight calls give four answers, one for each request sent. The ignored calls added none.
    EXPECT_EQ(answers, (std::vector<std::string>{"yes", "no", "yes", "no"}));
}

TEST_F(UserProfileViewModelTest, AGoneViewModelLeavesTheFollowCompletionUncalled) {
    auto followed = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/social/follow/{id}", MockReply::envelope(nullptr).heldUntil(followed));
    bool called = false;
    model->isFollowing = false;
    model->toggleFollow(1, [&](bool) { called = true; });
    // The request must be out before the model goes, so that the answer really does arrive for a
    // model that no longer exists.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The test gives up the model here while the reply is held. The late answer must neither
    // revive it nor reach the completion, whose captures may belong to a screen already closed.
    model.reset();
    followed->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(called);
}

// Whether the shown user is followed is the signed-in user's followings' say; until they answer,
// and after they failed, it is not known, and no change is sent for a state not known.
TEST_F(UserProfileViewModelTest, TheFollowStateIsReadFromTheFollowings) {
    struct Case {
        const char* name;
        MockReply followings;
        std::optional<bool> following;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"among them", MockReply::envelope(json::array({{{"id", 7}}, {{"id", 42}}})), true, {"update"}},
        {"not among them", MockReply::envelope(json::array({{{"id", 7}}})), false, {"update"}},
        {"failed: nothing changed, nothing said", MockReply::envelope(nullptr, 500, "服务繁忙"), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetModel();
        backend().clearRequests();
        backend().on("GET", "/social/followings", c.followings);
        // `isFollowing` is an optional, so this checks that it holds no value and not that it
        // holds false.
        EXPECT_FALSE(model->isFollowing);
        // With the state unknown there is no telling whether to follow or unfollow, so this call
        // must send nothing. The single request counted below is the followings read.
        model->toggleFollow(42);
        model->loadFollowState(42);
        ASSERT_TRUE(harness->waitUntilQuiet());
        // A failed read logs nothing, so there is no entry to wait for. The short pause gives an
        // unwanted callback time to show up.
        settle(0.1);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(model->isFollowing, c.following);
        ASSERT_EQ(backend().requests().size(), 1u) << "no change sent while the state was not known";
        EXPECT_EQ(backend().requests()[0].path, "/social/followings");
    }
}

// A follow's answer outranks what was read before it: a follow state read still out is dropped, and
// a statistics read still out is asked again, so that neither brings back the state before it.
TEST_F(UserProfileViewModelTest, AFollowOutranksTheReadsStillOut) {
    // The first read settles the state as not following, which `toggleFollow` needs in order to
    // send a POST further down.
    backend().on("GET", "/social/followings", MockReply::envelope(json::array()));
    model->loadFollowState(42);
    ASSERT_TRUE(waitForLog(1));
    // Comparing with false also fails for an empty optional, so this makes sure that the state is
    // known.
    ASSERT_EQ(model->isFollowing, false);

    auto followings = std::make_shared<testsupport::MockGate>();
    auto oldStats = std::make_shared<testsupport::MockGate>();
    json after = stats;
    after["follower_count"] = 2;
    backend().on("GET", "/social/followings", MockReply(MockReply::envelope(json::array())).heldUntil(followings));
    backend().on("GET", "/user/42", MockReply::envelope({{"id", 42}}));
    // The first statistics read is held back with the old count of 1. The read repeated after the
    // follow gets the count of 2 at once.
    backend().on(
        "GET", "/user/stats",
        std::vector<MockReply>{MockReply(MockReply::envelope(stats)).heldUntil(oldStats), MockReply::envelope(after)});
    backend().on("POST", "/social/follow/{id}", MockReply::envelope(nullptr));
    model->loadFollowState(42);
    model->loadUserInfo(42);
    // The statistics are asked for once the user has come.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 2; }));
    // Loading the user has already written to the log. Without this clear, the wait below could
    // end before the follow was answered.
    log.clear();
    bool followed = false;
    model->toggleFollow(42, [&](bool ok) { followed = ok; });
    ASSERT_TRUE(waitForLog(1));
    EXPECT_TRUE(followed);
    // Both old answers are released only after the follow has succeeded. They say "not following"
    // and one follower, so either would undo the new state if it were applied.
    followings->open();
    oldStats->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(model->isFollowing, true) << "the follow state read before the follow is dropped";
    ASSERT_TRUE(model->stats);
    EXPECT_EQ(model->stats->followerCount, 2) << "the statistics read after the follow count it";
    // One read from before the follow and one repeated after it. With a single read the count
    // could only be the old one.
    EXPECT_EQ(backend().requests("GET", "/user/stats").size(), 2u);
}

} // namespace
