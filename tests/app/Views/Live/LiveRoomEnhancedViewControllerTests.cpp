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

LiveRoomItem sampleRoom(bool followed = false)
{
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
    void open(LiveRoomItem room = sampleRoom(), std::vector<MockFrame> frames = {})
    {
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
    std::vector<ui::Label*> flying() const
    {
        return harness->findAll<ui::Label>([](const ui::Label& label) {
            return label.superview() && label.superview()->clipsToBounds() && label.text().find(": ") != std::string::npos;
        });
    }
    std::vector<std::string> flyingTexts() const
    {
        std::vector<std::string> texts;
        for (auto* label : flying())
            texts.push_back(label->text());
        return texts;
    }
    // The contents of the danmaku frames the room sent, in order.
    std::vector<json> sentFrames()
    {
        std::vector<json> frames;
        for (const MockFrame& frame : backend().receivedFrames())
            frames.push_back(json::parse(frame.payload));
        return frames;
    }
    static json danmakuFrame(const std::string& content)
    {
        return {{"type", "danmaku"}, {"room_id", 7}, {"content", content}};
    }
    ui::Button* symbolButton(const std::string& symbol) const
    {
        return harness->find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::symbolName(b) == symbol; });
    }
    LiveGiftPanel* panel() const { return harness->find<LiveGiftPanel>(); }
    double drawnY(const ui::View& view) const { return view.layer().presentation()->frame().origin.y; }

    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<LiveRoomEnhancedViewController> screen;
};

TEST(LiveRoomEnhancedLanesTest, LanesFitTheContainerAndAreTakenInTurn)
{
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

TEST_F(LiveRoomEnhancedTest, RoomDanmakuFlyAcrossInLanesAndLeaveAfterEightSeconds)
{
    open(sampleRoom(), {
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
    ASSERT_TRUE(harness->waitUntil([&] { return flying().size() >= 3; }));
    harness->waitUntil([] { return false; }, 0.2);
    EXPECT_EQ(flyingTexts(), (std::vector<std::string>{"甲: 你好", "匿名: ", "丁: __LIKE__ 哈"}));
    EXPECT_EQ(harness->findByText("1234 观看") != nullptr, true);

    std::vector<ui::Label*> labels = flying();
    const double ys[] = {20, 50, 80};
    for (size_t i = 0; i < labels.size(); ++i) {
        const core::Rect drawn = labels[i]->layer().presentation()->frame();
        EXPECT_EQ(drawn.origin.y, ys[i]);
        EXPECT_EQ(drawn.height(), 24);
        EXPECT_NEAR(drawn.origin.x, 390, 40); // entering at the right edge
        EXPECT_EQ(labels[i]->frame().origin.x, -labels[i]->frame().width() - 20);
    }
    harness->advance(LiveRoomEnhancedViewController::danmakuFlightDuration - 0.5);
    EXPECT_EQ(flying().size(), 3u);
    EXPECT_LT(labels[0]->layer().presentation()->frame().origin.x, 0);
    harness->advance(1);
    EXPECT_TRUE(flying().empty());
}

TEST_F(LiveRoomEnhancedTest, FollowUnfollowAndLikeGoOutAsNotices)
{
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
        const size_t framesBefore = backend().receivedFrames().size();
        ui::View* follow = harness->findByText(c.followed ? "已关注" : "关注");
        ASSERT_TRUE(follow);
        EXPECT_EQ(follow->backgroundColor(), c.followed ? ui::Color::systemGray() : AppColors::neonPurple());
        for (const std::string& toast : c.toastsInOrder) {
            ASSERT_TRUE(harness->tap(follow));
            EXPECT_EQ(lastToast(), toast);
        }
        EXPECT_EQ(ScreenHarness::text(*follow), c.finalTitle);
        ASSERT_TRUE(backend().waitForFrames(framesBefore + 2));
        std::vector<json> expected;
        for (const std::string& content : c.sent)
            expected.push_back(danmakuFrame(content));
        std::vector<json> sent = sentFrames();
        EXPECT_EQ(std::vector<json>(sent.begin() + static_cast<long>(framesBefore), sent.end()), expected);
        LiveWebSocketService::disconnect();
        ASSERT_TRUE(backend().waitForClientClose());
        backend().onWebSocket("/ws/live/{id}", MockSocketEndpoint::accept());
        screen.reset();
        harness->advance(1);
    }
}

TEST_F(LiveRoomEnhancedTest, LikesCountOnThisScreenAndEachOneIsSent)
{
    open();
    EXPECT_TRUE(harness->findByText("5"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(harness->tap(symbolButton("heart.fill")));
    EXPECT_TRUE(harness->findByText("8"));
    ASSERT_TRUE(backend().waitForFrames(3));
    EXPECT_EQ(sentFrames(), std::vector<json>(3, danmakuFrame("__LIKE__")));
}

TEST_F(LiveRoomEnhancedTest, ALikeCountAtItsLargestStaysThere)
{
    LiveRoomItem room = sampleRoom();
    room.likeCount = std::numeric_limits<int64_t>::max();
    open(room);
    ASSERT_TRUE(harness->tap(symbolButton("heart.fill")));
    EXPECT_TRUE(harness->findByText(std::to_string(std::numeric_limits<int64_t>::max())));
}

TEST_F(LiveRoomEnhancedTest, GiftPanelSlidesInSendsItsNoticeAndOpensAgain)
{
    open();
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    LiveGiftPanel* shown = panel();
    ASSERT_TRUE(shown);
    EXPECT_NEAR(drawnY(*shown), 844, 1);
    harness->advance(LiveRoomEnhancedViewController::giftPanelSlideDuration);
    EXPECT_EQ(drawnY(*shown), 844 - 320);
    EXPECT_EQ(shown->frame().height(), 320);

    livetest::chooseGift(*harness, "火箭");
    ASSERT_TRUE(harness->tap(harness->find<ui::Button>([](const ui::Button& b) {
        return ScreenHarness::symbolName(b) == "plus.circle.fill";
    })));
    ASSERT_TRUE(harness->tap("赠送"));
    EXPECT_EQ(lastToast(), "送出 火箭 x2");
    EXPECT_FALSE(panel());
    harness->drain();
    EXPECT_EQ(flyingTexts(), std::vector<std::string>{"我: 送出了 火箭 x2"});
    ASSERT_TRUE(backend().waitForFrames(1));
    json gift = json::parse(sentFrames().at(0)["content"].get<std::string>());
    EXPECT_EQ(gift, (json{{"type", "gift"}, {"room_id", 7}, {"gift_name", "火箭"}, {"count", 2}}));
    EXPECT_EQ(backend().requestCount(), 1u); // the socket's opening only: gifts charge nothing here

    // One tap opens a new panel after the last one left by itself; a touch above it slides it
    // away (the open panel covers the gift button).
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    ASSERT_TRUE(panel());
    auto reopened = std::static_pointer_cast<LiveGiftPanel>(panel()->shared_from_this());
    EXPECT_NE(reopened.get(), shown);
    harness->advance(0.3);
    EXPECT_EQ(drawnY(*reopened), 844 - 320);
    ASSERT_TRUE(harness->tapAt({200, 300}));
    harness->advance(0.15);
    EXPECT_TRUE(reopened->superview());
    EXPECT_NEAR(drawnY(*reopened), 844 - 160, 30);
    harness->advance(0.15);
    EXPECT_FALSE(reopened->superview());
}

TEST_F(LiveRoomEnhancedTest, ATouchOutsideThePanelHidesItAndOneInsideKeepsIt)
{
    open();
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    harness->advance(0.3);
    ASSERT_TRUE(harness->tapAt({200, 844 - 30})); // inside, below the count row
    harness->advance(0.3);
    ASSERT_TRUE(panel());
    ASSERT_TRUE(harness->tapAt({200, 460})); // the picture above it
    harness->advance(0.3);
    EXPECT_FALSE(panel());
}

TEST_F(LiveRoomEnhancedTest, TypedDanmakuFlyHereOnly)
{
    open();
    auto* field = harness->find<ui::TextField>();
    ASSERT_TRUE(field);
    struct Case {
        std::string typed;
        std::vector<std::string> flown;
    };
    const Case cases[] = {{"", {}}, {"  ", {"我:   "}}, {"主播加油", {"我:   ", "我: 主播加油"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(harness->typeText(field, c.typed));
        harness->pressReturn();
        EXPECT_EQ(field->text(), "");
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(flyingTexts(), c.flown);
    }
    harness->waitUntil([] { return false; }, 0.2);
    EXPECT_TRUE(backend().receivedFrames().empty());
}

TEST_F(LiveRoomEnhancedTest, SharesTheRoomTextAndItsLink)
{
    open();
    ASSERT_TRUE(harness->tap(symbolButton("square.and.arrow.up")));
    auto* sheet = harness->presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 2u);
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]), "我在 #Quenvaro# 看「今晚上分」直播,一起来吧!");
    EXPECT_EQ(std::get<core::URL>(sheet->activityItems()[1]).absoluteString(), backend().origin() + "/cs/live/7");
}

TEST_F(LiveRoomEnhancedTest, ClosingTheRoomClosesItsSocket)
{
    open();
    ASSERT_TRUE(harness->tap(symbolButton("xmark.circle.fill")));
    harness->advance(1);
    EXPECT_TRUE(presenter->presentedViewController() == nullptr);
    screen.reset();
    ASSERT_TRUE(backend().waitForClientClose());
    EXPECT_EQ(backend().lastClientCloseCode(), 1001);
}

TEST_F(LiveRoomEnhancedTest, Snapshot)
{
    open(sampleRoom(), {MockFrame::text(R"({"type":"danmaku","username":"甲","content":"前排支持"})")});
    ASSERT_TRUE(harness->waitUntil([&] { return !flying().empty(); }));
    harness->advance(2);
    ASSERT_TRUE(harness->tap(symbolButton("gift.fill")));
    harness->advance(0.3);
    auto picture = harness->snapshot("live/room-enhanced.png");
    ASSERT_TRUE(picture) << picture.error();
}

} // namespace
