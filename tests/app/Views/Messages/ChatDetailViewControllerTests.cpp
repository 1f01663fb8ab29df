/*
 * Exercises the chat screen with one partner against a mock backend. The screen first posts for
 * the conversation, and the id in that answer is needed both to read the messages and to send one.
 * A sent text shows at once under a temporary id, and the reply then either settles it in its
 * place or takes it back. Gates hold replies so that the history, a send and its answer can meet
 * in a chosen order. Row 0 is the newest message throughout, drawn at the bottom, just above the
 * input bar.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "MessagesScreenTest.h"
#include "Models/MessageModels.h"
#include "Views/Messages/ChatDetailViewController.h"
#include "Views/Messages/ChatMessage.h"
#include "Views/OtherUser/OtherUserProfileViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"

namespace {

using namespace messagestest;

constexpr const char* conversationPath = "/message/conversation";
constexpr const char* messagesPath = "/message/messages";
constexpr const char* sendPath = "/message/send";
constexpr int64_t partner = 200;

// An absent sender or time leaves its key out altogether instead of sending null.
json message(int64_t id, std::optional<int64_t> sender, const std::string& content,
             std::optional<std::string> createdAt = "2026-12-13 21:07:00") {
    json m = {{"id", id}, {"content", content}};
    if (sender) m["sender_id"] = *sender;
    if (createdAt) m["created_at"] = *createdAt;
    return m;
}

class ChatDetailViewControllerTest : public MessagesScreenTest {
protected:
    // Only the conversation request is waited for, because the messages are not asked for when it
    // fails. A test that expects rows has to wait for them after this returns.
    void open(MockReply conversation, MockReply page = MockReply::envelope(json::array())) {
        backend().on("POST", conversationPath, std::move(conversation));
        backend().on("GET", messagesPath, std::move(page));
        show(std::make_shared<ChatDetailViewController>(partner, "阿强"));
        waitForRequests("POST", conversationPath, 1);
        settle();
    }
    ui::TextField* field() const { return harness->find<ui::TextField>(); }
    // Hides any toast left from before, so that one seen afterwards comes from this send. It
    // returns without waiting for the reply, which may still be held by a gate.
    void send(const std::string& text) {
        Toast::hide();
        harness->typeText(field(), text);
        harness->advance(0.5);
        harness->tap(harness->findById("chatDetail.send"));
        harness->drain();
    }
    // Takes the first text of each cell from row 0 on, so the newest message comes first in the
    // result. A cell without text gives an empty string, which keeps the positions in step with
    // the rows.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> texts;
        for (int row = 0; row < table()->numberOfRows(0); ++row) {
            auto found = cellTexts(*cellAt(row));
            texts.push_back(found.empty() ? "" : found.front());
        }
        return texts;
    }
    // The bubbles of all rows share one identifier, so the search is narrowed to views inside this
    // row's cell. The result is null when the cell has none.
    ui::View* bubble(int row) {
        auto cell = cellAt(row);
        return harness->find([&](const ui::View& v) {
            return v.isDescendant(cell.get()) && v.accessibilityIdentifier() == "chatDetail.bubble";
        });
    }
};

} // namespace

TEST_F(ChatDetailViewControllerTest, TheConversationComesFirstThenItsMessagesNewestAtTheBottom) {
    // The ids run 1, 2, 3, 4 but the rows must come as 3, 2, 4, 1. The order goes by time, 21:00
    // before 12:00 before 08:00, and the message without a time counts as the newest. The unknown
    // kind "sticker" still shows its content as text.
    open(MockReply::envelope({{"id", 31}}),
         MockReply::envelope(json::array({message(1, partner, "早", "2026-12-13 08:00:00"),
                                          message(2, me, "晚上打吗", "2026-12-13 21:00:00"),
                                          message(3, partner, "没有时间的", std::nullopt),
                                          {{"id", 4},
                                           {"sender_id", partner},
                                           {"content", "贴图"},
                                           {"msg_type", "sticker"},
                                           {"created_at", "2026-12-13 12:00:00"}}})));
    EXPECT_EQ(navigation->topViewController()->title(), "阿强");
    EXPECT_EQ(backend().requests("POST", conversationPath).at(0).json(), (json{{"partner_id", partner}}));
    waitFor([&] { return table()->numberOfRows(0) == 4; }, "the messages");
    const auto page = backend().requests("GET", messagesPath).at(0);
    EXPECT_EQ(page.queryValue("conversation_id"), "31");
    EXPECT_EQ(page.queryValue("page_size"), "50");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"没有时间的", "晚上打吗", "贴图", "早"}));
    // Row 0 is drawn lowest; the user's own message sits on the right in the primary colour.
    EXPECT_GT(ScreenHarness::frameInWindow(*bubble(0)).minY(), ScreenHarness::frameInWindow(*bubble(1)).minY());
    struct Case {
        int row;
        bool own;
    };
    // Row 1 is message 2, the only one sent by the user; rows 0 and 3 are the partner's.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, false}}) {
        SCOPED_TRACE(c.row);
        ui::View* shown = bubble(c.row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->backgroundColor(),
                  std::optional<ui::Color>(c.own ? AppColors::primaryDark() : AppColors::surface()));
        const core::Rect frame = ScreenHarness::frameInWindow(*shown);
        const double width = harness->window().bounds().width();
        // A bubble is fixed to its side only, 16 from the window's edge, as its other edge depends
        // on the text.
        if (c.own) EXPECT_NEAR(frame.maxX(), width - 16, 0.5);
        else EXPECT_NEAR(frame.minX(), 16, 0.5);
    }
    EXPECT_TRUE(harness->snapshot("messages/chat-detail.png"));
}

TEST_F(ChatDetailViewControllerTest, ASendShowsAtOnceAndIsReplacedOrTakenBack) {
    open(MockReply::envelope({{"id", 31}}), MockReply::envelope(json::array({message(1, partner, "在吗")})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the messages");

    // Two sends on their way: the first is stored, the second refused; each reply finds its own.
    auto stored = std::make_shared<testsupport::MockGate>();
    auto refused = std::make_shared<testsupport::MockGate>();
    // The reply is picked by the content, not by the order of arrival, so each gate is sure to
    // belong to its own text.
    backend().on("POST", sendPath, [stored, refused](const testsupport::RecordedRequest& request) {
        if (request.json().value("content", "") == "第一条")
            return MockReply::envelope(message(50, me, "第一条")).heldUntil(stored);
        return MockReply::envelope(nullptr, 1001, "对方已拒收").heldUntil(refused);
    });
    send("第一条");
    EXPECT_EQ(field()->text(), "");
    send("第二条");
    // Both texts stand on top, the later one first, although neither reply has come.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第二条", "第一条", "在吗"}));
    EXPECT_EQ(bubble(0)->backgroundColor(), std::optional<ui::Color>(AppColors::primaryDark()));
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    // The stored copy brings its own id 50 and the time 21:07:00. The row must take these over
    // without moving past the text sent after it.
    stored->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第二条", "第一条", "在吗"}))
        << "the stored send stays in its place";
    refused->open();
    waitFor([&] { return toastShows("发送失败: 对方已拒收"); }, "the refused send");
    // Only the refused row goes. The row stored in the meantime stays, so the failure has to be
    // matched to its own message and not to the top or the latest reply.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第一条", "在吗"}));
    EXPECT_EQ(field()->text(), "第二条") << "the refused text comes back to be sent again";
    // The refused text would otherwise still be in the field when the next send types into it.
    field()->setText("");
    const auto sends = backend().requests("POST", sendPath);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].json(), (json{{"conversation_id", 31}, {"content", "第一条"}}));

    // A text of blanks is sent as typed; an empty field sends nothing.
    backend().clearRequests();
    backend().on("POST", sendPath, MockReply::envelope(message(51, me, "  ")));
    send("  ");
    waitForRequests("POST", sendPath, 1);
    EXPECT_EQ(backend().requests("POST", sendPath).at(0).json().value("content", ""), "  ");
    backend().clearRequests();
    // Tapped directly, because the field was emptied by the send before. Settling first gives a
    // wrongly sent request time to reach the backend before the check for none.
    harness->tap(harness->findById("chatDetail.send"));
    settle();
    EXPECT_TRUE(backend().requests("POST", sendPath).empty());
}

// The history read when the chat opened may come after a message was sent: the message stays.
TEST_F(ChatDetailViewControllerTest, AHistoryThatComesAfterASendKeepsTheMessageSent) {
    const json before = message(1, partner, "在吗", "2026-12-13 21:00:00");
    const json sent = message(50, me, "刚发的", "2026-12-13 21:05:00");
    auto late = std::make_shared<testsupport::MockGate>();
    backend().on("POST", conversationPath, MockReply::envelope({{"id", 31}}));
    // The held history was answered before the message existed, so it lacks it; taking it as the
    // whole list would lose the message just sent. A further read would find both.
    backend().on("GET", messagesPath,
                 std::vector<MockReply>{MockReply(MockReply::envelope(json::array({before}))).heldUntil(late),
                                        MockReply::envelope(json::array({before, sent}))});
    backend().on("POST", sendPath, MockReply::envelope(sent));
    show(std::make_shared<ChatDetailViewController>(partner, "阿强"));
    // The history is asked for once the conversation's answer has been handled on the main loop.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() >= 1; }));
    send("刚发的");
    waitForRequests("POST", sendPath, 1);
    // Opened only after the send has gone out, so that the older history arrives last.
    late->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"刚发的", "在吗"}));
}

// A history that comes while a send is still on its way keeps the message on top, and the stored
// copy takes its place once, whether or not the history already held it.
TEST_F(ChatDetailViewControllerTest, AHistoryThatComesWhileASendIsOnItsWayKeepsItOnce) {
    const json before = message(1, partner, "在吗", "2026-12-13 21:00:00");
    const json sent = message(50, me, "刚发的", "2026-12-13 21:05:00");
    auto history = std::make_shared<testsupport::MockGate>();
    auto stored = std::make_shared<testsupport::MockGate>();
    backend().on("POST", conversationPath, MockReply::envelope({{"id", 31}}));
    // This history already holds the message under id 50 while the screen still shows the send
    // under its temporary id.
    backend().on("GET", messagesPath, MockReply(MockReply::envelope(json::array({before, sent}))).heldUntil(history));
    backend().on("POST", sendPath, MockReply(MockReply::envelope(sent)).heldUntil(stored));
    show(std::make_shared<ChatDetailViewController>(partner, "阿强"));
    // The history is asked for once the conversation's answer has been handled on the main loop.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() >= 1; }));
    send("刚发的");
    ASSERT_TRUE(backend().waitForHeldReplies(2));
    history->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    ASSERT_TRUE(table());
    // Only the ends are compared here, since until the send is answered the same text may stand
    // twice, once from the history and once as the waiting send. When the reply brings id 50, the
    // two must become one row.
    EXPECT_EQ(shownTexts().front(), "刚发的") << "the send waits on top";
    EXPECT_EQ(shownTexts().back(), "在吗");
    stored->open();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"刚发的", "在吗"}));
    EXPECT_EQ(backend().requests("GET", messagesPath).size(), 1u) << "no read was overtaken";
}

// Shown again, the conversation is read again quietly: a message the partner sent meanwhile shows.
TEST_F(ChatDetailViewControllerTest, ShownAgainItReadsTheConversationAgain) {
    open(MockReply::envelope({{"id", 31}}), MockReply::envelope(json::array({message(1, partner, "在吗")})));
    waitFor([&] { return table()->numberOfRows(0) == 1; }, "the messages");
    // The new answer is registered before the screen is covered, so that the read made on the way
    // back gets it.
    backend().on("GET", messagesPath,
                 MockReply::envelope(
                     json::array({message(1, partner, "在吗"), message(2, partner, "人呢", "2026-12-13 21:08:00")})));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForRequests("GET", messagesPath, 2);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"人呢", "在吗"}));
    EXPECT_EQ(backend().requests("POST", conversationPath).size(), 1u) << "the conversation is known";
    EXPECT_FALSE(overlayShows());
}

TEST_F(ChatDetailViewControllerTest, WithoutAConversationNothingIsSentAndTheNextSendAsksAgain) {
    open(MockReply::envelope(nullptr, 1001, "服务器开小差了"));
    EXPECT_TRUE(backend().requests("GET", messagesPath).empty()) << "no conversation, no messages to ask for";
    EXPECT_FALSE(table()) << "no empty conversation in the list's place";
    EXPECT_TRUE(harness->findContainingText("服务器开小差了")) << "but why, with a retry";
    EXPECT_TRUE(harness->findByText("重试"));
    EXPECT_TRUE(harness->snapshot("messages/chat-detail-no-conversation.png"));

    backend().on("POST", conversationPath, MockReply::envelope({{"id", 32}}));
    // Without a conversation the send only asks for one again and keeps the text. The message does
    // not go out by itself when the answer comes; the user has to tap once more.
    send("你好");
    EXPECT_TRUE(toastShows("会话未初始化"));
    EXPECT_EQ(field()->text(), "你好") << "the text stays for the next try";
    waitForRequests("GET", messagesPath, 1);
    ASSERT_TRUE(table()) << "the conversation is had";
    // The list is there but empty, since open() registered an empty page by default, and that
    // differs from having no list at all.
    EXPECT_EQ(table()->numberOfRows(0), 0);
    EXPECT_EQ(backend().requests("POST", conversationPath).size(), 2u);
    EXPECT_EQ(backend().requests("GET", messagesPath).at(0).queryValue("conversation_id"), "32");

    backend().on("POST", sendPath, MockReply::envelope(message(60, me, "你好")));
    // The text is still in the field, so the button is tapped alone; send() would type it a second
    // time.
    harness->tap(harness->findById("chatDetail.send"));
    waitForRequests("POST", sendPath, 1);
    // A request without the id would read as 0 and fail, so a send that went out before the
    // conversation was known is caught too.
    for (const auto& request : backend().requests("POST", sendPath))
        EXPECT_EQ(request.json().value("conversation_id", int64_t{0}), 32);
}

TEST_F(ChatDetailViewControllerTest, TheEllipsisOpensThePartnersPageOrTheReportForm) {
    open(MockReply::envelope({{"id", 31}}));
    struct Case {
        const char* entry;
        std::function<bool(ui::ViewController*)> opened;
    };
    // The profile page is known by its type and the report form by its title, while the cancel
    // entry must leave the chat itself on top.
    const Case cases[] = {
        {"查看个人资料",
         [](ui::ViewController* top) { return dynamic_cast<OtherUserProfileViewController*>(top) != nullptr; }},
        {"举报", [](ui::ViewController* top) { return top && top->title() == "举报用户"; }},
        {"取消", [](ui::ViewController* top) { return dynamic_cast<ChatDetailViewController*>(top) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(
            harness->tap(harness->find([](const ui::View& v) { return ScreenHarness::symbolName(v) == "ellipsis"; })));
        harness->advance(0.5);
        ui::AlertController* sheet = harness->alert();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->title().empty());
        ASSERT_EQ(sheet->actions().size(), 3u);
        EXPECT_EQ(sheet->actions()[1]->style(), ui::AlertActionStyle::Destructive);
        ASSERT_TRUE(harness->chooseAlertAction(c.entry));
        harness->advance(0.5);
        EXPECT_TRUE(c.opened(navigation->topViewController()));
        // Goes back only when something was pushed over the chat, so the next entry starts from it
        // again. After the cancel entry a pop would remove the chat.
        if (navigation->viewControllers().size() > 1 &&
            !dynamic_cast<ChatDetailViewController*>(navigation->topViewController())) {
            navigation->popViewController(false);
            harness->advance(0.5);
        }
    }
}

TEST_F(ChatDetailViewControllerTest, TheBarRisesWithTheKeyboardAndTheNewestMessageStaysAboveIt) {
    // The messages run from 21:10 to 21:39, with the user's own at odd i, so the thirtieth (i =
    // 29) is the newest and belongs in row 0.
    json page = json::array();
    for (int i = 0; i < 30; ++i)
        page.push_back(message(i + 1, i % 2 ? me : partner, "第" + std::to_string(i + 1) + "条",
                               "2026-12-13 21:" + std::to_string(10 + i) + ":00"));
    open(MockReply::envelope({{"id", 31}}), MockReply::envelope(page));
    waitFor([&] { return table()->numberOfRows(0) == 30; }, "the messages");
    ui::View* bar = field()->superview();
    const core::Rect resting = ScreenHarness::frameInWindow(*bar);

    // A notice without the keyboard's frame changes nothing.
    core::NotificationCenter::defaultCenter().post(core::keyboardWillShowNotification);
    harness->advance(1);
    EXPECT_EQ(ScreenHarness::frameInWindow(*bar), resting);

    ASSERT_TRUE(harness->tap(field()));
    // The extra 0.1 lets the animation finish, as a frame taken during it would lie somewhere
    // between the two positions.
    harness->advance(ChatDetailViewController::keyboardAnimationDuration + 0.1);
    const core::Rect raised = ScreenHarness::frameInWindow(*bar);
    EXPECT_NEAR(raised.maxY(), ui::Keyboard::shared().frame().minY(), 0.5);
    // A cell for row 0 must still be on show after the bar has risen, which means that the list
    // moved along with it.
    auto newestCell = cellAt(0);
    ASSERT_TRUE(newestCell);
    const auto newestTexts = cellTexts(*newestCell);
    ASSERT_FALSE(newestTexts.empty());
    EXPECT_EQ(newestTexts.front(), "第30条");
    ASSERT_TRUE(bubble(0));
    const core::Rect newest = ScreenHarness::frameInWindow(*bubble(0));
    // The two bounds work together: the bubble's bottom may not pass the bar's top, and its top
    // must lie within 100 of it, so a message scrolled far up fails as well.
    EXPECT_LE(newest.maxY(), raised.minY() + 0.5) << "the newest message is not under the bar";
    EXPECT_GT(newest.minY(), raised.minY() - 100) << "it sits right above the bar";
    EXPECT_TRUE(harness->snapshot("messages/chat-detail-keyboard.png"));
    field()->resignFirstResponder();
    harness->advance(ChatDetailViewController::keyboardAnimationDuration + 0.1);
    EXPECT_EQ(ScreenHarness::frameInWindow(*bar), resting);
    ASSERT_TRUE(bubble(0));
    // At rest the newest bubble ends 4 above the bar.
    EXPECT_NEAR(ScreenHarness::frameInWindow(*bubble(0)).maxY(), resting.minY() - 4, 0.5);
}

TEST(ChatDetailMessages, TemporaryIdsNeverMeetServerIdsAndKindsReadAsText) {
    // Temporary ids start below zero and keep falling, so two waiting sends differ from each other
    // and from the positive ids a server gives.
    const int64_t first = ChatDetail::nextTemporaryId();
    const int64_t second = ChatDetail::nextTemporaryId();
    EXPECT_LT(first, 0);
    EXPECT_LT(second, first);

    struct Case {
        std::optional<std::string> msgType;
        ChatDetail::ChatMessageType type;
    };
    // Kinds are matched with their case, so "Voice" falls back to text just as an unknown or
    // absent kind does.
    for (const Case& c :
         {Case{std::nullopt, ChatDetail::ChatMessageType::text}, Case{"image", ChatDetail::ChatMessageType::image},
          Case{"voice", ChatDetail::ChatMessageType::voice}, Case{"Voice", ChatDetail::ChatMessageType::text},
          Case{"sticker", ChatDetail::ChatMessageType::text}}) {
        MessageItem item;
        item.id = 7;
        item.msgType = c.msgType;
        // The item has no sender, so its senderId becomes 0, the same number as the last argument.
        // Comparing the two would call the message the user's own; isFromMe must come from the
        // sender being present.
        const ChatDetail::ChatMessage converted = ChatDetail::convertToChatMessage(item, 200, 0);
        EXPECT_EQ(converted.type, c.type) << c.msgType.value_or("absent");
        EXPECT_EQ(converted.senderId, 0);
        EXPECT_EQ(converted.receiverId, 200);
        EXPECT_FALSE(converted.isFromMe) << "a message without a sender is never the user's own";
    }
}
