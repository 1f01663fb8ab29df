/*
 * Tests the live room that works over a WebSocket: danmaku flying in lanes, likes, follows and
 * gifts sent as frames, the server's refusals, its closing codes and reconnection. The endpoint is
 * registered before the screen is presented, because presenting opens the socket; the mock then
 * records what the room sends and plays the server's part. The connection belongs to
 * LiveWebSocketService, which is used through static calls and outlives a screen, so tests that
 * open several rooms in turn disconnect it between them. Animated positions are read from the
 * presentation layer, since a view's frame already holds the end of its animation.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Constants/AppColors.h"
#include "LiveScreenTest.h"
#include "Views/Live/LiveGiftPanel.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "platform/ui/controllers/ActivityViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layers/Layer.h"

namespace {

using nlohmann::json;
using testsupport::MockFrame;
using testsupport::MockSocketEndpoint;
using testsupport::ScreenHarness;

// Room 7 is the room_id in the expected frames and the end of the shared link. The 5 likes are the
// starting point for the counting test, and followed decides the first title of the follow button.
LiveRoomItem sampleRoom(bool followed = false) {
    LiveRoomItem room;
    room.id = 7;
    room.title = "今晚上分";
    room.username = "夜行者";
    room.viewerCount = 1234;
    room.likeCount = 5;
    room.isFollowed = followed;
    return room;
}

class LiveRoomEnhancedTest : public livetest::LiveScreenTest {
protected:
    // The frames are what the endpoint sends after accepting. The wait is for the connection as
    // the back end sees it, which does not mean the room has read those frames; tests that need
    // them wait until a label flies.
    void open(LiveRoomItem room = sampleRoom(), std::vector<MockFrame> frames = {}) {
        backend().onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept(std::move(frames)));
        presenter = std::make_shared<ui::ViewController>();
        harness->setRoot(presenter);
        screen = std::make_shared<LiveRoomEnhancedViewController>(std::move(room));
        screen->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        presenter->present(screen, false);
        harness->advance(0.1);
        ASSERT_TRUE(backend().waitForWebSocketConnections(1));
    }

    // The flying labels, in the order they were added.
    std::vector<ui::Label*> flying() const {
        // A flying label is told by two marks: its parent clips to its bounds, and its text has
        // the ": " between name and words. A danmaku with empty words still has that mark and is
        // found. The labels belong to their parent, so the pointers hold only while they fly.
        return harness->findAll<ui::Label>([](const ui::Label& label) {
            return label.superview() && label.superview()->clipsToBounds() &&
                   label.text().find(": ") != std::string::npos;
        });
    }
    std::vector<std::string> flyingTexts() const {
        std::vector<std::string> texts;
        for (auto* label : flying()) texts.push_back(label->text());
        return texts;
    }
    // The contents of the danmaku frames the room sent, in order.
    std::vector<json> sentFrames() {
        // Frames pile up in the record, so a test that sends more than once notes the count
        // beforehand and looks only at what follows. A payload that is not JSON makes the parse
        // throw and fails the test.
        std::vector<json> frames;
        for (const MockFrame& frame : backend().receivedFrames()) frames.push_back(json::parse(frame.payload));
        return frames;
    }
    // The comparison is of whole objects: key order does not matter, but a missing or additional
    // field makes a sent frame differ.
    static json danmakuFrame(const std::string& content) {
        return {{"type", "danmaku"}, {"room_id", 7}, {"content", content}};
    }
    ui::Button* symbolButton(const std::string& symbol) const {
        return harness->find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
    }
    LiveGiftPanel* panel() const { return harness->find<LiveGiftPanel>(); }
    // Where the view is drawn at this moment of the animation, as opposed to its frame, which
    // already has the target.
    double drawnY(const ui::View& view) const { return view.layer().presentation()->frame().origin.y; }

    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<LiveRoomEnhancedViewController> screen;
};

// Lanes start at 20 and lie 30 apart, and the danmaku's number picks one in turn. A height of 60
// gives two lanes, 20 and 50, so danmaku 2 is back at 20. A height of 300 gives ten, so danmaku 10
// starts again at 20 and danmaku 11 at 50. Even a height of 0 keeps one lane, so there is always a
// place to fly.
TEST(LiveRoomEnhancedLanesTest, LanesFitTheContainerAndAreTakenInTurn) {
    struct Case {
        double height;
        std::vector<double> ys; // for danmaku 0, 1, 2, ...
    };
    const Case cases[] = {
        {0, {20, 20, 20}},
        {45, {20, 20, 20}},
        {60, {20, 50, 20, 50}},
        {300, {20, 50, 80, 110, 140, 170, 200, 230, 260, 290, 20, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        for (size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_EQ(LiveRoomEnhancedViewController::danmakuLaneY(c.height, static_cast<int64_t>(i)), c.ys[i]) << i;
    }
}

TEST_F(LiveRoomEnhancedTest, RoomDanmakuFlyAcrossInLanesAndLeaveAfterEightSeconds) {
    open(
        sampleRoom(),
        {
            MockFrame::text(R"({"type":"danmaku","username":"甲","content":"你好"})"),
            MockFrame::text(R"({"type":"gift","username":"乙","gift_name":"火箭","count":2})"),
            MockFrame::text(R"({"type":"like"})"),
            MockFrame::text(R"({"type":"system","content":"欢迎"})"),
            MockFrame::text(R"({"type":"welcome","content":"?"})"),
            MockFrame::text(R"({"type":"danmaku","content":""})"),
            // Other viewers' notices come back as danmaku and do not fly.
            MockFrame::text(R"({"type":"danmaku","username":"丙","content":"__LIKE__"})"),
            MockFrame::text(R"({"type":"danmaku","username":"丙","content":"__FOLLOW__"})"),
            MockFrame::text(
                R"({"type":"danmaku","username":"丙","content":"{\"type\":\"gift\",\"room_id\":7,\"gift_name\":\"火箭\",\"count\":1}"})"),
            MockFrame::text(R"({"type":"danmaku","username":"丁","content":"__LIKE__ 哈"})"),
        });
    // The last frame flies: once it does, every frame before it has been read.
    ASSERT_TRUE(harness->waitUntil([&] { return flying().size() >= 3; }));
    // Three of the ten frames fly. A danmaku without a name is shown as 匿名, even with empty words.
    // A notice is recognised only when it is the whole content, so "__LIKE__ 哈" flies as ordinary
    // text.
    EXPECT_EQ(flyingTexts(), (std::vector<std::string>{"甲: 你好", "匿名: ", "丁: __LIKE__ 哈"}));
    EXPECT_EQ(harness->findByText("1234 观看") != nullptr, true);

    std::vector<ui::Label*> labels = flying();
    const double ys[] = {20, 50, 80};
    for (size_t i = 0; i < labels.size(); ++i) {
        // The drawn frame is still near the right edge at 390, with 40 allowed for the way flown
        // during the wait. The view's own frame is already at the end of the flight, 20 beyond the
        // left edge: a label 60 wide would have x = -80.
        const core::Rect drawn = labels[i]->layer().presentation()->frame();
        EXPECT_EQ(drawn.origin.y, ys[i]);
        EXPECT_EQ(drawn.height(), 24);
        EXPECT_NEAR(drawn.origin.x, 390, 40); // entering at the right edge
        EXPECT_EQ(labels[i]->frame().origin.x, -labels[i]->frame().width() - 20);
    }
    // Half a second before the end the labels are still there, though the first has begun to cross
    // the left edge. The further second passes the end, after which they must be removed.
    harness->advance(LiveRoomEnhancedViewController::danmakuFlightDuration - 0.5);
    EXPECT_EQ(flying().size(), 3u);
    EXPECT_LT(labels[0]->layer().presentation()->frame().origin.x, 0);
    harness->advance(1);
    EXPECT_TRUE(flying().empty());
}

// Both starting states are tried with two taps each, so the button ends with the title it began
// with, and the two notices go out in opposite order.
TEST_F(LiveRoomEnhancedTest, FollowUnfollowAndLikeGoOutAsNotices) {
    struct Case {
        bool followed;
        std::vector<std::string> sent;
        std::vector<std::string> toastsInOrder;
        std::string finalTitle;
    };
    const Case cases[] = {
        {false, {"__FOLLOW__", "__UNFOLLOW__"}, {"已关注主播", "已取消关注"}, "关注"},
        {true, {"__UNFOLLOW__", "__FOLLOW__"}, {"已取消关注", "已关注主播"}, "已关注"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.followed);
        open(sampleRoom(c.followed));
        // Frames of an earlier round may still be in the record; only those after this count
        // belong to the present one.
        const size_t framesBefore = backend().receivedFrames().size();
        // The button is looked up once by its first title and kept, because its title changes with
        // each tap.
        ui::View* follow = harness->findByText(c.followed ? "已关注" : "关注");
        ASSERT_TRUE(follow);
        // The grey depends on the interface style, so it is resolved for the dark one before it
        // can be compared.
        EXPECT_EQ(follow->backgroundColor(), c.followed
                                                 ? ui::Color::systemGray2().resolved(ui::UserInterfaceStyle::Dark)
                                                 : AppColors::neonPurpleLight());
        for (const std::string& toast : c.toastsInOrder) {
            ASSERT_TRUE(harness->tap(follow));
            EXPECT_EQ(lastToast(), toast);
        }
        EXPECT_EQ(ScreenHarness::text(*follow), c.finalTitle);
        ASSERT_TRUE(backend().waitForFrames(framesBefore + 2));
        std::vector<json> expected;
        for (const std::string& content : c.sent) expected.push_back(danmakuFrame(content));
        std::vector<json> sent = sentFrames();
        EXPECT_EQ(std::vector<json>(sent.begin() + static_cast<long>(framesBefore), sent.end()), expected);
        // The service outlives the screen, so the old socket is closed, and seen closed by the
        // back end, before the next room opens.
        LiveWebSocketService::disconnect();
        ASSERT_TRUE(backend().waitForClientClose());
        backend().onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept());
        screen.reset();
        harness->advance(1);
    }
}

// The count goes up at the tap without waiting for the server, from 5 to 8. Three taps make three
// frames; they are not merged into one.
TEST_F(LiveRoomEnhancedTest, LikesCountOnThisScreenAndEachOneIsSent) {
    open();
    EXPECT_TRUE(harness->findByText("5"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(harness->tap(symbolButton("heart.fill")));
    EXPECT_TRUE(harness->findByText("8"));
    ASSERT_TRUE(backend().waitForFrames(3));
    EXPECT_EQ(sentFrames(), std::vector<json>(3, danmakuFrame("__LIKE__")));
}

// One more like on the largest int64_t would overflow, which is undefined for signed numbers, so
// the count has to stop there.
TEST_F(LiveRoomEnhancedTest, ALikeCountAtItsLargestStaysThere) {
    LiveRoomItem room = sampleRoom();
    room.likeCount = std::numeric_limits<int64_t>::max();
    open(room);
    ASSERT_TRUE(harness->tap(symbolButton("heart.fill")));
    EXPECT_TRUE(harness->findByText(std::to_string(std::numeric_limits<int64_t>::max())));
}

TEST_F(LiveRoomEnhancedTest, GiftPanelSlidesInSendsItsNoticeAndOpensAgain) {
    open();
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    LiveGiftPanel* shown = panel();
    ASSERT_TRUE(shown);
    // The window is 844 high. The panel starts just below its bottom edge and slides up by its own
    // height of 320, so its top comes to rest at 524.
    EXPECT_NEAR(drawnY(*shown), 844, 1);
    harness->advance(LiveRoomEnhancedViewController::giftPanelSlideDuration);
    EXPECT_EQ(drawnY(*shown), 844 - 320);
    EXPECT_EQ(shown->frame().height(), 320);

    livetest::chooseGift(*harness, "火箭");
    // The count begins at 1, so a single tap on plus makes the x2 expected in the toast, the label
    // and the frame.
    ASSERT_TRUE(harness->tap(harness->find<ui::Button>(
        [](const ui::Button& b) { return ScreenHarness::symbolName(b) == "plus.circle.fill"; })));
    ASSERT_TRUE(harness->tap("赠送"));
    EXPECT_EQ(lastToast(), "送出 火箭 x2");
    EXPECT_FALSE(panel());
    harness->drain();
    // The viewer's own gift flies at once under 我, unlike a typed danmaku, which waits for the
    // server to hand it back.
    EXPECT_EQ(flyingTexts(), std::vector<std::string>{"我: 送出了 火箭 x2"});
    ASSERT_TRUE(backend().waitForFrames(1));
    // The gift travels as JSON text inside the content of a danmaku frame, so it is parsed twice:
    // the frame in sentFrames and its content here.
    json gift = json::parse(sentFrames().at(0)["content"].get<std::string>());
    EXPECT_EQ(gift, (json{{"type", "gift"}, {"room_id", 7}, {"gift_name", "火箭"}, {"count", 2}}));
    EXPECT_EQ(backend().requestCount(), 1u); // the socket's opening only: gifts charge nothing here

    // One tap opens a new panel after the last one left by itself; a touch above it slides it
    // away (the open panel covers the gift button).
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    ASSERT_TRUE(panel());
    // Shared ownership keeps the panel alive after it has left the screen, so that its superview
    // can still be asked for at the end.
    auto reopened = std::static_pointer_cast<LiveGiftPanel>(panel()->shared_from_this());
    EXPECT_NE(reopened.get(), shown);
    harness->advance(0.3);
    EXPECT_EQ(drawnY(*reopened), 844 - 320);
    // The panel's top is at 524, so a touch at 300 falls above it.
    ASSERT_TRUE(harness->tapAt({200, 300}));
    // Half the slide leaves about 160 of the 320 in view, with 30 allowed for the animation's
    // curve. The panel is still attached here and is removed only when the slide is over.
    harness->advance(0.15);
    EXPECT_TRUE(reopened->superview());
    EXPECT_NEAR(drawnY(*reopened), 844 - 160, 30);
    harness->advance(0.15);
    EXPECT_FALSE(reopened->superview());
}

TEST_F(LiveRoomEnhancedTest, ATouchOutsideThePanelHidesItAndOneInsideKeepsIt) {
    open();
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    harness->advance(0.3);
    // The open panel covers 524 to 844, so this touch at 814 is inside it, while the later one at
    // 460 is above.
    ASSERT_TRUE(harness->tapAt({200, 844 - 30})); // inside, below the count row
    harness->advance(0.3);
    ASSERT_TRUE(panel());
    ASSERT_TRUE(harness->tapAt({200, 460})); // the picture above it
    harness->advance(0.3);
    EXPECT_FALSE(panel());
}

// An empty text is not sent, but two spaces are, just as typed. In each case the field is emptied
// and gives up the keyboard, so three entries make two frames.
TEST_F(LiveRoomEnhancedTest, TypedDanmakuGoToTheRoomAndFlyWhenTheRoomHandsThemBack) {
    open();
    auto* field = harness->find<ui::TextField>();
    ASSERT_TRUE(field);
    const std::string typed[] = {"", "  ", "主播加油"};
    for (const std::string& text : typed) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(harness->typeText(field, text));
        harness->pressReturn();
        EXPECT_EQ(field->text(), "");
        EXPECT_FALSE(field->isFirstResponder());
    }
    ASSERT_TRUE(backend().waitForFrames(2));
    EXPECT_EQ(sentFrames(), (std::vector<json>{danmakuFrame("  "), danmakuFrame("主播加油")}));
    harness->drain();
    EXPECT_TRUE(flying().empty()); // nothing flies before the server has taken it

    // The server hands the danmaku back with the sender's name, and only then does it fly, under
    // that name and not under 我.
    backend().sendToWebSockets(MockFrame::text(R"({"type":"danmaku","username":"夜行者","content":"主播加油"})"));
    ASSERT_TRUE(harness->waitUntil([&] { return !flying().empty(); }));
    EXPECT_EQ(flyingTexts(), std::vector<std::string>{"夜行者: 主播加油"});
}

// The server's refusal of a frame this room sent, as the sample back end words it.
MockFrame refusal(const std::string& reason, const std::string& refused) {
    // The refused field repeats the content that was sent, which lets the room tell what to undo
    // or give back. A system frame without it is a mere notice.
    return MockFrame::text(json{{"type", "system"}, {"room_id", 7}, {"content", reason}, {"refused", refused}}.dump());
}

TEST_F(LiveRoomEnhancedTest, ARefusedDanmakuIsShownAndComesBackIntoTheField) {
    open();
    auto* field = harness->find<ui::TextField>();
    ASSERT_TRUE(field);
    struct Case {
        std::string typed;
        std::string reason;
    };
    std::string tooLong;
    // One character over the 100 that the refusal names. The room sends the text all the same: the
    // limit is the server's, and the whole text must come back into the field.
    for (int i = 0; i < 101; ++i) tooLong += "长";
    const Case cases[] = {
        {"主播加油", "你已被主播禁言"},
        {tooLong, "弹幕最多100个字"},
        {"前排", "登录后才能发弹幕"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const size_t sent = backend().receivedFrames().size();
        ASSERT_TRUE(harness->typeText(field, c.typed));
        harness->pressReturn();
        ASSERT_TRUE(backend().waitForFrames(sent + 1));
        backend().sendToWebSockets(refusal(c.reason, c.typed));
        // The three reasons differ, so a toast left from the case before cannot satisfy this wait.
        ASSERT_TRUE(harness->waitUntil([&] { return lastToast() == c.reason; }));
        EXPECT_TRUE(harness->findById("toast.error"));
        EXPECT_EQ(field->text(), c.typed);
        // Emptied by hand, so that text found in the field later must have been put there by that
        // later refusal.
        field->setText("");
    }
    // Another of the server's notices shows nothing; a refusal of what this room never sent (an
    // older danmaku's) returns nothing to the field.
    backend().sendToWebSockets(MockFrame::text(R"({"type":"system","content":"欢迎来到直播间"})"));
    // Sent after the harmless notice, so that once this refusal's toast shows, the notice has been
    // handled as well and its absence from the toasts means something.
    backend().sendToWebSockets(refusal("你已被主播禁言", "别的话"));
    ASSERT_TRUE(harness->waitUntil([&] { return lastToast() == "你已被主播禁言"; }));
    harness->drain();
    EXPECT_EQ(field->text(), "");
    for (const std::string& shown : toasts()) EXPECT_NE(shown, "欢迎来到直播间");
    EXPECT_TRUE(flying().empty());
}

// The follow takes effect on screen before the server has answered. The refusal names
// "__FOLLOW__", so the button goes back to its unfollowed title and colour, and the reason
// replaces the cheerful toast.
TEST_F(LiveRoomEnhancedTest, ARefusedFollowIsUndoneAndSaysWhy) {
    open();
    ASSERT_TRUE(harness->tap(harness->findByText("关注")));
    EXPECT_EQ(lastToast(), "已关注主播");
    ASSERT_TRUE(backend().waitForFrames(1));
    backend().sendToWebSockets(refusal("登录后才能发弹幕", "__FOLLOW__"));
    ASSERT_TRUE(harness->waitUntil([&] { return lastToast() == "登录后才能发弹幕"; }));
    ui::View* follow = harness->findByText("关注");
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->backgroundColor(), AppColors::neonPurpleLight());
}

TEST_F(LiveRoomEnhancedTest, TheServerEndingTheRoomIsShownAndADanmakuTypedThenIsKept) {
    struct Case {
        const char* name;
        MockSocketEndpoint endpoint;
        std::string shown;
    };
    // Accepts the handshake and then closes with the given code, whereas refuse turns the
    // handshake itself down with an HTTP status. The room has to understand both ways.
    auto closing = [](uint16_t code) {
        MockSocketEndpoint endpoint = MockSocketEndpoint::accept();
        endpoint.closeAfterConnect = code;
        return endpoint;
    };
    // A refusal with 401 reads the same as a close with 4001, and 403 the same as 4003.
    const Case cases[] = {
        {"stale token", MockSocketEndpoint::refuse(401), "登录已过期，请重新登录"},
        {"session ended elsewhere", closing(4001), "登录已过期，请重新登录"},
        {"kicked", closing(4003), "你已被移出直播间"},
        {"kicked a while ago", MockSocketEndpoint::refuse(403), "你已被移出直播间"},
        {"room ended", closing(4004), "直播已结束"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps of open are done here by hand, because open registers an endpoint that accepts
        // and waits for a connection, which a refused handshake does not give.
        presenter = std::make_shared<ui::ViewController>();
        harness->setRoot(presenter);
        backend().onWebSocket("/ws/live/{id}", c.endpoint);
        screen = std::make_shared<LiveRoomEnhancedViewController>(sampleRoom());
        presenter->present(screen, false);
        ASSERT_TRUE(harness->waitUntil([&] { return lastToast() == c.shown; }));
        // These endings are final, so no new attempt is planned, unlike after a dropped socket.
        EXPECT_EQ(LiveWebSocketService::plannedReconnectDelay(), std::nullopt);

        auto* field = harness->find<ui::TextField>();
        ASSERT_TRUE(harness->typeText(field, "还在吗"));
        harness->pressReturn();
        // With no socket to send on, the failure is told and the words go back into the field, so
        // the viewer does not have to type them again.
        ASSERT_TRUE(harness->waitUntil([&] { return lastToast() == "弹幕发送失败,请稍后再试"; }));
        EXPECT_EQ(field->text(), "还在吗");
        // The service keeps its state beyond the screen, so it is disconnected before the next
        // case starts.
        LiveWebSocketService::disconnect();
        screen.reset();
        harness->advance(3);
    }
}

TEST_F(LiveRoomEnhancedTest, ADroppedSocketOpensAgainWhileTheRoomIsOpenAndNoMoreOnceItCloses) {
    open();
    backend().dropWebSockets();
    // A socket that goes away without one of the final codes is opened again, the first time after
    // a delay of 1. Advancing by as much brings the second connection.
    ASSERT_TRUE(harness->waitUntil([] { return LiveWebSocketService::plannedReconnectDelay() == 1.0; }));
    harness->advance(1);
    ASSERT_TRUE(backend().waitForWebSocketConnections(2));
    backend().sendToWebSockets(MockFrame::text(R"({"type":"danmaku","username":"甲","content":"又能看到了"})"));
    ASSERT_TRUE(harness->waitUntil([&] { return !flying().empty(); }));
    EXPECT_EQ(flyingTexts(), std::vector<std::string>{"甲: 又能看到了"});

    backend().dropWebSockets();
    // Any planned delay will do here, since the room is closed before it runs out.
    ASSERT_TRUE(harness->waitUntil([] { return LiveWebSocketService::plannedReconnectDelay().has_value(); }));
    ASSERT_TRUE(harness->tap(symbolButton("xmark.circle.fill")));
    harness->advance(1);
    screen.reset();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(LiveWebSocketService::plannedReconnectDelay()) << "closing the room called off the planned opening";
    // The longest delay is let pass to show that no forgotten timer is left. The count stays at 2:
    // the first connection and the one reopening.
    harness->advance(LiveWebSocketService::longestReconnectDelay);
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_FALSE(LiveWebSocketService::plannedReconnectDelay());
    EXPECT_EQ(backend().acceptedWebSocketCount(), 2u);
}

TEST_F(LiveRoomEnhancedTest, ABurstFillsTheLanesAndTheRestIsDroppedWhileTheViewersOwnStillFly) {
    open();
    // The 50 danmaku below must be more than this cap; if maxDanmakuPerLane grew to 5 or beyond,
    // nothing would be dropped and the number sent would have to grow with it.
    const size_t cap = 10 * LiveRoomEnhancedViewController::maxDanmakuPerLane; // ten lanes of 30 in 300
    // Handed to the screen directly, past the socket, so the burst does not depend on when frames
    // arrive.
    for (int i = 0; i < 50; ++i) screen->addDanmaku("观众", std::to_string(i));
    harness->drain();
    std::vector<std::string> shown = flyingTexts();
    ASSERT_EQ(shown.size(), cap);
    EXPECT_EQ(shown.front(), "观众: 0");
    // The earliest are kept and the latecomers dropped, not queued: the last label shown is number
    // cap - 1.
    EXPECT_EQ(shown.back(), "观众: " + std::to_string(cap - 1));

    // The viewer's own gift flies over a full room.
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    harness->advance(0.3);
    livetest::chooseGift(*harness, "火箭");
    // Plus is not tapped, so the count stays at its starting 1.
    ASSERT_TRUE(harness->tap("赠送"));
    harness->drain();
    EXPECT_EQ(flyingTexts().size(), cap + 1);
    EXPECT_EQ(flyingTexts().back(), "我: 送出了 火箭 x1");

    // Once they have landed, the lanes take the room's danmaku again.
    harness->advance(LiveRoomEnhancedViewController::danmakuFlightDuration + 0.1);
    // Landed danmaku free their places, and the dropped ones do not turn up afterwards.
    ASSERT_TRUE(flying().empty());
    screen->addDanmaku("观众", "又来了");
    harness->drain();
    EXPECT_EQ(flyingTexts(), std::vector<std::string>{"观众: 又来了"});
}

// Two items in this order: the text, then the link ending in the room's id. std::get throws if an
// item is of the other kind.
TEST_F(LiveRoomEnhancedTest, SharesTheRoomTextAndItsLink) {
    open();
    ASSERT_TRUE(harness->tap(symbolButton("square.and.arrow.up")));
    auto* sheet = harness->presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 2u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "我在 #Quenvaro# 看「今晚上分」直播,一起来吧!");
    EXPECT_EQ(std::get<core::URL>(sheet->activityItems()[1]).absoluteString(), backend().origin() + "/cs/live/7");
}

TEST_F(LiveRoomEnhancedTest, ClosingTheRoomClosesItsSocket) {
    // The back end's first message shown proves the room's socket open on our side too: a room
    // closed while its handshake is still under way has no open socket to send a close on.
    open(sampleRoom(), {MockFrame::text(R"({"type":"danmaku","username":"甲","content":"前排支持"})")});
    ASSERT_TRUE(harness->waitUntil([&] { return !flying().empty(); }));
    ASSERT_TRUE(harness->tap(symbolButton("xmark.circle.fill")));
    harness->advance(1);
    EXPECT_TRUE(presenter->presentedViewController() == nullptr);
    // Gives up the test's own hold on the screen, so that it does not keep the closed room alive
    // while the close is awaited.
    screen.reset();
    ASSERT_TRUE(backend().waitForClientClose());
    // 1001 is WebSocket's code for an end that is going away, so the back end can tell a viewer
    // who left from a dropped line.
    EXPECT_EQ(backend().lastClientCloseCode(), 1001);
}

TEST_F(LiveRoomEnhancedTest, Snapshot) {
    open(sampleRoom(), {MockFrame::text(R"({"type":"danmaku","username":"甲","content":"前排支持"})")});
    ASSERT_TRUE(harness->waitUntil([&] { return !flying().empty(); }));
    // Two seconds bring the danmaku well into the picture, and the 0.3 below lets the panel finish
    // its slide, so neither is caught at its edge.
    harness->advance(2);
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    harness->advance(0.3);
    auto picture = harness->snapshot("live/room-enhanced.png");
    ASSERT_TRUE(picture) << picture.error();
}

} // namespace
