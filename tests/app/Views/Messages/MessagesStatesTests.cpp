/*
 * Shows the Messages tab, and one chat, in the states where there is little or nothing to show or
 * where texts are at their longest, and takes a picture of each. The state is set up first, by a
 * scripted reply or by cutting the network or the session, and then the screen is opened in its
 * tab. The checks hold the screens to one rule: an empty list and a failed one look different, and
 * a reason that stands in the list's place is not said again in a toast.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Views/Messages/ChatViewController.h"
#include "Views/Messages/MessagesViewController.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/TextField.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* stateConversationsPath = "/message/conversations";

// The Messages tab and a chat in the states users meet.
class MessagesStatesTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override {
        StateScreenTest::SetUp();
        signIn(Account::signedIn);
    }
    void TearDown() override {
        StateScreenTest::TearDown();
        // The clock is shared by the whole process. It is put back after every test, whether or
        // not the test set it, so that a stopped time does not reach the next one.
        core::Date::setWallClock(nullptr);
    }
    // Replies have to be scripted before this call, as showing the tab starts the read.
    void openTab() {
        showInTab(std::make_shared<MessagesViewController>(), 3);
        settle();
    }
};

TEST_F(MessagesStatesTest, NoConversationsYet) {
    // An empty array is a successful answer, which is why the list may say there are no messages
    // and no toast appears.
    backend().on("GET", stateConversationsPath, MockReply::envelope(json::array()));
    openTab();
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(harness->shows("暂无消息")) << "an empty list says so";
    EXPECT_TRUE(harness->snapshot("messages/state-empty.png"));
}

TEST_F(MessagesStatesTest, TheTabOffline) {
    goOffline();
    openTab();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("网络错误")) << "the list's place says the network failed";
    EXPECT_TRUE(harness->waitUntil([&] { return harness->shows("重试"); })) << "with a retry";
    // A read that got no answer cannot tell whether there are conversations, so the words for an
    // empty list must not appear.
    EXPECT_FALSE(harness->shows("暂无消息"));
    EXPECT_TRUE(harness->snapshot("messages/state-offline.png"));
    EXPECT_FALSE(harness->drawsToast("网络错误")) << "said once, by the page, not again in a toast";
}

TEST_F(MessagesStatesTest, TheSessionExpired) {
    expireSession();
    // The 401 stands both in the envelope and as the last argument. The server's own
    // "unauthorized" is not what the user reads; the page says in Chinese that the sign-in has
    // expired.
    backend().on("GET", stateConversationsPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
    openTab();
    EXPECT_TRUE(letRepeatsRunOutUntilShown("登录已过期，请重新登录"));
    // The list's place says why it is empty, and no toast says it again.
    harness->advance(5);
    EXPECT_FALSE(toastShows("登录已过期，请重新登录"));
    EXPECT_TRUE(harness->shows("登录已过期，请重新登录"));
    EXPECT_FALSE(harness->shows("暂无消息"));
    expectSignInPage();
    EXPECT_TRUE(harness->snapshot("messages/state-session-expired.png"));
    EXPECT_TRUE(testsupport::snapshotState(*harness, "messages/session-expired", true))
        << "legible in both appearances";
}

TEST_F(MessagesStatesTest, ALongNameAndALargeUnreadCount) {
    // The preview begins with the long name and goes on after it, so name and preview both have to
    // be cut while the time and the badge stay whole.
    backend().on(
        "GET", stateConversationsPath,
        MockReply::envelope(json::array({{{"id", 1},
                                          {"partner_name", longName},
                                          {"unread_count", longFigure},
                                          {"last_message",
                                           {{"id", 10},
                                            {"content", std::string(longName) + "：今晚八点老地方见，不见不散"},
                                            {"created_at", "2026-12-13 21:07:00"}}}}})));
    // The next morning: the time says its day, the longest it reads in this year.
    const double nextMorning =
        core::DateFormatter("yyyy-MM-dd HH:mm:ss").parse("2026-12-14 09:00:00")->timeIntervalSince1970;
    // Set before the tab is opened, as the time's wording depends on the day it is read: on the
    // 13th the row would say "21:07", on the 14th it says "12-13 21:07".
    core::Date::setWallClock([nextMorning] { return nextMorning; });
    openTab();
    EXPECT_TRUE(harness->findByText("99+")) << "a count past 99";
    EXPECT_TRUE(harness->findByText("12-13 21:07")) << "the time keeps its room beside a long name";
    EXPECT_TRUE(harness->snapshot("messages/state-long-texts.png"));
}

TEST_F(MessagesStatesTest, AChatMessageThatFailedToSend) {
    backend().on(
        "GET", "/message/messages",
        MockReply::envelope(json::array(
            {{{"id", 1}, {"sender_id", 200}, {"content", "今晚开黑吗？"}, {"created_at", "2026-12-13 21:07:00"}}})));
    // The refusal comes as an envelope with code 1001 and its own message, and that message is
    // what the toast repeats.
    backend().on("POST", "/message/send", MockReply::envelope(nullptr, 1001, "对方已拒收"));
    showInTab(std::make_shared<ChatViewController>(5, "星辰大海"), 3);
    settle();
    auto* field = harness->find<ui::TextField>();
    ASSERT_TRUE(field);
    harness->typeText(field, "来了来了，马上上线");
    harness->advance(0.5); // the bar has risen with the keyboard
    ASSERT_TRUE(harness->tap(harness->findById("chat.send")));
    ASSERT_TRUE(harness->waitUntil([&] { return toastShows("对方已拒收"); }));
    // A refused send is not repeated by itself; sending again is left to the user, who finds the
    // text back in the field.
    EXPECT_EQ(backend().requests("POST", "/message/send").size(), 1u);
    EXPECT_EQ(field->text(), "来了来了，马上上线") << "what was typed comes back to be sent again";
    EXPECT_TRUE(harness->snapshot("messages/state-send-failed.png"));
    EXPECT_TRUE(harness->drawsToast("对方已拒收")) << "the picture says why the message did not go";
}

} // namespace
