/*
 * Runs the chat screen of one conversation against a mock back end and checks what a user would
 * see: order, sides, times, sending, failures, scrolling and the keyboard. Tests script the
 * history reply, show the screen and wait for its overlay to go, then read rows through the base
 * fixture, which scrolls them into sight. The list is drawn upside down, so row 0 is the newest
 * message and the lowest on the screen. Where the moment between a request and its answer matters,
 * a gate holds the reply until the test opens it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "MessagesScreenTest.h"
#include "Views/Messages/ChatMessageBubbleCell.h"
#include "Views/Messages/ChatViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"

namespace {

using namespace messagestest;

constexpr const char* chatMessagesPath = "/message/messages";
constexpr const char* chatSendPath = "/message/send";

// Without a sender the key is left out, not sent as null. Messages made here share one time, so
// their order falls to their ids: 1, 2 and 3 are drawn as rows 2, 1 and 0.
json chatMessage(int64_t id, std::optional<int64_t> sender, const std::string& content) {
    json m = {{"id", id}, {"content", content}, {"created_at", "2026-12-13 21:07:00"}};
    if (sender) m["sender_id"] = *sender;
    return m;
}

// The base fixture signs in user 100 and stops the clock at 22:00 on 2026-12-13, so a message from
// sender 100 is the user's own and one of 21:07 is of today.
class ChatViewControllerTest : public MessagesScreenTest {
protected:
    // The reply has to be scripted before the screen is shown, as showing it starts the read. The
    // request alone says nothing about the rows; the overlay going does, and it goes after a
    // refused read too, so a failure can be opened the same way.
    void open(MockReply page, int64_t conversationId = 5) {
        backend().on("GET", chatMessagesPath, std::move(page));
        show(std::make_shared<ChatViewController>(conversationId, "阿强"));
        waitForRequests("GET", chatMessagesPath, 1);
        waitFor([&] { return !overlayShows(); }, "the messages");
    }
    ui::TextField* field() const { return harness->find<ui::TextField>(); }
    // The bar is two levels above the text field. Nothing here checks for null, so a chat must be
    // on the screen.
    ui::View* inputBar() const { return field()->superview()->superview(); }
    // The bubble of `row`: the first subview of its cell's content.
    ui::View* bubble(int row) {
        // The pointer belongs to a cell that may be reused for another row after scrolling, so
        // look at one bubble before asking for the next. The cell's content must have at least one
        // subview.
        auto cell = cellAt(row);
        return cell ? cell->contentView().subviews().front().get() : nullptr;
    }
    std::string bubbleText(int row) {
        auto texts = cellTexts(*cellAt(row));
        return texts.empty() ? "<none>" : texts.front();
    }
    void send(const std::string& text) {
        harness->typeText(field(), text);
        // Typing brings up the keyboard and the bar moves with it; the half second lets the bar
        // come to rest before its button is tapped.
        harness->advance(0.5);
        harness->tap(harness->findById("chat.send"));
    }
};

} // namespace

TEST_F(ChatViewControllerTest, TheNewestMessageIsDrawnAtTheBottomAndOwnMessagesOnTheRight) {
    // A message without a time is ordered as if sent now, 22:00, so it comes before the three of
    // 21:07 and takes row 0.
    json noTime = chatMessage(4, 200, "没有时间");
    noTime.erase("created_at");
    open(MockReply::envelope(json::array(
        {chatMessage(1, 200, "最早"), chatMessage(2, me, "我的"), chatMessage(3, std::nullopt, "无人"), noTime})));
    EXPECT_EQ(navigation->topViewController()->title(), "阿强");
    // The first read asks for a page of 50 messages.
    EXPECT_EQ(backend().requests("GET", chatMessagesPath).at(0).queryValue("page_size"), "50");
    ASSERT_EQ(table()->numberOfRows(0), 4);
    EXPECT_EQ(bubbleText(0), "没有时间");
    EXPECT_EQ(bubbleText(3), "最早");

    struct Row {
        int row;
        bool own;
        std::vector<std::string> texts;
    };
    // Ordering the undated message as new does not give it a time to show: its time text is empty.
    // A message without a sender is drawn as the partner's.
    const Row rows[] = {
        {0, false, {"没有时间", ""}},
        {1, false, {"无人", "21:07"}},
        {2, true, {"我的", "21:07"}},
        {3, false, {"最早", "21:07"}},
    };
    const core::Rect bar = ScreenHarness::frameInWindow(*inputBar());
    // Starts half a point below the bar's top edge, so that a bubble ending exactly at the bar
    // still passes the strict comparison.
    double above = bar.minY() + 0.5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        ui::View* drawn = bubble(r.row);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(cellTexts(*cellAt(r.row)), r.texts);
        const core::Rect frame = ScreenHarness::frameInWindow(*drawn);
        // Each row sits above the one before it, the first right above the input bar.
        EXPECT_LT(frame.maxY(), above);
        above = frame.minY();
        if (r.own) {
            // The screen is 390 wide with a margin of 16, so an own bubble ends at 374.
            EXPECT_NEAR(frame.maxX(), 390 - 16, 0.5);
            EXPECT_EQ(drawn->backgroundColor(), AppColors::cyberCyan().withAlphaComponent(0.15));
        } else {
            EXPECT_NEAR(frame.minX(), 16, 0.5);
            EXPECT_EQ(drawn->backgroundColor(), AppColors::darkSurface());
        }
        // A bubble takes at most three quarters of the width: 0.75 * 390 = 292.5, and half a point
        // for rounding.
        EXPECT_LE(frame.width(), 0.75 * 390 + 0.5);
    }
    // Text reads upright: the cell undoes the list's flip.
    auto* label = harness->find<ui::Label>([](const ui::Label& l) { return l.text() == "最早"; });
    ASSERT_TRUE(label);
    // Both points are converted to window coordinates. Were the flip not undone, the label's own
    // top edge would come out lower on the screen than its bottom edge.
    const core::Point top = label->convertPointTo({0, 0}, nullptr);
    const core::Point bottom = label->convertPointTo({0, label->bounds().height()}, nullptr);
    EXPECT_LT(top.y, bottom.y);
    EXPECT_TRUE(harness->snapshot("messages/chat.png"));
}

// A message not of today says its day beside its time, and one of another year its year too:
// yesterday's "11:02" never passes for a time of today.
TEST_F(ChatViewControllerTest, AMessageOfAnotherDaySaysTheDay) {
    // Replaces the common time of chatMessage with one of the case's own.
    const auto sentAt = [](int64_t id, const std::string& content, const char* time) {
        json m = chatMessage(id, 200, content);
        m["created_at"] = time;
        return m;
    };
    open(MockReply::envelope(
        json::array({sentAt(1, "去年的", "2025-12-31 23:59:00"), sentAt(2, "昨天的", "2026-12-12 11:02:00"),
                     sentAt(3, "今天的", "2026-12-13 10:55:00")})));
    ASSERT_EQ(table()->numberOfRows(0), 3);
    // The clock stands on 2026-12-13. Today's message shows the time alone, yesterday's adds month
    // and day, and the one of 2025, though less than a year old, adds the year.
    EXPECT_EQ(cellTexts(*cellAt(0)), (std::vector<std::string>{"今天的", "10:55"}));
    EXPECT_EQ(cellTexts(*cellAt(1)), (std::vector<std::string>{"昨天的", "12-12 11:02"}));
    EXPECT_EQ(cellTexts(*cellAt(2)), (std::vector<std::string>{"去年的", "2025-12-31 23:59"}));
}

TEST_F(ChatViewControllerTest, WithoutASignedInUserOnlySenderZeroIsOwn) {
    // Cleared before the screen is shown. With no user the own id counts as 0, so sender 100
    // becomes a partner like others, and a message with no sender at all is still not taken for
    // sender 0.
    CacheService::shared().clearUser();
    open(MockReply::envelope(
             json::array({chatMessage(1, 0, "零"), chatMessage(2, me, "一百"), chatMessage(3, std::nullopt, "无")})),
         0);
    EXPECT_EQ(backend().requests("GET", chatMessagesPath).at(0).queryValue("conversation_id"), "0");
    const bool own[] = {false, false, true}; // rows newest first
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const core::Rect frame = ScreenHarness::frameInWindow(*bubble(row));
        // The side is read from the right edge. A partner's bubble starts at 16 and is at most
        // 292.5 wide, so it ends by 308.5 and cannot be mistaken for one ending at 374.
        EXPECT_EQ(std::abs(frame.maxX() - (390 - 16)) < 0.5, own[row]);
    }
}

TEST_F(ChatViewControllerTest, AReusedCellKeepsOnlyTheSideOfItsNewMessage) {
    json page = json::array();
    for (int i = 0; i < 40; ++i)
        page.push_back(chatMessage(i + 1, i % 3 == 0 ? me : 200, "消息" + std::to_string(i + 1)));
    open(MockReply::envelope(page));
    // The jumps between the two ends make cells serve rows of both sides. Rows 0 and 39 are own,
    // rows 1, 20 and 38 the partner's, so a cell that kept its earlier side would show up here.
    for (int row : {0, 39, 1, 20, 38}) {
        SCOPED_TRACE(row);
        ui::View* drawn = bubble(row);
        // A row without a cell is reported with the list's offset and visible range, and the loop
        // goes on to the next row.
        if (!drawn) {
            auto v = table()->indexPathsForVisibleRows();
            ADD_FAILURE() << "offset " << table()->contentOffset().y << " size " << table()->contentSize().height
                          << " rect " << table()->rectForRow({0, row}).minY() << " visible "
                          << (v.empty() ? -1 : v.front().row) << ".." << (v.empty() ? -1 : v.back().row);
            continue;
        }
        // Turns the row back into the index of the page, which is oldest first: row 39 is index 0
        // and own, row 38 is index 1 and the partner's.
        const bool own = (40 - 1 - row) % 3 == 0;
        const core::Rect frame = ScreenHarness::frameInWindow(*drawn);
        EXPECT_EQ(std::abs(frame.maxX() - (390 - 16)) < 0.5, own);
        EXPECT_EQ(std::abs(frame.minX() - 16) < 0.5, !own || frame.width() >= 0.75 * 390 - 0.5);
    }
}

TEST_F(ChatViewControllerTest, ASentMessageGoesInAtTheBottomAndAFailureGivesTheTextBack) {
    open(MockReply::envelope(json::array({chatMessage(1, 200, "你好")})));
    auto sent = std::make_shared<testsupport::MockGate>();
    // Holding the answer leaves time to check what happens at the tap itself: the field empties,
    // the keyboard goes and the overlay comes.
    backend().on("POST", chatSendPath, MockReply::envelope(chatMessage(9, me, "  ")).heldUntil(sent));
    send("  ");
    EXPECT_EQ(field()->text(), "");
    EXPECT_FALSE(field()->isFirstResponder()) << "the keyboard goes before the reply";
    EXPECT_TRUE(overlayShows());
    sent->open();
    waitFor([&] { return table()->numberOfRows(0) == 2; }, "the sent message");
    EXPECT_FALSE(overlayShows());
    // Blanks go out as typed, untrimmed; an empty field, tried at the end, is what sends nothing.
    EXPECT_EQ(backend().requests("POST", chatSendPath).at(0).json(), (json{{"conversation_id", 5}, {"content", "  "}}));
    EXPECT_EQ(bubbleText(0), "  ");
    EXPECT_EQ(bubbleText(1), "你好");

    struct Case {
        const char* name;
        std::string typedMeanwhile;
        std::string fieldAfter;
    };
    // The refused text returns to a field that is still empty. Text typed since then is kept and
    // the refused one is not put back over it.
    const Case cases[] = {
        {"the field is still empty", "", "晚上打吗"},
        {"the user typed anew", "新的", "新的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds fail with the same words, so a toast left from the first would end the
        // second round's wait too early.
        Toast::hide();
        harness->advance(1);
        auto refused = std::make_shared<testsupport::MockGate>();
        backend().on("POST", chatSendPath, MockReply::envelope(nullptr, 1001, "对方已拒收").heldUntil(refused));
        send("晚上打吗");
        if (!c.typedMeanwhile.empty()) field()->setText(c.typedMeanwhile);
        refused->open();
        waitFor([&] { return toastShows("对方已拒收"); }, "the failure");
        EXPECT_EQ(field()->text(), c.fieldAfter);
        // A refused message leaves no row behind: the two are the first message and the one of
        // blanks.
        EXPECT_EQ(table()->numberOfRows(0), 2);
        EXPECT_FALSE(overlayShows());
        field()->setText("");
    }

    // Forgets the earlier sends, so that the list of requests speaks of the coming tap alone.
    backend().clearRequests();
    harness->tap(harness->findById("chat.send"));
    settle();
    EXPECT_TRUE(backend().requests().empty()) << "an empty field sends nothing";
}

// Messages that could not be had are no empty conversation: the list's place says why, with a
// retry that brings them.
TEST_F(ChatViewControllerTest, AFailedLoadSaysWhyInTheListsPlaceAndARetryBringsTheMessages) {
    open(MockReply::envelope(nullptr, 1001, "会话不存在"));
    EXPECT_FALSE(table()) << "no empty list";
    // With the toast gone, the words found next can only be the page's own.
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->findByText("会话不存在"));
    backend().on("GET", chatMessagesPath, MockReply::envelope(json::array({chatMessage(1, 200, "你好")})));
    ASSERT_TRUE(harness->tap("重试"));
    // The count includes the refused first read, so the retry's is the second.
    waitForRequests("GET", chatMessagesPath, 2);
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->numberOfRows(0), 1);
    EXPECT_FALSE(harness->findByText("重试"));
}

// A read of the chat that started before a message was stored (shown again meanwhile) is dropped
// when it comes, and read again: the message stays, once.
TEST_F(ChatViewControllerTest, AMessageSentWhileTheChatIsReadAgainStays) {
    open(MockReply::envelope(json::array({chatMessage(1, 200, "你好")})));
    auto late = std::make_shared<testsupport::MockGate>();
    // The replies are handed out in order: the read on showing the chat again gets the held one,
    // which knows nothing of the new message, and the read after it gets both messages.
    backend().on("GET", chatMessagesPath,
                 std::vector<MockReply>{
                     MockReply(MockReply::envelope(json::array({chatMessage(1, 200, "你好")}))).heldUntil(late),
                     MockReply::envelope(json::array({chatMessage(1, 200, "你好"), chatMessage(9, me, "来了")}))});
    // Covering the chat with a plain screen and uncovering it starts the second read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // The second read must be under way before the send, or the two would not overlap.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("POST", chatSendPath, MockReply::envelope(chatMessage(9, me, "来了")));
    send("来了");
    waitForRequests("POST", chatSendPath, 1);
    // This answer lists message 1 alone; put in place as it is, it would take the sent message
    // away. Message 9 then comes both from the send and from the third read, yet fills one row.
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_EQ(table()->numberOfRows(0), 2);
    EXPECT_EQ(bubbleText(0), "来了");
    EXPECT_EQ(bubbleText(1), "你好");
    // The three are the read on opening, the dropped one and its repeat.
    EXPECT_EQ(backend().requests("GET", chatMessagesPath).size(), 3u) << "read again after the send";
}

TEST_F(ChatViewControllerTest, TheBarRisesWithTheKeyboardAndTheNewestMessagesStayAboveIt) {
    // More messages than the screen holds: the list is scrolled to its newest end.
    json page = json::array();
    for (int i = 0; i < 30; ++i) page.push_back(chatMessage(i + 1, 200, "消息" + std::to_string(i + 1)));
    open(MockReply::envelope(page));
    ASSERT_EQ(bubbleText(0), "消息30");
    const core::Rect restingBar = ScreenHarness::frameInWindow(*inputBar());
    // The bar rises by 34 less than the keyboard's height and then rests on the keyboard's top
    // edge, so without the keyboard it stands 34 above where the keyboard's lower edge would be.
    const double raise = ui::Keyboard::height - 34;

    ASSERT_TRUE(harness->tap(field()));
    harness->advance(ChatViewController::keyboardAnimationDuration);
    const core::Rect raisedBar = ScreenHarness::frameInWindow(*inputBar());
    EXPECT_NEAR(raisedBar.minY(), restingBar.minY() - raise, 0.5);
    EXPECT_NEAR(raisedBar.maxY(), ui::Keyboard::shared().frame().minY(), 0.5);
    // Both ends get the inset. In the flipped list the top one lies at the bar and is what lifts
    // the newest row above it.
    EXPECT_EQ(table()->contentInset(), (core::EdgeInsets{raise, 0, raise, 0}));
    EXPECT_NEAR(ScreenHarness::frameInWindow(*bubble(0)).maxY() + 8, raisedBar.minY(), 0.5)
        << "the newest message sits right above the raised bar";
    EXPECT_TRUE(harness->snapshot("messages/chat-keyboard.png"));

    field()->resignFirstResponder();
    harness->advance(ChatViewController::keyboardAnimationDuration);
    EXPECT_EQ(ScreenHarness::frameInWindow(*inputBar()), restingBar);
    EXPECT_EQ(table()->contentInset(), core::EdgeInsets{});
    // The gap of 8 between the newest bubble and the bar is the same at rest as with the keyboard
    // up.
    EXPECT_NEAR(ScreenHarness::frameInWindow(*bubble(0)).maxY() + 8, restingBar.minY(), 0.5);

    // A keyboard notice without its frame changes nothing.
    core::NotificationCenter::defaultCenter().post(core::keyboardWillShowNotification);
    harness->advance(1);
    EXPECT_EQ(ScreenHarness::frameInWindow(*inputBar()), restingBar);
    EXPECT_EQ(table()->contentInset(), core::EdgeInsets{});
}

TEST_F(ChatViewControllerTest, DraggingDownBringsOlderMessagesIntoView) {
    json page = json::array();
    for (int i = 0; i < 60; ++i)
        page.push_back(chatMessage(i + 1, i % 2 ? me : 200, "第" + std::to_string(i + 1) + "条"));
    open(MockReply::envelope(page));
    // The count of cells on the first screen is the measure for reuse further down.
    const std::size_t liveCells = table()->visibleCells().size();
    const core::Rect newest = ScreenHarness::frameInWindow(*bubble(0));

    // A finger moving down the screen pulls the list down with it, as the list reads upwards.
    const core::Rect list = ScreenHarness::frameInWindow(*table());
    harness->drag({195, list.minY() + 100}, {195, list.minY() + 400}, 0.5);
    // Older rows lie at larger offsets, so the offset grows although the finger moves down; 300 of
    // travel must give more than 250.
    EXPECT_GT(table()->contentOffset().y, 250);
    const auto visible = table()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_GT(visible.front().row, 0) << "the newest rows went below the list";
    if (auto cell = table()->cellForRowAt({0, visible.front().row})) {
        EXPECT_GT(ScreenHarness::frameInWindow(*cell).minY(), list.minY());
    }
    // Lets any movement left from the drag end before the offset is set by hand.
    harness->advance(3);
    // Far up the history: rows are made from a handful of reused cells.
    table()->setContentOffset({0, table()->contentSize().height - table()->bounds().height()});
    harness->layout();
    // Two cells more than at the start are allowed, however many of the 60 rows have passed.
    EXPECT_LE(table()->visibleCells().size(), liveCells + 2);
    EXPECT_EQ(bubbleText(59), "第1条");

    // And back: the newest message is where it was.
    harness->drag({195, list.minY() + 400}, {195, list.minY() + 100}, 0.5);
    // A drag need not end exactly at the start, so the offset is set to zero for the exact
    // comparison of frames that follows.
    table()->setContentOffset({0, 0});
    harness->layout();
    EXPECT_EQ(ScreenHarness::frameInWindow(*bubble(0)), newest);
}
