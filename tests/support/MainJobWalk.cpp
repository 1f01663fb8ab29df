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
#include "Views/Post/PostDetailViewController.h"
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
// The sample post whose detail the walk opens, and a comment the sample data gives it.
constexpr int64_t samplePostId = 2001;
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
        std::fprintf(stderr, "[walk] %s: no picture: %s\n", name.c_str(), written.error().c_str());
        step.picture.clear();
    } else {
        std::printf("[walk] %s: %s\n", name.c_str(), step.picture.c_str());
    }
    steps_.push_back(std::move(step));
}

void MainJobWalk::waiting(const std::string& name, const std::string& screen) {
    std::printf("[walk] %s: waits for %s\n", name.c_str(), screen.c_str());
    steps_.push_back(Step{name, {}, screen, {}});
}

bool MainJobWalk::waitForText(const std::string& text, double timeoutSeconds) {
    return harness_.waitUntil([this, &text] { return harness_.findContainingText(text) != nullptr; }, timeoutSeconds);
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
    if (fields.size() >= 2) {
        harness_.typeText(fields[0], phone_);
        harness_.typeText(fields[1], password_);
        record("sign-in");
        // Return on the password field submits, as the sign-in button does.
        harness_.pressReturn();
        harness_.waitUntil([] { return CacheService::shared().isLoggedIn(); }, 8.0);
        harness_.advance(RootRouter::rootTransitionDuration + settleTime);
    } else {
        waiting("sign-in", "the sign-in screen");
        return;
    }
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
            waiting("tab-" + std::to_string(index + 1), "the main tabs");
            continue;
        }
        harness_.tap(item);
        record("tab-" + std::to_string(index + 1));
    }
}

// A post with its comments: from the Home feed when it lists the post; until then the detail
// screen is opened on the Home stack the way the feed opens it.
void MainJobWalk::openPost() {
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root())) bar->setSelectedIndex(0);
    harness_.advance(settleTime);
    ui::NavigationController* navigation = harness_.navigationController();
    if (!navigation) {
        waiting("post", "the main tabs");
        return;
    }
    if (ui::View* title = harness_.findContainingText("S35赛季打野上分思路总结")) {
        harness_.tap(title);
    } else {
        waiting("post-from-feed", "the Home feed listing the sample post");
        navigation->pushViewController(std::make_shared<PostDetailViewController>(samplePostId), false);
    }
    harness_.drain();
    waitForText("学到了，今晚就去试试这个刷野路线");
    record("post");
    navigation->popViewController(false);
    harness_.advance(settleTime);
}

// A conversation of the Messages tab, opened from its list.
void MainJobWalk::openChat() {
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root())) bar->setSelectedIndex(3);
    harness_.advance(settleTime);
    ui::NavigationController* navigation = harness_.navigationController();
    if (!navigation || !waitForText("星辰大海")) {
        waiting("chat", "the Messages tab's conversation list");
        return;
    }
    harness_.tap(harness_.findContainingText("星辰大海"));
    harness_.drain();
    harness_.advance(settleTime);
    waitForText("哈哈运气好");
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
        waiting("live-room", "the Home tab's live entry");
        return;
    }
    harness_.tap("直播");
    harness_.advance(settleTime);
    if (!waitForText(sampleRoomTitle)) {
        waiting("live-room", "the live home listing the sample rooms");
        return;
    }
    record("live-home");

    harness_.tap(harness_.findByText(sampleRoomTitle));
    harness_.advance(settleTime);
    auto* room = harness_.presented<LiveRoomEnhancedViewController>();
    if (!room) {
        waiting("live-room", "the live room screen");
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
        if (!harness_.waitUntil([&] { return flying() >= wanted; }, 15.0)) break;
        harness_.advance(danmakuSpacing);
    }
    record("live-room");
    if (ui::View* close =
            harness_.find([](const ui::View& view) { return ScreenHarness::symbolName(view) == "xmark.circle.fill"; }))
        harness_.tap(close);
    harness_.advance(settleTime);

    // The room detail plays the room's stream. On a first start in a fresh build folder the back end
    // is still making its test pattern: the walk waits until the video is there, then opens the
    // room once.
    navigation = homeStack();
    if (!roomVideoReady()) {
        waiting("live-stream", "the sample room's video");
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
    if (detail->currentPlayer() && detail->currentPlayer()->currentFrame()) {
        waitForText(sampleRoomDanmaku);
        record("live-stream");
    } else {
        waiting("live-stream", "the sample room's video to play");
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
        waiting("cart", "the Home tab's mall entry");
        return;
    }
    harness_.tap("商城");
    harness_.advance(settleTime);
    if (!waitForText(sampleProductName)) {
        waiting("cart", "the product list");
        return;
    }
    record("mall");

    harness_.tap(harness_.findByText(sampleProductName));
    harness_.advance(settleTime);
    if (!waitForText("库存") || !harness_.findByText("加入购物车")) {
        waiting("cart", "the product page");
        return;
    }
    harness_.tap("加入购物车");
    waitForText("已加入购物车");
    record("added-to-cart");

    navigation->pushViewController(std::make_shared<CartViewController>(), false);
    harness_.advance(settleTime);
    waitForText(sampleProductName);
    record("cart");
    navigation->popToRootViewController(false);
    harness_.advance(settleTime);
}

} // namespace testsupport
