/*
 * Runs the Messages tab with its two segments, conversations and notifications, against a mock
 * back end. Each segment has its own list and its own read, and switching, pulling or coming back
 * to the screen reads again while the old rows stay. Much of the testing is about answers that
 * come late, fail or arrive out of order: gates hold the replies, the test opens them in a chosen
 * order, and then checks that an answer touched its own list alone. Replies have to be scripted
 * before the action that asks for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "MessagesScreenTest.h"
#include "Views/Messages/ChatViewController.h"
#include "Views/Messages/MessagesViewController.h"
#include "Views/Social/FriendRequestsViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

using namespace messagestest;

constexpr const char* conversationsPath = "/message/conversations";
constexpr const char* notificationsPath = "/notification/list";

// The preview text is built from the name, so "阿强" gives "阿强的消息", and the time is of the fixture's
// day, so a row shows hours and minutes alone.
json conversation(int64_t id, const std::string& name) {
    return {{"id", id},
            {"partner_name", name},
            {"unread_count", 0},
            {"last_message", {{"id", id * 10}, {"content", name + "的消息"}, {"created_at", "2026-12-13 21:07:00"}}}};
}

// The read state is written as the number 1 or 0, not as a boolean.
json notification(int64_t id, bool read) {
    return {{"id", id},
            {"type", "like"},
            {"title", "通知" + std::to_string(id)},
            {"content", "内容" + std::to_string(id)},
            {"is_read", read ? 1 : 0}};
}

class MessagesViewControllerTest : public MessagesScreenTest {
protected:
    // Returns when the overlay has gone, so the segments can be tapped afterwards. A reply held at
    // a gate would keep the overlay up; tests that hold the first read show the screen themselves.
    void open(MockReply conversations) {
        backend().on("GET", conversationsPath, std::move(conversations));
        show(std::make_shared<MessagesViewController>());
        waitForRequests("GET", conversationsPath, 1);
        waitFor([&] { return !overlayShows(); }, "the first load");
    }
    // The first text of every row: the name or the title.
    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        // With no list on the screen, as when a failure page stands in its place, the result is
        // empty. Reading scrolls each row into sight, so the list ends up at its last row.
        for (int row = 0; table() && row < table()->numberOfRows(0); ++row) {
            auto texts = cellTexts(*cellAt(row));
            titles.push_back(texts.empty() ? "" : texts.front());
        }
        return titles;
    }
};

} // namespace

TEST_F(MessagesViewControllerTest, ConversationRowsShowNamePreviewTimeAndUnreadBadge) {
    struct Case {
        const char* name;
        json fields;
        std::vector<std::string> texts;
        bool badgeShows;
    };
    // The expected time is made with the short time style, which holds because the message is of
    // the same day as the stopped clock.
    const std::string time = [] {
        core::DateFormatter formatter;
        formatter.setTimeStyle(core::DateFormatter::Style::shortStyle);
        return formatter.format(*core::DateFormatter("yyyy-MM-dd HH:mm:ss").parse("2026-12-13 21:07:00"));
    }();
    // Each case changes one thing in an otherwise plain row. A badge that is not due gives no text
    // at all, so three texts are expected, while a time that is not known still gives an empty
    // one. The number is shown as it is for 7 and as "99+" for 250; zero, an absent count and -3
    // show no badge.
    const Case cases[] = {
        {"nothing unread", {{"unread_count", 0}}, {"阿强", "阿强的消息", time}, false},
        {"count absent", {{"unread_count", nullptr}}, {"阿强", "阿强的消息", time}, false},
        {"seven unread", {{"unread_count", 7}}, {"阿强", "阿强的消息", time, "7"}, true},
        {"past 99 shown as 99+", {{"unread_count", 250}}, {"阿强", "阿强的消息", time, "99+"}, true},
        {"below zero", {{"unread_count", -3}}, {"阿强", "阿强的消息", time}, false},
        {"no partner name", {{"partner_name", nullptr}}, {"用户", "阿强的消息", time}, false},
        {"no message text",
         {{"last_message", {{"id", 1}, {"created_at", "2026-12-13 21:07:00"}}}},
         {"阿强", "[消息]", time},
         false},
        // No message yet: the row says so, and shows no time it does not have.
        {"no last message", {{"last_message", nullptr}}, {"阿强", "暂无消息", ""}, false},
    };
    json list = json::array();
    for (const Case& c : cases) {
        json row = conversation(static_cast<int64_t>(list.size() + 1), "阿强");
        // A null in the case means the key is taken out of the row, so these cases test absent
        // keys, not keys sent as null.
        for (const auto& [key, value] : c.fields.items())
            if (value.is_null()) row.erase(key);
            else row[key] = value;
        list.push_back(row);
    }
    open(MockReply::envelope(list));
    EXPECT_EQ(navigation->topViewController()->title(), "消息");
    // The rows stand in the order of the page, which lets the row number serve as the index of the
    // case.
    ASSERT_EQ(table()->numberOfRows(0), static_cast<int>(std::size(cases)));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].name);
        auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        std::vector<std::string> texts = cellTexts(*cell);
        // An empty preview label is still there; compare what a user reads.
        EXPECT_EQ(texts, cases[row].texts);
        // The badge is known by its background colour, looked for inside this row's cell alone, so
        // another row's badge does not count.
        auto* badge = harness->find([&](const ui::View& v) {
            return v.isDescendant(cell.get()) &&
                   v.backgroundColor() == std::optional<ui::Color>(AppColors::dangerDark());
        });
        EXPECT_EQ(badge != nullptr, cases[row].badgeShows);
    }
    EXPECT_TRUE(harness->snapshot("messages/conversations.png"));
}

// A conversation's time says the day of a message not of today, and the year of one of another
// year, as a chat and the notifications write them.
TEST_F(MessagesViewControllerTest, AConversationOfAnotherDaySaysTheDay) {
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"2026-12-13 10:55:00", "10:55"},
        {"2026-12-12 11:02:00", "12-12 11:02"},
        {"2026-01-02 08:30:00", "01-02 08:30"},
        {"2025-12-31 23:59:00", "2025-12-31 23:59"},
    };
    json list = json::array();
    for (const auto& c : cases) {
        json row = conversation(static_cast<int64_t>(list.size() + 1), "阿强");
        // Replaces the time alone; name and preview stay as conversation() made them.
        row["last_message"]["created_at"] = c.sent;
        list.push_back(row);
    }
    open(MockReply::envelope(list));
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].sent);
        // At 22:00 on 2026-12-13 the four times are of today, of yesterday, of January of this
        // year and of last year. The year is added by the calendar, not by distance: 2025-12-31
        // shows it, though 2026-01-02 is just two days later.
        EXPECT_EQ(cellTexts(*cellAt(row)), (std::vector<std::string>{"阿强", "阿强的消息", cases[row].shown}));
    }
}

TEST_F(MessagesViewControllerTest, AConversationWithoutATimeShowsNone) {
    // No last message, and a last message without its time: neither is dated now.
    open(MockReply::envelope(
        json::array({{{"id", 4}}, {{"id", 5}, {"last_message", {{"id", 9}, {"content", "在吗"}}}}})));
    // The time label is there with an empty text. Without a partner name the row says "用户", and
    // without a message "暂无消息".
    const std::vector<std::string> expected[] = {{"用户", "暂无消息", ""}, {"用户", "在吗", ""}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cellTexts(*cellAt(row)), expected[row]);
    }
}

TEST_F(MessagesViewControllerTest, SegmentsShowTheirOwnListsAndKeepTheOther) {
    open(MockReply::envelope(json::array({conversation(1, "阿强"), conversation(2, "小白")})));
    // Holding the notifications makes the moment before their first answer visible: the list is
    // there with no rows, not with the conversations.
    auto notificationsGate = std::make_shared<testsupport::MockGate>();
    backend().on(
        "GET", notificationsPath,
        MockReply::envelope(json::array({notification(1, false), notification(2, true)})).heldUntil(notificationsGate));

    tapSegment(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_EQ(table()->numberOfRows(0), 0) << "the notification list shows as it stands: empty before its first load";
    notificationsGate->open();
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the notifications");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通知1", "通知2"}));
    const auto request = backend().requests("GET", notificationsPath).at(0);
    EXPECT_EQ(request.queryValue("page"), "1");
    EXPECT_EQ(request.queryValue("page_size"), "50");
    // Looks the dot up anew on each call, inside the cell that shows the row now, as cells may
    // change between loads.
    auto dotShows = [&](int row) {
        auto cell = cellAt(row);
        return harness->find([&](const ui::View& v) {
            return v.isDescendant(cell.get()) && v.accessibilityIdentifier() == "messages.unreadDot";
        }) != nullptr;
    };
    EXPECT_TRUE(dotShows(0));
    EXPECT_FALSE(dotShows(1));
    EXPECT_TRUE(harness->snapshot("messages/notifications.png"));

    // Marking read is local: nothing is sent and the dot stays until the next load.
    backend().clearRequests();
    harness->tap(cellAt(0).get());
    settle();
    EXPECT_TRUE(backend().requests().empty());
    EXPECT_TRUE(dotShows(0));
    // The tap does not leave the row selected.
    EXPECT_FALSE(table()->indexPathForSelectedRow());

    // Back on "消息": the old conversations show until the new reply replaces them.
    auto conversationsGate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", conversationsPath,
                 MockReply::envelope(json::array({conversation(3, "喵喵")})).heldUntil(conversationsGate));
    tapSegment(0);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Both old rows are still there while the new answer is held; when it comes it replaces them
    // and is not added to them.
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"阿强", "小白"}));
    conversationsGate->open();
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the new conversations");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"喵喵"}));
    EXPECT_FALSE(overlayShows());

    // The conversation reply brought no notifications: the read mark still shows nowhere.
    auto readGate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", notificationsPath,
                 MockReply::envelope(json::array({notification(1, true)})).heldUntil(readGate));
    tapSegment(1);
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The tap on notification 1 and the conversations' answer have both left the stored list as it
    // was, so the dot shows until the server itself says the notification is read.
    EXPECT_TRUE(dotShows(0));
    readGate->open();
    waitFor([&] { return !dotShows(0); }, "the server's read flag");
}

// A notification whose reply leaves out its read state, or sends null, is unread: it shows the dot.
TEST_F(MessagesViewControllerTest, ANotificationWithoutItsReadStateShowsItsDot) {
    open(MockReply::envelope(json::array({conversation(1, "阿强")})));
    // All three start out as read, so what differs is the key alone: taken out in the first, null
    // in the second, kept as 1 in the third.
    json leftOut = notification(1, true);
    leftOut.erase("is_read");
    json null = notification(2, true);
    null["is_read"] = nullptr;
    backend().on("GET", notificationsPath, MockReply::envelope(json::array({leftOut, null, notification(3, true)})));
    tapSegment(1);
    waitFor([&] { return table()->numberOfRows(0) == 3; }, "the notifications");
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt(row);
        ui::View* dot = harness->find([&](const ui::View& v) {
            return v.isDescendant(cell.get()) && v.accessibilityIdentifier() == "messages.unreadDot";
        });
        // Rows 0 and 1 must show the dot and row 2 must not. A dot that is in the cell but hidden
        // counts as not shown.
        EXPECT_EQ(dot && ScreenHarness::isVisible(*dot), row < 2);
    }
}

TEST_F(MessagesViewControllerTest, SwitchingSegmentsDuringALoadLeavesNoOverlay) {
    struct Case {
        const char* name;
        MockReply conversations;
        MockReply notifications;
        bool conversationsLast;
        const char* toast;
        int notificationRows;
    };
    // A failure of the list on the screen is told by the page in its place; a failure of the list
    // that is not on the screen has no place there and is told by a toast. Hence the second case
    // expects a toast and the third none.
    const Case cases[] = {
        {"both answer, the conversations last", MockReply::envelope(json::array({conversation(1, "阿强")})),
         MockReply::envelope(json::array({notification(1, false)})), true, nullptr, 1},
        {"the conversations fail last", MockReply::envelope(nullptr, 1001, "会话加载失败"),
         MockReply::envelope(json::array({notification(1, false)})), true, "会话加载失败", 1},
        // The notifications' failure page says it in their list's place; no toast says it again.
        {"the notifications fail last", MockReply::envelope(json::array({conversation(1, "阿强")})),
         MockReply::envelope(nullptr, 1002, "通知加载失败"), false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A toast left from the case before would be counted in this one.
        Toast::hide();
        backend().clearRequests();
        auto conversationsGate = std::make_shared<testsupport::MockGate>();
        auto notificationsGate = std::make_shared<testsupport::MockGate>();
        // The case is const, so its reply is copied before the copy is tied to this round's gate.
        backend().on("GET", conversationsPath, MockReply(c.conversations).heldUntil(conversationsGate));
        backend().on("GET", notificationsPath, MockReply(c.notifications).heldUntil(notificationsGate));
        show(std::make_shared<MessagesViewController>());
        // The overlay covers the segments, so the switch comes as from a tap that got there first.
        auto* segments = harness->find<ui::SegmentedControl>();
        segments->setSelectedSegmentIndex(1);
        // The screen learns of the switch from this action, so the index has to be set before it
        // is sent.
        segments->sendActions(ui::ControlEvent::ValueChanged);
        harness->drain();
        EXPECT_EQ(harness->findAll<LoadingView>().size(), 1u) << "one overlay at a time";
        // Both reads must be under way before a gate opens, or the order of the gates would not be
        // the order of the answers.
        ASSERT_TRUE(backend().waitForHeldReplies(2));
        // The later entry answers last: with conversationsLast the notifications go first,
        // otherwise the conversations do.
        for (const auto& gate : c.conversationsLast ? std::vector{notificationsGate, conversationsGate}
                                                    : std::vector{conversationsGate, notificationsGate}) {
            gate->open();
            // Lets the first answer be dealt with completely before the second is let through.
            ASSERT_TRUE(harness->waitUntilQuiet());
        }
        EXPECT_FALSE(overlayShows());
        if (c.toast) {
            EXPECT_TRUE(toastShows(c.toast));
        } else {
            EXPECT_TRUE(harness->toastTexts().empty());
        }
        harness->layout();
        EXPECT_TRUE(harness->findAll<LoadingView>().empty());
        // Each reply went to its own list: the notification segment shows notifications only, or
        // why it has none.
        if (c.notificationRows) {
            ASSERT_TRUE(table());
            EXPECT_EQ(table()->numberOfRows(0), c.notificationRows);
            EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通知1"}));
        } else {
            EXPECT_FALSE(table()) << "the failed list gives way to its error placeholder";
            EXPECT_TRUE(harness->shows("重试"));
        }
    }
}

TEST_F(MessagesViewControllerTest, PullingRefreshesAndTheConversationSpinnerStopsAtOnce) {
    open(MockReply::envelope(json::array({conversation(1, "阿强")})));
    auto refreshed = std::make_shared<testsupport::MockGate>();
    backend().on("GET", conversationsPath,
                 MockReply::envelope(json::array({conversation(2, "小白")})).heldUntil(refreshed));
    harness->pullToRefresh(*table());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // The answer is still held, so the conversations' spinner has stopped without waiting for it.
    // The old row stays until the answer comes.
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"阿强"}));
    refreshed->open();
    waitFor([&] { return rowTitles() == std::vector<std::string>{"小白"}; }, "the refreshed list");
    // One read from opening the screen and one from the pull.
    EXPECT_EQ(backend().requests("GET", conversationsPath).size(), 2u);

    // On the notification segment the spinner runs until the reply, also a failed one.
    backend().on("GET", notificationsPath, MockReply::envelope(json::array({notification(1, true)})));
    tapSegment(1);
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the notifications");
    auto refused = std::make_shared<testsupport::MockGate>();
    // This list already has a row when the read fails, so the row stays and a toast tells the
    // reason. With no rows yet, the error page would take the list's place.
    backend().on("GET", notificationsPath, MockReply::envelope(nullptr, 1001, "稍后再试").heldUntil(refused));
    harness->pullToRefresh(*table());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Checked before the gate opens: here the spinner does wait for the answer, unlike the one of
    // the conversations.
    EXPECT_TRUE(table()->refreshControl()->isRefreshing());
    refused->open();
    waitFor([&] { return toastShows("稍后再试"); }, "the failure");
    EXPECT_FALSE(table()->refreshControl()->isRefreshing());
    EXPECT_EQ(table()->numberOfRows(0), 1) << "a failed load keeps the list";
    EXPECT_FALSE(overlayShows());
}

TEST_F(MessagesViewControllerTest, TapsOpenTheChatAndTheFriendRequests) {
    json unnamed = conversation(8, "x");
    // Without the name, both the row and the title of the chat opened from it fall back to "用户".
    unnamed.erase("partner_name");
    open(MockReply::envelope(json::array({conversation(5, "阿强"), unnamed})));
    // The chats opened below read their history at once, so that answer has to be ready; an empty
    // one is enough.
    backend().on("GET", "/message/messages", MockReply::envelope(json::array()));

    struct Case {
        int row;
        const char* title;
        const char* conversationId;
    };
    for (const Case& c : {Case{0, "阿强", "5"}, Case{1, "用户", "8"}}) {
        SCOPED_TRACE(c.title);
        // Each round must find its own history request at index 0, so those of the round before
        // are forgotten.
        backend().clearRequests();
        harness->tap(cellAt(c.row).get());
        harness->advance(0.5);
        // The cast gives null if the tap led to any other screen, or to none.
        auto* chat = dynamic_cast<ChatViewController*>(navigation->topViewController());
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->title(), c.title);
        waitForRequests("GET", "/message/messages", 1);
        EXPECT_EQ(backend().requests("GET", "/message/messages").at(0).queryValue("conversation_id"), c.conversationId);
        // Back to the list for the next row, without an animation that the next tap would have to
        // wait for.
        navigation->popViewController(false);
        harness->advance(0.5);
    }

    backend().on("GET", "/social/friend-requests/received", MockReply::envelope(json::array()));
    auto item = navigation->topViewController()->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image()->symbolName(), "person.crop.circle.badge.plus");
    // The bar button has no text, so it is found by the name of its symbol.
    ASSERT_TRUE(harness->tap(harness->find(
        [](const ui::View& v) { return ScreenHarness::symbolName(v) == "person.crop.circle.badge.plus"; })));
    harness->advance(0.5);
    EXPECT_TRUE(dynamic_cast<FriendRequestsViewController*>(navigation->topViewController()));
}

// Back from a chat the list is read again, quietly; an answer to an earlier read that comes after a
// later one's never brings the older list back.
TEST_F(MessagesViewControllerTest, ShownAgainItReadsTheListAgainAndTheLatestAnswerWins) {
    auto late = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(json::array({conversation(1, "阿强")})));
    // The replies are handed out in order: the first return to the list gets the held one with the
    // old name, the second gets the new name at once.
    backend().on("GET", conversationsPath,
                 std::vector<MockReply>{MockReply::envelope(json::array({conversation(1, "旧的名字")})).heldUntil(late),
                                        MockReply::envelope(json::array({conversation(1, "新的名字")}))});
    backend().on("GET", "/message/messages", MockReply::envelope(json::array()));
    // Each round opens the chat and comes back, and each coming back starts one read. The first
    // read is still waiting for its answer when the second starts.
    for (int time = 0; time < 2; ++time) {
        harness->tap(cellAt(0).get());
        harness->advance(0.5);
        ASSERT_TRUE(dynamic_cast<ChatViewController*>(navigation->topViewController()));
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    waitFor([&] { return rowTitles() == std::vector<std::string>{"新的名字"}; }, "the second read's list");
    EXPECT_FALSE(overlayShows()) << "a read when shown again is quiet";
    // Now the older answer comes, after the newer one is on the screen. Going by arrival alone, it
    // would bring "旧的名字" back.
    late->open();
    EXPECT_TRUE(harness->waitUntilQuiet(30));
    harness->advance(0.5);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"新的名字"}));
    // One read from opening the screen and one from each return; dropping the late answer causes
    // no further read.
    EXPECT_EQ(backend().requests("GET", conversationsPath).size(), 3u);
}

// The conversations' read fails while 通知 is shown: the notification segment keeps its own page
// ("暂无通知" for none), whether that read was the first or a quiet one when the tab was shown again.
TEST_F(MessagesViewControllerTest, AFailedReadOfTheOtherSegmentLeavesTheShownOneAsItWas) {
    for (const bool shownAgain : {false, true}) {
        SCOPED_TRACE(shownAgain ? "a quiet read when shown again" : "the first read");
        Toast::hide();
        // open() waits for one conversations request. One left from the round before would end
        // that wait before this round's read had begun.
        backend().clearRequests();
        backend().on("GET", notificationsPath, MockReply::envelope(json::array()));
        auto failing = std::make_shared<testsupport::MockGate>();
        const MockReply failure = MockReply::envelope(nullptr, 1001, "会话服务不可用").heldUntil(failing);
        if (shownAgain) {
            // The first read succeeds here, and the failing reply is scripted after it, so it
            // meets the read on coming back.
            open(MockReply::envelope(json::array({conversation(1, "阿强")})));
            backend().on("GET", conversationsPath, failure);
            navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
            harness->advance(0.5);
            navigation->popViewController(false);
            harness->advance(0.5);
        } else {
            backend().on("GET", conversationsPath, failure);
            // Not through open(), which waits for the overlay to go: with the failure still held,
            // it would not go.
            show(std::make_shared<MessagesViewController>());
        }
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        // The first read's overlay covers the segments: the switch comes as from a tap that got there first.
        auto* segments = harness->find<ui::SegmentedControl>();
        segments->setSelectedSegmentIndex(1);
        segments->sendActions(ui::ControlEvent::ValueChanged);
        // The notifications' empty page must be up before the failure is let through, or the test
        // would not show that the failure leaves it alone.
        waitFor([&] { return harness->shows("暂无通知"); }, "the notifications' empty page");
        failing->open();
        ASSERT_TRUE(harness->waitUntilQuiet());
        // Takes away any toast the failure brought, so that the checks below look at the page
        // alone.
        Toast::hide();
        harness->advance(1);
        EXPECT_TRUE(harness->shows("暂无通知"));
        EXPECT_FALSE(harness->shows("会话服务不可用")) << "the conversations' failure in the notifications' place";
        // A retry button belongs to a failure page, and the notifications' read did not fail.
        EXPECT_FALSE(harness->shows("重试"));
    }
}
