/*
 * Opens the profile page of user 42 over a mock back end and checks what it shows for a user
 * without posts, for loads that fail and for very long texts and figures. A test first sets the
 * replies with answer(), or cuts the connection, then calls open(), because the page is pushed
 * there and its requests go out from then on. The checks come after a wait on a request or on
 * something visible, since replies arrive some time after the push.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/User/UserProfileViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

constexpr const char* stateUserPath = "/user/42";
constexpr const char* stateStatsPath = "/user/stats";
constexpr const char* statePostsPath = "/content/user/posts";

// The second figure fills both the follower and the following count: stateStats(0, 12) gives 0
// posts, 12 followers and 12 following.
json stateStats(int64_t posts, int64_t followers) {
    return {{"post_count", posts},
            {"follower_count", followers},
            {"following_count", followers},
            {"total_points", 0},
            {"check_in_days", 0}};
}

// A community user's page, opened from the Community tab, in the states users meet.
class UserStatesTest : public testsupport::StateScreenTest {
protected:
    void open() {
        // A plain screen becomes the root first, so that navigation has a stack on which the
        // profile can be pushed.
        showInTab(std::make_shared<ui::ViewController>(), 1);
        navigation->pushViewController(std::make_shared<UserProfileViewController>(42), false);
        harness->advance(0.1);
    }
    void answer(MockReply user, MockReply stats, MockReply posts) {
        backend().on("GET", stateUserPath, std::move(user));
        backend().on("GET", stateStatsPath, std::move(stats));
        backend().on("GET", statePostsPath, std::move(posts));
    }
    // Gives -1 while there is no table, so a wait for a number of rows cannot mistake a missing
    // table for an empty one.
    int rows() const {
        auto* table = harness->find<ui::TableView>();
        return table ? table->numberOfRows(0) : -1;
    }
    // The view has to be visible to count; one that is in the tree but hidden gives false.
    bool emptyShows() const {
        return harness->find<EmptyStateView>([](const EmptyStateView& v) { return ScreenHarness::isVisible(v); });
    }
    bool errorShows() const {
        return harness->find<ErrorView>([](const ErrorView& v) { return ScreenHarness::isVisible(v); });
    }
};

TEST_F(UserStatesTest, AUserWithNoPostsSaysSo) {
    answer(MockReply::envelope({{"id", 42}, {"nickname", "阿强"}}), MockReply::envelope(stateStats(0, 12)),
           MockReply::envelope(json::array()));
    open();
    waitForRequests("GET", statePostsPath, 1);
    waitFor([&] { return harness->findByText("12") != nullptr; }, "the counts");
    EXPECT_TRUE(emptyShows()) << "the posts' place says there are none";
    EXPECT_TRUE(harness->shows("还没有发布过帖子"));
    EXPECT_FALSE(errorShows());
    EXPECT_TRUE(snapshotState(*harness, "user/no-posts", true));
}

TEST_F(UserStatesTest, APageThatCouldNotBeHadSaysWhy) {
    struct Case {
        const char* name;
        bool offline;
        const char* words;
    };
    // Each case pairs one kind of failure with the words the page has to use for it.
    const Case cases[] = {
        {"user/offline", true, "网络错误"},
        {"user/session-expired", false, "登录已过期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.offline) {
            goOffline();
        } else {
            expireSession();
            // The same refusal answers the user, the counts and the posts, so no part of the page
            // gets data.
            const MockReply refused = MockReply::envelope(nullptr, 401, "unauthorized", 401);
            answer(refused, refused, refused);
        }
        open();
        EXPECT_TRUE(waitThroughRetries(*harness, [&] { return errorShows(); })) << "the failure is explained";
        EXPECT_TRUE(harness->findContainingText(c.words));
        // The way on depends on the failure: offline the page offers "重试", after an expired
        // session "重新登录", and the other one must be absent.
        EXPECT_TRUE(harness->findByText(c.offline ? "重试" : "重新登录")) << "what asking again takes";
        EXPECT_FALSE(harness->findByText(c.offline ? "重新登录" : "重试"));
        EXPECT_FALSE(harness->findByText("+ 关注")) << "a user not had is not offered to follow";
        EXPECT_FALSE(emptyShows()) << "not taken for a user without posts";
        // Posts, followers and following each stand as "-", three in all; a "0" would pass for a
        // real count.
        EXPECT_TRUE(harness->findAllByText("0").empty()) << "no count shown that was never had";
        EXPECT_EQ(harness->findAllByText("-").size(), 3u);
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        Toast::hide();
        // Both cases run in one test, so the mock back end's address is put back and the cached
        // user cleared before the next one starts.
        NetworkService::setBaseURLOverride(backend().baseURL());
        CacheService::shared().clearUser();
    }
}

TEST_F(UserStatesTest, ALongNameAndTenDigitCounts) {
    // The post's likes and comments carry the same long figure as the three profile counts.
    answer(MockReply::envelope(
               {{"id", 42}, {"nickname", longName}, {"bio", std::string(longName) + std::string(longName)}}),
           MockReply::envelope(stateStats(longFigure, longFigure)),
           MockReply::envelope(json::array({{{"id", 1},
                                             {"title", longName},
                                             {"content", std::string(longName) + longName},
                                             {"like_count", longFigure},
                                             {"comment_count", longFigure}}})));
    open();
    waitForRequests("GET", statePostsPath, 1);
    // A request that was sent says nothing about its reply being drawn, so the wait is for the row
    // and the name themselves.
    waitFor([&] { return rows() == 1 && harness->findByText(longName); }, "the page");
    // The three are posts, followers and following; the post's own figures must not add an exact
    // match in the row.
    EXPECT_EQ(harness->findAllByText("1234567890").size(), 3u) << "the counts in full";
    EXPECT_TRUE(snapshotState(*harness, "user/long-texts", true));
}

} // namespace
