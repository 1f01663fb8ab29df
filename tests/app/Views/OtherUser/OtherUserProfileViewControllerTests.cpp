/*
 * Checks another user's page: the loading view and the sample content that follows it, the follow
 * button, the menu with block and report, and the message button that opens a chat. The page fills
 * itself on the device after a delay, so the tests move the harness clock past one second before
 * they tap. Replies from the mock back end are set up for the message button alone. Whether a
 * screen was opened is read from the depth of the navigation stack and the title on top.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Constants/AppColors.h"
#include "Views/Common/LoadingView.h"
#include "Views/OtherUser/OtherUserProfileViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

class OtherUserPageTest : public posttest::PostScreenTest {
protected:
    void open() { show(std::make_shared<OtherUserProfileViewController>(77)); }
    // Matches the current title, so finding 关注 or 已关注 also tells which follow state shows. Null
    // when no button has the title.
    ui::Button* button(const char* title) {
        return harness->find<ui::Button>([&](const ui::Button& b) { return b.currentTitle() == title; });
    }
};

TEST_F(OtherUserPageTest, SampleDataArrivesAfterASecond) {
    open();
    EXPECT_TRUE(harness->find<LoadingView>());
    for (const char* text : {"128", "发帖", "10.2w", "粉丝", "256", "关注"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    ASSERT_TRUE(harness->find<ui::TableView>());
    EXPECT_EQ(harness->find<ui::TableView>()->numberOfRows(0), 0);
    // 0.8 s still falls short of the delay and 0.3 s more makes 1.1 s, so the two checks enclose
    // the one second from both sides.
    harness->advance(0.8);
    EXPECT_TRUE(harness->find<LoadingView>());
    harness->advance(0.3);
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(harness->findByText("职业电竞选手"));
    EXPECT_TRUE(harness->findByText("今天上分了吗？"));
    auto* seal = harness->find<ui::ImageView>(
        [](const ui::ImageView& v) { return ScreenHarness::symbolName(v) == "checkmark.seal.fill"; });
    ASSERT_TRUE(seal);
    EXPECT_EQ(seal->tintColor(), AppColors::neonPurple()) << "the purple level in the shade that reads on the header";
    EXPECT_EQ(backend().requestCount(), 0u) << "the page answers on the device";
    EXPECT_TRUE(harness->snapshot("otheruser/page.png"));
}

TEST_F(OtherUserPageTest, FollowTogglesAndBlockOnlyTells) {
    open();
    harness->advance(1.1);
    harness->tap(button("关注"));
    EXPECT_TRUE(toastShows("关注成功"));
    ASSERT_TRUE(button("已关注"));
    EXPECT_EQ(button("已关注")->backgroundColor(), AppColors::surfaceVariant());
    harness->tap(button("已关注"));
    EXPECT_TRUE(toastShows("已取消关注"));
    EXPECT_TRUE(button("关注"));

    auto* more =
        harness->find<ui::Button>([](const ui::Button& b) { return ScreenHarness::symbolName(b) == "ellipsis"; });
    ASSERT_TRUE(more);
    harness->tap(more);
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    harness->chooseAlertAction("拉黑");
    EXPECT_TRUE(toastShows("已拉黑该用户"));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // Blocking left the stack at one screen, so the same button can open the menu again; reporting
    // is the choice that adds a second screen.
    harness->tap(more);
    harness->advance(0.5);
    harness->chooseAlertAction("举报");
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the report form for this user";
    EXPECT_EQ(navigation->topViewController()->title(), "举报用户");
}

TEST_F(OtherUserPageTest, AMessageAsksForTheConversationFirst) {
    open();
    harness->advance(1.1);
    // The replies are used in turn: the first tap gets the failure, the second gets the held
    // success, and the third falls while that one is out and must send nothing.
    auto created = std::make_shared<testsupport::MockGate>();
    backend().on(
        "POST", "/message/conversation",
        std::vector<MockReply>{MockReply::envelope(nullptr, 500, "会话创建失败"),
                               MockReply::envelope({{"id", 31}, {"partner_name", "职业电竞选手"}}).heldUntil(created)});
    harness->tap(button("私信"));
    waitFor([&] { return toastShows("会话创建失败"); }, "the failure");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    harness->tap(button("私信"));
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap(button("私信"));
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/message/conversation").size(), 2u);
    created->open();
    waitFor([&] { return navigation->viewControllers().size() == 2; }, "the chat");
    settle();
    const auto sent = backend().requests("POST", "/message/conversation");
    ASSERT_EQ(sent.size(), 2u) << "one request while one is out";
    // The second request is the one that succeeded; its partner is the user id the page was opened
    // with.
    EXPECT_EQ(sent[1].json()["partner_id"], 77);
    EXPECT_EQ(navigation->topViewController()->title(), "职业电竞选手");
    // The conversation in the reply has the id 31, so a request with id 0 would come from a chat
    // that did not wait for it.
    for (const auto& request : backend().requests())
        EXPECT_EQ(request.path.find("conversation_id=0"), std::string::npos);
}

} // namespace
