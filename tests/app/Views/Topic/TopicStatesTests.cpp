/*
 * Opens the detail screen of topic 7 in three states: offline, without posts, and with very long
 * texts and counts. The tests check the words on the screen and take snapshots. The two online
 * tests go through open(), which waits for the load to end; the offline test shows the screen
 * itself and waits for the failure text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Common/LoadingView.h"
#include "Views/Topic/TopicDetailViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

// A topic, opened from the Home tab, in the states users meet.
class TopicStatesTest : public testsupport::StateScreenTest {
protected:
    // Both replies are set before the screen is shown, so its first load finds them.
    void open(json topic, json posts) {
        backend().on("GET", "/topic/{id}", MockReply::envelope(std::move(topic)));
        backend().on("GET", "/topic/{id}/posts", MockReply::envelope(std::move(posts)));
        showInTab(std::make_shared<TopicDetailViewController>(7), 0);
        waitFor([&] { return !harness->find<LoadingView>(); }, "the joint load");
        settle();
    }
};

TEST_F(TopicStatesTest, TheScreenOffline) {
    // Comes before the screen is made, so that its first load already meets no connection.
    goOffline();
    showInTab(std::make_shared<TopicDetailViewController>(7), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilShown("加载失败，请重试"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("topic/state-offline.png"));
    expectFailedPage("加载失败，请重试", {"暂无热门内容"});
    EXPECT_TRUE(harness->shows("话题加载失败"));
    EXPECT_FALSE(harness->findByText("+ 关注")) << "whether the topic is followed is not known";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "topic/offline", true));
}

TEST_F(TopicStatesTest, ATopicWithoutPosts) {
    // json::array() sends an empty list; a default json would be sent as null.
    open({{"id", 7}, {"name", "新话题"}, {"post_count", 0}, {"follower_count", 0}}, json::array());
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->findByText("暂无热门内容")) << "the list explains itself";
    EXPECT_FALSE(harness->findByText("点击重试")) << "nothing failed";
    EXPECT_FALSE(harness->findByText("重试"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "topic/empty", true));
}

TEST_F(TopicStatesTest, ALongNameAndCounts) {
    // Only the first post gets the long values; the counts must stay numbers, so they take
    // longFigure and not text.
    json posts = testsupport::feed::posts(1, 2);
    posts[0]["title"] = std::string(longName) + "的上分心得";
    posts[0]["author_name"] = longName;
    posts[0]["like_count"] = longFigure;
    posts[0]["comment_count"] = longFigure;
    open({{"id", 7},
          {"name", longName},
          {"description", std::string(longName) + "的讨论区"},
          {"post_count", longFigure},
          {"follower_count", longFigure},
          {"is_following", false}},
         posts);
    EXPECT_TRUE(harness->findByText("帖子 1234567890")) << "the count in full";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "topic/long-texts", true));
}

} // namespace
