// The screen contract's case (h), held on every screen of the writes table (ScreenWrites.h): each
// write refused by the server in its own words (a 4xx), and every read after it failing. The screen
// shows what it showed before the write (nothing of it lost, the write's result not shown), says
// the refusal, and does not turn its page into a failed load (no "暂无…", no new retry). A screen
// with no write in the table is left out with the reason writesLeftOut gives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Navigation/MainTabBarController.h"
#include "Navigation/ScreenNames.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Window.h"
#include "support/MockBackend.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

#include "ScreenWrites.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace refusedwrites {

using testsupport::MockBackend;
using testsupport::MockReply;
using testsupport::RecordedRequest;
using testsupport::SampleBackend;
using testsupport::ScreenHarness;

// What the server says as it refuses the write.
constexpr std::string_view refusalWords = "操作被拒绝";

// In front of the sample back end: it hands every request on until told to refuse, then answers
// every write (any method but GET) with a 403 in the server's words and every read with a failure
// that is not asked again (the back end's own error code), so the screen cannot read back what the
// server holds and must keep what it had.
class RefusingProxy {
public:
    RefusingProxy(MockBackend& proxy, std::string upstream) : upstream_(std::move(upstream)) {
        proxy.onUnrouted([this](const RecordedRequest& request) { return answer(request); });
    }
    void refuse() {
        std::lock_guard lock(mutex_);
        refusing_ = true;
    }

private:
    MockReply answer(const RecordedRequest& request) {
        bool refusing = false;
        {
            std::lock_guard lock(mutex_);
            refusing = refusing_;
        }
        const bool api = !request.webSocketUpgrade && request.fullPath.starts_with(MockBackend::apiPrefix);
        if (!refusing || !api) return MockBackend::forward(upstream_, request);
        if (request.method != "GET") return MockReply::envelope(nullptr, 403, std::string(refusalWords), 403);
        return MockReply::envelope(nullptr, 500, "服务器错误");
    }

    std::string upstream_;
    std::mutex mutex_;
    bool refusing_ = false;
};

std::vector<std::string> writingScreens() {
    std::vector<std::string> names;
    for (const auto& [name, write] : contract::screenWrites()) names.emplace_back(name);
    return names;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : " | ") + text;
    return all;
}

class RefusedWriteTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { backend = new SampleBackend(); }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(backend->running()) << backend->failure();
        screen = ScreenNames::find(GetParam());
        ASSERT_TRUE(screen);
        ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        harness = std::make_unique<ScreenHarness>();
        proxy = std::make_unique<RefusingProxy>(harness->backend(), backend->origin());
        ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
        // The screen is pushed over the Home tab, as the screen table's callers push it.
        harness->window().setRootViewController(std::make_shared<MainTabBarController>());
        harness->window().makeKeyAndVisible();
        settle();
    }
    void TearDown() override {
        if (harness) {
            Toast::hide();
            harness->advance(1);
            EXPECT_TRUE(harness->waitUntilQuiet(30));
        }
        harness.reset();
        proxy.reset();
        NetworkService::setBaseURLOverride(std::nullopt);
        CacheService::shared().clearUser();
    }
    void openScreen() {
        auto* tabs = dynamic_cast<ui::TabBarController*>(harness->window().rootViewController().get());
        ASSERT_TRUE(tabs && !tabs->viewControllers().empty());
        auto* navigation = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
        ASSERT_TRUE(navigation);
        std::shared_ptr<ui::ViewController> shown = screen->make();
        shown->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(std::move(shown), false);
        harness->advance(0.1);
        settle();
    }
    void settle() {
        for (int step = 0; step < 3; ++step) {
            EXPECT_TRUE(harness->waitUntilQuiet(30));
            harness->advance(0.5);
        }
        EXPECT_TRUE(harness->waitUntilQuiet(30));
    }
    std::vector<std::string> shownTexts() {
        Toast::hide();
        harness->advance(1);
        return harness->visibleTexts();
    }

    static SampleBackend* backend;
    const ScreenNames::NamedScreen* screen = nullptr;
    testsupport::TempHome home;
    std::unique_ptr<ScreenHarness> harness;
    std::unique_ptr<RefusingProxy> proxy;
};

SampleBackend* RefusedWriteTest::backend = nullptr;

TEST_P(RefusedWriteTest, H_ARefusedWriteKeepsWhatWasShown) {
    const contract::ScreenWrite& write = contract::screenWrites().at(screen->name);
    openScreen();
    const std::vector<std::string> before = shownTexts();
    proxy->refuse();
    ASSERT_TRUE(write.start(*harness)) << write.what;
    harness->advance(0.5);
    EXPECT_TRUE(harness->draws(refusalWords)) << write.what << ": the refusal is not said";
    settle();
    const std::vector<std::string> after = shownTexts();
    SCOPED_TRACE("before the write: " + joined(before) + "\nafter it: " + joined(after));
    EXPECT_FALSE(write.holds(*harness)) << write.what << ": shown as done though the server refused it";
    for (const std::string& text : before)
        EXPECT_NE(std::ranges::find(after, text), after.end()) << "lost: " << text;
    for (const std::string& text : after) {
        if (std::ranges::find(before, text) != before.end()) continue;
        EXPECT_EQ(text.find("暂无"), std::string::npos) << "an empty page in its place: " << text;
        EXPECT_NE(text, "重试") << "a failed load in the page's place";
    }
}

// Every screen with a write is either refused here or left out, with the reason, in ScreenWrites.
TEST(RefusedWriteTable, EveryWriteIsRefusedOrLeftOutWithItsReason) {
    for (const auto& [name, reason] : contract::writesLeftOut()) {
        EXPECT_FALSE(contract::screenWrites().contains(name)) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
    EXPECT_FALSE(writingScreens().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, RefusedWriteTest, ::testing::ValuesIn(writingScreens()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

} // namespace refusedwrites
