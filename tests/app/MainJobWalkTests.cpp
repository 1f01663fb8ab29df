#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Label.h"
#include "support/MainJobWalk.h"
#include "support/SampleBackend.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::MainJobWalk;
using testsupport::SampleBackend;
using testsupport::ScreenHarness;

bool shows(const MainJobWalk::Step& step, const std::string& text) {
    return std::ranges::any_of(step.texts,
                               [&text](const std::string& shown) { return shown.find(text) != std::string::npos; });
}

const MainJobWalk::Step* stepNamed(const MainJobWalk& walk, const std::string& name) {
    for (const MainJobWalk::Step& step : walk.steps())
        if (step.name == name) return &step;
    return nullptr;
}

// The program from its start against the sample back end, walked through sign-in, the tabs, a post,
// a chat, a live room and the cart: what the back end was asked, and what the window showed.
class MainJobWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backend.running()) << backend.failure();
        ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        NetworkService::setBaseURLOverride(backend.baseURL());
        harness = std::make_unique<ScreenHarness>();
    }
    void TearDown() override {
        harness.reset();
        NetworkService::setBaseURLOverride(std::nullopt);
        CacheService::shared().clearUser();
    }

    testsupport::TempHome home;
    // The sample viewers talk often, so that a room shows its danmaku soon.
    SampleBackend backend{{"--live-interval", "0.3"}};
    std::unique_ptr<ScreenHarness> harness;
};

TEST_F(MainJobWalkTest, SignsInAndWalksTheTabsAndAPost) {
    const std::filesystem::path pictures = ScreenHarness::snapshotPath("main-walk");
    std::filesystem::remove_all(pictures);
    MainJobWalk walk(*harness, pictures, SampleBackend::samplePhone, SampleBackend::samplePassword,
                     {.pictureScale = 1});
    walk.startApp();
    walk.signIn();
    walk.visitTabs();
    walk.openPost();
    walk.openChat();

    // Start-up registered for push and asked for the latest version; signing in went through.
    EXPECT_TRUE(backend.sawRequest("POST /api/v1/push/register 200"));
    EXPECT_TRUE(backend.sawRequest("GET /api/v1/app/versions/latest 200"));
    EXPECT_TRUE(backend.sawRequest("POST /api/v1/auth/login 200"));
    EXPECT_TRUE(CacheService::shared().isLoggedIn());
    // The Home tab read its feed, banners, games and live streams, and the Community tab its
    // posts and topics; the post opened from the feed read its comments; nothing was refused
    // along the way.
    for (const char* line :
         {"GET /api/v1/content/posts 200", "GET /api/v1/content/banners 200", "GET /api/v1/game/list 200",
          "GET /api/v1/live/streams 200", "GET /api/v1/content/topics/ 200"})
        EXPECT_TRUE(backend.sawRequest(line)) << line;
    EXPECT_TRUE(backend.sawRequest("GET /api/v1/content/comments/2001/comments 200"));
    for (const std::string& line : backend.requestLines()) EXPECT_EQ(line.find(" 401"), std::string::npos) << line;

    const MainJobWalk::Step* signIn = stepNamed(walk, "sign-in");
    ASSERT_TRUE(signIn) << "the sign-in screen shows its two fields";
    EXPECT_TRUE(shows(*signIn, SampleBackend::samplePhone));

    const MainJobWalk::Step* signedIn = stepNamed(walk, "signed-in");
    ASSERT_TRUE(signedIn);
    for (const std::string& title : MainJobWalk::tabTitles()) EXPECT_TRUE(shows(*signedIn, title)) << title;
    for (size_t index = 1; index <= MainJobWalk::tabTitles().size(); ++index)
        EXPECT_TRUE(stepNamed(walk, "tab-" + std::to_string(index))) << "tab " << index;

    const MainJobWalk::Step* post = stepNamed(walk, "post");
    ASSERT_TRUE(post);
    EXPECT_TRUE(shows(*post, "S35赛季打野上分思路总结"));
    EXPECT_TRUE(shows(*post, "星辰大海"));
    EXPECT_TRUE(shows(*post, "学到了，今晚就去试试这个刷野路线"));

    // The Messages tab listed the conversations and opened one.
    const MainJobWalk::Step* chat = stepNamed(walk, "chat");
    ASSERT_TRUE(chat);
    EXPECT_TRUE(shows(*chat, "哈哈运气好"));
    EXPECT_TRUE(backend.sawRequest("GET /api/v1/message/conversations 200"));
    for (const MainJobWalk::Step& step : walk.steps()) EXPECT_TRUE(step.passed()) << step.name << ": " << step.failure;
}

TEST_F(MainJobWalkTest, WatchesALiveRoomAndFillsTheCart) {
    const std::filesystem::path pictures = ScreenHarness::snapshotPath("main-walk-live-cart");
    std::filesystem::remove_all(pictures);
    MainJobWalk walk(*harness, pictures, SampleBackend::samplePhone, SampleBackend::samplePassword,
                     {.pictureScale = 1});
    walk.startApp();
    walk.signIn();
    walk.openLiveRoom();
    walk.openCart();

    for (const MainJobWalk::Step& step : walk.steps()) EXPECT_TRUE(step.passed()) << step.name << ": " << step.failure;

    // The live home listed the rooms; the room opened from it spoke over its socket, which closed
    // when the room was left; the room detail read the room and its danmaku and played its stream.
    const MainJobWalk::Step* liveHome = stepNamed(walk, "live-home");
    ASSERT_TRUE(liveHome);
    EXPECT_TRUE(shows(*liveHome, "巅峰排位冲国服"));
    for (const char* line :
         {"GET /api/v1/live/categories 200", "GET /api/v1/live/rooms 200", "GET /api/v1/live/following 200"})
        EXPECT_TRUE(backend.sawRequest(line)) << line;

    const MainJobWalk::Step* room = stepNamed(walk, "live-room");
    ASSERT_TRUE(room);
    const auto danmaku = std::ranges::count_if(
        room->texts, [](const std::string& text) { return text.find(": ") != std::string::npos; });
    EXPECT_GE(danmaku, 2) << "danmaku from the room's socket fly across the room";
    EXPECT_TRUE(backend.sawRequest("WS /ws/live/1 open"));
    EXPECT_TRUE(backend.sawRequest("WS /ws/live/1 closed")) << "leaving the room closes its socket";
    EXPECT_TRUE(backend.sawRequest("GET /ws/live/1 101"));

    const MainJobWalk::Step* stream = stepNamed(walk, "live-stream");
    ASSERT_TRUE(stream);
    EXPECT_TRUE(shows(*stream, "巅峰排位冲国服"));
    EXPECT_TRUE(shows(*stream, "主播好强"));
    for (const char* line :
         {"GET /api/v1/live/rooms/1 200", "GET /api/v1/live/rooms/1/danmakus 200", "GET /hls/testsrc2/live.m3u8 200"})
        EXPECT_TRUE(backend.sawRequest(line)) << line;

    // The stream stopped with its screen: its player went with it (one that still played would
    // read the live playlist again every couple of seconds).
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(walk.streamPlayer().expired()) << "the player went on after the room was left";

    // A product went into the cart, and the cart read afterwards lists it beside the seeded line.
    const MainJobWalk::Step* mall = stepNamed(walk, "mall");
    ASSERT_TRUE(mall);
    EXPECT_TRUE(shows(*mall, "电竞鼠标"));
    const MainJobWalk::Step* added = stepNamed(walk, "added-to-cart");
    ASSERT_TRUE(added);
    EXPECT_TRUE(shows(*added, "已加入购物车"));
    EXPECT_TRUE(backend.sawRequest("GET /api/v1/trade/products 200"));
    EXPECT_TRUE(backend.sawRequest("GET /api/v1/trade/products/2 200"));
    EXPECT_TRUE(backend.sawRequest("POST /api/v1/trade/cart 200"));
    const MainJobWalk::Step* cart = stepNamed(walk, "cart");
    ASSERT_TRUE(cart);
    EXPECT_TRUE(shows(*cart, "购物车"));
    EXPECT_TRUE(shows(*cart, "电竞鼠标"));
    EXPECT_TRUE(shows(*cart, "机械键盘 青轴"));
    const std::vector<std::string> lines = backend.requestLines();
    const auto addedAt = std::ranges::find(lines, "POST /api/v1/trade/cart 200");
    ASSERT_NE(addedAt, lines.end());
    EXPECT_NE(std::find(addedAt, lines.end(), "GET /api/v1/trade/cart 200"), lines.end())
        << "the cart was read after the product went in";
    for (const std::string& line : lines) EXPECT_EQ(line.find(" 401"), std::string::npos) << line;
}

// A step whose screen never shows what it waits for fails, saying what that was and what the
// window showed instead; it writes no picture.
TEST(MainJobWalkFailureTest, AFailedStepSaysWhatItWaitedForAndWhatTheWindowShowed) {
    testsupport::TempHome home;
    ScreenHarness harness;
    auto screen = std::make_shared<ui::ViewController>();
    auto shown = std::make_shared<ui::Label>(ui::Rect{20, 100, 300, 30});
    shown->setText("别的页面");
    screen->view()->addSubview(shown);
    harness.setRoot(screen);
    const std::filesystem::path pictures = ScreenHarness::snapshotPath("main-walk-failure");
    std::filesystem::remove_all(pictures);

    MainJobWalk walk(harness, pictures, SampleBackend::samplePhone, SampleBackend::samplePassword, {.pictureScale = 1});
    walk.openCart();
    ASSERT_EQ(walk.steps().size(), 1u) << "the cart's part ends at its first failure";
    const MainJobWalk::Step& step = walk.steps().front();
    EXPECT_EQ(step.name, "mall");
    EXPECT_FALSE(step.passed());
    EXPECT_NE(step.failure.find("商城"), std::string::npos) << step.failure;
    EXPECT_TRUE(shows(step, "别的页面"));
    EXPECT_TRUE(step.picture.empty());
    EXPECT_FALSE(std::filesystem::exists(pictures) && !std::filesystem::is_empty(pictures));
}

} // namespace
