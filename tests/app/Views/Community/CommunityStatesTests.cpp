/*
 * Puts the community screen into a tab against a mock back end and checks it with no content, with
 * no connection, and with overlong texts and figures, comparing a snapshot in each state. The
 * replies, or the loss of connection, have to be set up before the screen is shown, because
 * showing it sends the first requests. show() stops once the replies so far are handled, while
 * open() goes on until the loading overlay is gone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/LoadingView.h"
#include "Views/Community/CommunityViewController.h"
#include "support/FeedSamples.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
namespace feed = testsupport::feed;

// The Community tab in the states users meet.
class CommunityStatesTest : public testsupport::StateScreenTest {
protected:
    // The tab shown, its first requests sent and what came back so far handled; a load whose
    // repeats wait on the clock is still under way.
    void show() {
        showInTab(std::make_shared<CommunityViewController>(), 1);
        settle();
    }
    // The tab shown and its first loads answered.
    void open() {
        show();
        waitFor([&] { return !harness->find<LoadingView>(); }, "the load to end");
    }
};

TEST_F(CommunityStatesTest, AnEmptySquare) {
    backend().on("GET", "/content/posts", MockReply::envelope({{"list", json::array()}, {"total", 0}}));
    backend().on("GET", "/content/topics/", MockReply::envelope(json::array()));
    open();
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->shows("暂无内容，快去发布吧"));
    EXPECT_FALSE(harness->findByText("点击重试")) << "nothing failed";
    EXPECT_TRUE(harness->snapshot("community/state-empty.png"));
}

TEST_F(CommunityStatesTest, TheTabOffline) {
    // This case uses show() rather than open(): the failed requests are repeated first, so the
    // overlay may still be up, and the failure page is awaited only after the repeats have run
    // out.
    goOffline();
    show();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("加载失败，请重试"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("community/state-offline.png"));
    expectFailedPage("加载失败，请重试", {"暂无内容，快去发布吧"});
    EXPECT_TRUE(testsupport::snapshotState(*harness, "community/offline", true));
}

TEST_F(CommunityStatesTest, ALongNameTitleAndFigures) {
    // A single post and three topics are enough: the post and the first topic carry the long
    // values, and the other two topics keep ordinary ones beside them for comparison in the
    // snapshot.
    json post = feed::posts(1, 1)[0];
    post["title"] = std::string(longName) + "：周末开黑缺一个辅助";
    post["content"] = std::string(longName) + "，晚上八点之后在线，语音沟通，欢迎私信，长期固定车队招人中。";
    post["user"]["nickname"] = longName;
    post["like_count"] = longFigure;
    post["comment_count"] = longFigure;
    post["share_count"] = longFigure;
    backend().on("GET", "/content/posts", MockReply::envelope({{"list", json::array({post})}, {"total", 1}}));
    json topics = feed::topics(1, 3);
    topics[0]["name"] = longName;
    topics[0]["post_count"] = longFigure;
    backend().on("GET", "/content/topics/", MockReply::envelope(topics));
    open();
    EXPECT_TRUE(harness->snapshot("community/state-long-texts.png"));
}

} // namespace
