/*
 * Shows the article screen for id 7 without a connection, with a reply that holds only the id, and
 * with very long texts and counts. Tests that have a reply go through open, which stubs the GET,
 * shows the screen and waits out the load. The offline test shows the screen itself and lets the
 * repeated attempts run out before it looks for the failure text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/LoadingView.h"
#include "Views/News/GameNewsDetailViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* stateArticlePath = "/content/posts/{id}";

// An article, opened from the Home tab, in the states users meet.
class NewsStatesTest : public testsupport::StateScreenTest {
protected:
    // The reply is registered before the screen is shown, so the load finds it. When this returns,
    // the loading view has gone and checks can run.
    void open(json article) {
        backend().on("GET", stateArticlePath, MockReply::envelope(std::move(article)));
        showInTab(std::make_shared<GameNewsDetailViewController>(7), 0);
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
        settle();
    }
};

TEST_F(NewsStatesTest, TheScreenOffline) {
    goOffline();
    showInTab(std::make_shared<GameNewsDetailViewController>(7), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilShown("资讯加载失败"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("news/state-offline.png"));
    expectFailedPage("资讯加载失败", {"暂无内容", "0 点赞", "-- 点赞"});
    EXPECT_TRUE(testsupport::snapshotState(*harness, "news/offline", true));
}

TEST_F(NewsStatesTest, AnArticleWithNothingButItsId) {
    open({{"id", 7}});
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->findByText("暂无内容")) << "the body explains itself";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "news/empty", true));
}

TEST_F(NewsStatesTest, ALongGameAuthorAndTitleWithTenDigitCounts) {
    open({{"id", 7},
          {"title", longName},
          {"content", std::string(longName) + "。" + longName},
          {"author_name", longName},
          {"game_name", longName},
          {"like_count", longFigure},
          {"comment_count", longFigure},
          {"share_count", longFigure}});
    EXPECT_TRUE(harness->toastTexts().empty());
    // Ten digits must appear in full, neither shortened nor grouped.
    EXPECT_TRUE(harness->findByText("1234567890 点赞")) << "the counts show whole";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "news/long-texts", true));
}

} // namespace
