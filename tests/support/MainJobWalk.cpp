#include "support/MainJobWalk.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "AppDelegate.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Navigation/Screens/Live.h"
#include "Services/Endpoints/LiveStreamEndpoints.h"
#include "Views/Live/LiveRoomDetailViewController.h"
#include "Views/Live/LiveRoomEnhancedViewController.h"
#include "Views/Trade/CartViewController.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/media/playback/Player.h"
#include "platform/services/PushService.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"
#include "support/SampleBackend.h"
#include "support/ScreenHarness.h"

namespace testsupport {

namespace {

// Lets a push or a presentation finish before its picture is taken.
constexpr double settleTime = ui::ViewController::transitionDuration + 0.1;
// The sample post the walk opens from the Home feed, and a comment the sample data gives it.
constexpr const char* samplePostTitle = "S35赛季打野上分思路总结";
constexpr const char* samplePostComment = "学到了，今晚就去试试这个刷野路线";
// The conversation the walk opens from the Messages tab, and a message in it.
constexpr const char* sampleConversation = "星辰大海";
constexpr const char* sampleChatMessage = "哈哈运气好";
// The sample room the walk watches, and a danmaku its history holds.
constexpr int64_t sampleRoomId = 1;
constexpr const char* sampleRoomTitle = "巅峰排位冲国服";
constexpr const char* sampleRoomDanmaku = "主播好强";
// Danmaku to see flying before the room's picture, and the clock time given to each.
constexpr size_t danmakuShown = 3;
constexpr double danmakuSpacing = 1.5;
// The product the walk puts into the cart (the sample cart does not hold it yet).
constexpr const char* sampleProductName = "电竞鼠标";

} // namespace

const std::vector<std::string>& MainJobWalk::stepNames() {
    static const std::vector<std::string> names{
        "splash", "after-splash", "sign-in",   "signed-in", "tab-1",       "tab-2", "tab-3",         "tab-4", "tab-5",
        "post",   "chat",         "live-home", "live-room", "live-stream", "mall",  "added-to-cart", "cart"};
    return names;
}

const std::vector<std::string>& MainJobWalk::tabTitles() {
    static const std::vector<std::string> titles{"首页", "社区", "工具", "消息", "我的"};
    return titles;
}

MainJobWalk::MainJobWalk(ScreenHarness& harness, std::filesystem::path snapshots, std::string phone,
                         std::string password, Options options)
    : harness_(harness),
      snapshots_(std::move(snapshots)),
      phone_(std::move(phone)),
      password_(std::move(password)),
      options_(options) {}

MainJobWalk::~MainJobWalk() {
    if (delegate_) ui::Application::shared().setDelegate({});
}

void MainJobWalk::run() {
    startApp();
    signIn();
    visitTabs();
    openPost();
    openChat();
    openLiveRoom();
    openCart();
}

void MainJobWalk::record(const std::string& name) {
    Step step;
    step.name = name;
    // Pictures come over loopback after the screen has shown; let them land first.
    if (auto quiet = harness_.waitUntilQuiet(options_.pictureWait); !quiet)
        std::fprintf(stderr, "[walk] %s: %s\n", name.c_str(), quiet.message());
    harness_.advance(settleTime);
    const auto pictures = std::ranges::count_if(steps_, [](const Step& done) { return !done.picture.empty(); });
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", static_cast<int>(pictures + 1));
    step.picture = snapshots_ / (number + name + ".png");
    step.texts = harness_.visibleTexts();
    if (auto written = harness_.snapshot(step.picture, options_.pictureScale); !written) {
        std::printf("[walk] %s failed: its picture could not be written: %s\n", name.c_str(), written.error().c_str());
        step.picture.clear();
        step.failure = "its picture, which could not be written (" + written.error() + ")";
    } else {
        std::printf("[walk] %s: %s\n", name.c_str(), step.picture.c_str());
    }
    steps_.push_back(std::move(step));
}

void MainJobWalk::fail(const std::string& name, const std::string& what) {
    Step step{name, {}, what, harness_.visibleTexts()};
    std::string shown;
    for (const std::string& text : step.texts) shown += (shown.empty() ? "" : " | ") + text;
    std::printf("[walk] %s failed: %s never showed; the window showed: %s\n", name.c_str(), what.c_str(),
                shown.empty() ? "no text" : shown.c_str());
    steps_.push_back(std::move(step));
}

// The window's host lays the window out for every frame it draws, and a list makes its rows in its
// layout pass: the wait lays the window out before each look, or rows that a reply brought after
// the last step's layout would never be seen.
bool MainJobWalk::waitForText(const std::string& text, double timeoutSeconds) {
    return harness_.waitUntilShown([this, &text] { return harness_.findContainingText(text) != nullptr; },
                                   timeoutSeconds);
}

// The program's start: the push stand-in, the app delegate with the harness's window, the splash
// for 2 s, then the screen it routes to (signed out: sign-in).
void MainJobWalk::startApp() {
    ui::Application& application = ui::Application::shared();
    services::PushService::install(application);
    delegate_ = std::make_shared<AppDelegate>();
    application.setDelegate(delegate_);
    delegate_->setWindowProvider([this] { return harness_.windowPtr(); });
    delegate_->didFinishLaunching();
    harness_.drain();
    harness_.advance(1.0);
    record("splash");
    harness_.advance(1.0 + RootRouter::rootTransitionDuration + 0.01);
    // The update check leaves 0.6 s after routing; its reply comes over loopback.
    harness_.advance(SplashViewController::updateCheckDelay);
    harness_.waitUntil([this] { return harness_.topViewController() != harness_.root(); }, 1.0);
    harness_.advance(settleTime);
    record("after-splash");
}

// The sign-in screen with the sample account: the account and password typed, return pressed.
void MainJobWalk::signIn() {
    // A presented dialog (the update offer) goes first.
    if (harness_.findByText("稍后提醒")) {
        harness_.tap("稍后提醒");
        harness_.advance(settleTime);
    }

    const auto fields = harness_.findAll<ui::TextField>();
    if (fields.size() < 2) {
        fail("sign-in", "the sign-in screen's account and password fields");
        return;
    }
    harness_.typeText(fields[0], phone_);
    harness_.typeText(fields[1], password_);
    record("sign-in");
    // Return on the password field submits, as the sign-in button does.
    harness_.pressReturn();
    if (!harness_.waitUntil([] { return CacheService::shared().isLoggedIn(); }, textWait)) {
        fail("signed-in", "the sample account signed in");
        return;
    }
    harness_.advance(RootRouter::rootTransitionDuration + settleTime);
    record("signed-in");
}

// Each of the five tabs, with what it loads.
void MainJobWalk::visitTabs() {
    const auto& titles = tabTitles();
    for (size_t index = 0; index < titles.size(); ++index) {
        ui::View* item = harness_.find([&](const ui::View& view) {
            if (ScreenHarness::text(view) != titles[index]) return false;
            for (const ui::View* up = view.superview(); up; up = up->superview())
                if (dynamic_cast<const ui::TabBar*>(up)) return true;
            return false;
        });
        if (!item) {
            fail("tab-" + std::to_string(index + 1), "the tab bar's item \"" + titles[index] + "\"");
            continue;
        }
        harness_.tap(item);
        record("tab-" + std::to_string(index + 1));
    }
}

// A post with its comments, opened from the Home feed.
void MainJobWalk::openPost() {
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root())) bar->setSelectedIndex(0);
    harness_.advance(settleTime);
    ui::NavigationController* navigation = harness_.navigationController();
    if (!navigation) {
        fail("post", "the Home tab's page");
        return;
    }
    if (!waitForText(samplePostTitle)) {
        fail("post", std::string("the Home feed listing the sample post \"") + samplePostTitle + "\"");
        return;
    }
    harness_.tap(harness_.findContainingText(samplePostTitle));
    harness_.drain();
    if (!waitForText(samplePostComment)) {
        fail("post", std::string("the post's comment \"") + samplePostComment + "\"");
        navigation->popToRootViewController(false);
        harness_.advance(settleTime);
        return;
    }
    record("post");
    navigation->popViewController(false);
    harness_.advance(settleTime);
}

// A conversation of the Messages tab, opened from its list.
void MainJobWalk::openChat() {
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root())) bar->setSelectedIndex(3);
    harness_.advance(settleTime);
    ui::NavigationController* navigation = harness_.navigationController();
    if (!navigation || !waitForText(sampleConversation)) {
        fail("chat", std::string("the Messages tab listing the conversation with \"") + sampleConversation + "\"");
        return;
    }
    harness_.tap(harness_.findContainingText(sampleConversation));
    harness_.drain();
    harness_.advance(settleTime);
    if (!waitForText(sampleChatMessage)) {
        fail("chat", std::string("the conversation's message \"") + sampleChatMessage + "\"");
        navigation->popToRootViewController(false);
        harness_.advance(settleTime);
        return;
    }
    record("chat");
    navigation->popViewController(false);
    harness_.advance(settleTime);
}

// Back to the Home tab's own page, the way the back button would take the user there.
ui::NavigationController* MainJobWalk::homeStack() {
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root())) bar->setSelectedIndex(0);
    harness_.advance(settleTime);
    ui::NavigationController* navigation = harness_.navigationController();
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popToRootViewController(false);
        harness_.advance(settleTime);
    }
    return navigation;
}

// A live room: the Home tab's quick entry "直播" opens the live home, and a tap on a sample room
// opens the room on its socket, where the sample viewers' danmaku fly across. The room screen
// draws no video; the screen that plays a room's HLS stream (the room detail) is reached from
// lists no tab leads to, so it is pushed here on the Home stack the way those lists push it.
// Each room is left the way the user leaves it, which stops its socket and its player.
void MainJobWalk::openLiveRoom() {
    ui::NavigationController* navigation = homeStack();
    if (!navigation || !harness_.findByText("直播")) {
        fail("live-home", "the Home tab's quick entry \"直播\"");
        return;
    }
    harness_.tap("直播");
    harness_.advance(settleTime);
    if (!waitForText(sampleRoomTitle)) {
        fail("live-home", std::string("the live home listing the sample room \"") + sampleRoomTitle + "\"");
        return;
    }
    record("live-home");

    harness_.tap(harness_.findByText(sampleRoomTitle));
    harness_.advance(settleTime);
    auto* room = harness_.presented<LiveRoomEnhancedViewController>();
    if (!room) {
        fail("live-room", "the live room opened from the live home");
        return;
    }
    // A danmaku flies in from the right edge over several seconds of the clock: each one that
    // arrives is given a while on the clock, so that several show at different places.
    const auto flying = [this, room] {
        return harness_
            .findAll<ui::Label>([room](const ui::Label& label) {
                return label.isDescendant(room->view().get()) && label.text().find(": ") != std::string::npos;
            })
            .size();
    };
    for (size_t wanted = 1; wanted <= danmakuShown; ++wanted) {
        if (!harness_.waitUntilShown([&] { return flying() >= wanted; }, textWait)) break;
        harness_.advance(danmakuSpacing);
    }
    const auto leaveRoom = [this] {
        if (ui::View* close = harness_.find(
                [](const ui::View& view) { return ScreenHarness::symbolName(view) == "xmark.circle.fill"; }))
            harness_.tap(close);
        harness_.advance(settleTime);
    };
    if (flying() == 0) {
        fail("live-room", "a danmaku from the room's socket flying across the room");
        leaveRoom();
        return;
    }
    record("live-room");
    leaveRoom();

    // The room detail plays the room's stream. On a first start in a fresh build folder the back end
    // is still making its test pattern: the walk waits until the video is there, then opens the
    // room once.
    navigation = homeStack();
    if (!roomVideoReady()) {
        fail("live-stream", "the sample room's video from the back end");
        return;
    }
    auto detail = std::dynamic_pointer_cast<LiveRoomDetailViewController>(Screens::makeLiveRoomDetail(sampleRoomId));
    navigation->pushViewController(detail, false);
    harness_.advance(settleTime);
    harness_.waitUntil(
        [&detail] {
            const auto& player = detail->currentPlayer();
            return player && (player->currentFrame() || player->status() == media::Player::Status::Failed);
        },
        30.0);
    streamPlayer_ = detail->currentPlayer();
    if (!detail->currentPlayer() || !detail->currentPlayer()->currentFrame()) {
        fail("live-stream", "a picture of the sample room's video playing");
    } else if (!waitForText(sampleRoomDanmaku)) {
        fail("live-stream", std::string("the room's danmaku \"") + sampleRoomDanmaku + "\"");
    } else {
        record("live-stream");
    }
    navigation->popViewController(false);
    harness_.advance(settleTime);
}

bool MainJobWalk::roomVideoReady() {
    auto playlist = std::make_shared<std::optional<std::string>>();
    auto answered = std::make_shared<bool>(false);
    NetworkService::getLiveRoomDetail(sampleRoomId, [playlist, answered](Result<LiveRoomItem> room) {
        if (room && room->hlsUrl) *playlist = *room->hlsUrl;
        *answered = true;
    });
    harness_.waitUntil([answered] { return *answered; }, 20.0);
    return *playlist && SampleBackend::waitForVideo(**playlist);
}

// The cart: the Home tab's quick entry "商城" opens the product list; a product's page puts one
// into the cart. No screen of the app opens the cart itself, so the walk pushes it on the same
// stack to show the lines the back end now holds.
void MainJobWalk::openCart() {
    ui::NavigationController* navigation = homeStack();
    if (!navigation || !harness_.findByText("商城")) {
        fail("mall", "the Home tab's quick entry \"商城\"");
        return;
    }
    harness_.tap("商城");
    harness_.advance(settleTime);
    const auto backHome = [this, navigation] {
        navigation->popToRootViewController(false);
        harness_.advance(settleTime);
    };
    if (!waitForText(sampleProductName)) {
        fail("mall", std::string("the mall listing the product \"") + sampleProductName + "\"");
        backHome();
        return;
    }
    record("mall");

    harness_.tap(harness_.findByText(sampleProductName));
    harness_.advance(settleTime);
    if (!waitForText("库存") || !harness_.findByText("加入购物车")) {
        fail("added-to-cart", "the product page with its stock and \"加入购物车\"");
        backHome();
        return;
    }
    harness_.tap("加入购物车");
    if (!waitForText("已加入购物车")) {
        fail("added-to-cart", "the toast \"已加入购物车\"");
        backHome();
        return;
    }
    record("added-to-cart");

    navigation->pushViewController(std::make_shared<CartViewController>(), false);
    harness_.advance(settleTime);
    if (!waitForText(sampleProductName)) fail("cart", std::string("the cart's line of \"") + sampleProductName + "\"");
    else record("cart");
    backHome();
}

} // namespace testsupport
