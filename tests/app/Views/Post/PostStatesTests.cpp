#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Post/PostDetailViewController.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* stateCommentsPath = "/content/comments/{id}/comments";
constexpr const char* stateDetailPath = "/content/posts/{id}";

// A post opened from the Home tab in the states users meet.
class PostStatesTest : public testsupport::StateScreenTest {
protected:
    void open() {
        showInTab(std::make_shared<PostDetailViewController>(7), 0);
        settle();
    }
};

TEST_F(PostStatesTest, APostOffline) {
    goOffline();
    open();
    // The page says the post could not be had, with a retry, instead of standing empty.
    EXPECT_TRUE(testsupport::waitThroughRetries(*harness, [&] { return harness->shows("重试"); }));
    EXPECT_TRUE(harness->findContainingText("网络错误"));
    // Nor does it make up an author, a badge or counts of nothing for a post it never saw.
    EXPECT_FALSE(harness->shows("用户"));
    EXPECT_FALSE(harness->shows("官方"));
    EXPECT_FALSE(harness->shows(" 0"));
    EXPECT_FALSE(harness->shows(" --"));
    EXPECT_TRUE(harness->snapshot("post/state-offline.png"));
}

TEST_F(PostStatesTest, ALongNameTitleAndFigures) {
    backend().on("GET", stateDetailPath,
                 MockReply::envelope({{"id", 7},
                                      {"title", std::string(longName) + "：周末开黑缺一个辅助"},
                                      {"content", std::string(longName) + "，晚上八点之后在线，语音沟通，欢迎私信。"},
                                      {"like_count", longFigure},
                                      {"comment_count", longFigure},
                                      {"created_at", "2026-12-13 21:07:00"},
                                      {"user", {{"id", 5}, {"nickname", longName}}}}));
    backend().on("GET", stateCommentsPath,
                 MockReply::envelope(json::array({{{"id", 1},
                                                   {"post_id", 7},
                                                   {"user_id", 9},
                                                   {"username", longName},
                                                   {"content", std::string(longName) + "说：学到了，今晚就去试试"}}})));
    open();
    // A post without pictures leaves no empty strip in its card: the card ends below the text.
    const ui::View* content = harness->findByText(std::string(longName) + "，晚上八点之后在线，语音沟通，欢迎私信。");
    ASSERT_TRUE(content);
    const core::Rect text = testsupport::ScreenHarness::frameInWindow(*content);
    const core::Rect card = testsupport::ScreenHarness::frameInWindow(*content->superview());
    EXPECT_NEAR(card.maxY() - text.maxY(), 16, 1);
    EXPECT_TRUE(harness->snapshot("post/state-long-texts.png"));
}

} // namespace
