#include "support/MainJobWalk.h"

#include <algorithm>
#include <cstdio>

#include "AppDelegate.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Views/Post/PostDetailViewController.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/services/PushService.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace testsupport {

namespace {

// Lets a push or a presentation finish before its picture is taken.
constexpr double settleTime = ui::ViewController::transitionDuration + 0.1;
// The sample post whose detail the walk opens, and a comment the sample data gives it.
constexpr int64_t samplePostId = 2001;

} // namespace

const std::vector<std::string>& MainJobWalk::tabTitles()
{
    static const std::vector<std::string> titles{"首页", "社区", "工具", "消息", "我的"};
    return titles;
}

MainJobWalk::MainJobWalk(ScreenHarness& harness, std::filesystem::path snapshots, std::string phone,
                         std::string password, Options options)
    : harness_(harness),
      snapshots_(std::move(snapshots)),
      phone_(std::move(phone)),
      password_(std::move(password)),
      options_(options)
{
}

MainJobWalk::~MainJobWalk()
{
    if (delegate_)
        ui::Application::shared().setDelegate({});
}

void MainJobWalk::run()
{
    startApp();
    signIn();
    visitTabs();
    openPost();
    openChat();
    openLiveRoom();
    openCart();
}

void MainJobWalk::record(const std::string& name)
{
    Step step;
    step.name = name;
    // Pictures come over loopback after the screen has shown; let them land first.
    harness_.waitUntil([] { return false; }, options_.pictureWait);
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

void MainJobWalk::waiting(const std::string& name, const std::string& screen)
{
    std::printf("[walk] %s: waits for %s\n", name.c_str(), screen.c_str());
    steps_.push_back(Step{name, {}, screen, {}});
}

bool MainJobWalk::waitForText(const std::string& text, double timeoutSeconds)
{
    return harness_.waitUntil([this, &text] { return harness_.findContainingText(text) != nullptr; }, timeoutSeconds);
}

// The program's start: the push stand-in, the app delegate with the harness's window, the splash
// for 2 s, then the screen it routes to (signed out: sign-in).
void MainJobWalk::startApp()
{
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
void MainJobWalk::signIn()
{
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
void MainJobWalk::visitTabs()
{
    const auto& titles = tabTitles();
    for (size_t index = 0; index < titles.size(); ++index) {
        ui::View* item = harness_.find([&](const ui::View& view) {
            if (ScreenHarness::text(view) != titles[index])
                return false;
            for (const ui::View* up = view.superview(); up; up = up->superview())
                if (dynamic_cast<const ui::TabBar*>(up))
                    return true;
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
void MainJobWalk::openPost()
{
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root()))
        bar->setSelectedIndex(0);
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
void MainJobWalk::openChat()
{
    if (auto* bar = dynamic_cast<ui::TabBarController*>(harness_.root()))
        bar->setSelectedIndex(3);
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

void MainJobWalk::openLiveRoom()
{
    waiting("live-room", "the live room screens");
}

void MainJobWalk::openCart()
{
    waiting("cart", "the mall's cart screen");
}

} // namespace testsupport
