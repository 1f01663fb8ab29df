/*
 * Puts the Home tab through no connection, very long texts and an expired session, and checks what
 * stands in the place of the posts. Replies or the lost connection are set up before the tab is
 * shown, since showing it sends the four requests of its first load. A load that fails ends only
 * when its repeats have run out, so those tests let the repeats pass before they look.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Home/HomeViewController.h"
#include "support/FeedSamples.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace feed = testsupport::feed;

// The Home tab in the states users meet.
class HomeStatesTest : public testsupport::StateScreenTest {
protected:
    // Answers all four requests of the load. Banners, games and streams are fixed, and the total
    // equals the posts given, so no further page is announced.
    void answer(const json& posts) {
        backend().on("GET", "/content/banners", MockReply::envelope(feed::banners(2)));
        backend().on("GET", "/game/list", MockReply::envelope(json::array({{{"id", 1}}})));
        backend().on("GET", "/live/streams", MockReply::envelope(json::array()));
        backend().on("GET", "/content/posts", MockReply::envelope({{"list", posts}, {"total", posts.size()}}));
    }
    // The tab shown, its first requests sent and what came back so far handled; a load whose
    // repeats wait on the clock is still under way.
    void show() {
        showInTab(std::make_shared<HomeViewController>(), 0);
        settle();
    }
    // The tab shown and its first loads answered.
    void open() {
        // Waits for the overlay to go, so it suits loads that can end without the repeats being
        // let through first; the offline test calls show instead.
        show();
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
    }
};

TEST_F(HomeStatesTest, TheTabOffline) {
    goOffline();
    show();
    letRepeatsRunOut();
    EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends";
    EXPECT_TRUE(harness->shows("加载失败，请重试")) << "a failed load says it failed";
    EXPECT_FALSE(harness->shows("暂无内容")) << "not the words of an empty list";
    EXPECT_TRUE(harness->snapshot("home/state-offline.png"));

    // Its retry asks again, and what comes takes the notice's place.
    NetworkService::setBaseURLOverride(backend().baseURL());
    answer(json::array({feed::posts(1, 1)[0]}));
    ASSERT_TRUE(harness->tap("重试"));
    EXPECT_TRUE(harness->waitUntil([&] { return !harness->shows("加载失败，请重试"); }));
    settle();
    // The offline attempts never reached this back end, so the retry's request is the only one it
    // has recorded.
    EXPECT_EQ(backend().requests("GET", "/content/posts").size(), 1u);
}

// The name and the figures go into one post together, so the snapshot shows whether they crowd
// each other out on the same card.
TEST_F(HomeStatesTest, ALongNameTitleAndFigures) {
    json post = feed::posts(1, 1)[0];
    post["title"] = std::string(testsupport::StateScreenTest::longName) + "：周末开黑缺一个辅助";
    post["content"] = std::string(longName) + "，晚上八点之后在线，语音沟通，欢迎私信，长期固定车队招人中。";
    post["user"]["nickname"] = longName;
    post["like_count"] = longFigure;
    post["comment_count"] = longFigure;
    post["share_count"] = longFigure;
    answer(json::array({post}));
    open();
    EXPECT_TRUE(harness->snapshot("home/state-long-texts.png"));
}

TEST_F(HomeStatesTest, TheSessionExpired) {
    // The sign-in comes first, as there must be a session before it can expire. All four paths
    // then answer 401, so no part of the load can succeed and hide the notice.
    signIn(Account::signedIn);
    expireSession();
    for (const char* path : {"/content/banners", "/game/list", "/live/streams", "/content/posts"})
        backend().on("GET", path, MockReply::envelope(nullptr, 401, "unauthorized", 401));
    open();
    letRepeatsRunOut();
    EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends";
    EXPECT_TRUE(harness->shows("登录已过期，请重新登录")) << "the list's place says why, not to try again";
    EXPECT_FALSE(harness->shows("加载失败，请重试"));
    EXPECT_FALSE(harness->shows("暂无内容"));
    expectSignInPage();
    EXPECT_TRUE(testsupport::snapshotState(*harness, "home/session-expired", true));
}

} // namespace
