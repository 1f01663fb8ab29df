/*
 * Opens CommentDetailViewController for id 7 in a test tab and checks its offline, empty and
 * overlong-text states, by the texts on show and by snapshots. The network state or the mocked GET
 * reply is set before the controller is shown, since the screen loads from it. The two tests with
 * a reply go through open(); the offline one shows the controller itself and waits for the failure
 * text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "Views/Comment/CommentDetailViewController.h"
#include "Views/Common/EmptyStateView.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* stateCommentsPath = "/content/comments/{id}/comments";

// A post's comments, opened from the Home tab, in the states users meet.
class CommentStatesTest : public testsupport::StateScreenTest {
protected:
    // Settling after the screen is shown lets the load finish, so the checks see its result; the
    // mocked reply must already be registered.
    void open() {
        showInTab(std::make_shared<CommentDetailViewController>(7), 0);
        settle();
    }
};

TEST_F(CommentStatesTest, TheScreenOffline) {
    goOffline();
    showInTab(std::make_shared<CommentDetailViewController>(7), 0);
    EXPECT_TRUE(letRepeatsRunOutUntilShown("评论加载失败"));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    EXPECT_TRUE(harness->snapshot("comment/state-offline.png"));
    expectFailedPage("评论加载失败", {"暂无评论"});
    EXPECT_TRUE(testsupport::snapshotState(*harness, "comment/offline", true));
}

TEST_F(CommentStatesTest, NoCommentsYet) {
    backend().on("GET", stateCommentsPath, MockReply::envelope(json::array()));
    open();
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->findByText("暂无评论")) << "the list explains itself";
    EXPECT_FALSE(harness->findByText("重试")) << "nothing failed";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "comment/empty", true));
}

TEST_F(CommentStatesTest, ALongNameAndALongCommentStayInTheirCards) {
    const json top = {{"id", 1},
                      {"post_id", 7},
                      {"user_id", 101},
                      {"username", longName},
                      {"content", std::string(longName) + "，" + longName},
                      {"like_count", longFigure}};
    // The reply is a copy of the top comment with id 2 and parent_id 1, so the same long texts are
    // laid out both as a comment and as an answer to it.
    json reply = top;
    reply["id"] = 2;
    reply["parent_id"] = 1;
    backend().on("GET", stateCommentsPath, MockReply::envelope(json::array({top, reply})));
    open();
    EXPECT_FALSE(harness->findAllByText(longName).empty()) << "the name shows, cut at its end where it must be";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "comment/long-texts", true));
}

} // namespace
