#include "support/SampleScreenTest.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "Models/UserModels.h"
#include "Navigation/MainTabBarController.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/NetworkService.h"
#include "Views/Common/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"

namespace testsupport {

::testing::AssertionResult signInAsSampleAccount(ScreenHarness& harness) {
    std::optional<Result<UserItem>> signedIn;
    NetworkService::login(SampleBackend::samplePhone, SampleBackend::samplePassword,
                          [&signedIn](Result<UserItem> user) { signedIn = std::move(user); });
    // Bounds, not waits: a loaded machine can keep the sample back end (a Python process making
    // its pictures on first use) from answering for a while.
    if (!harness.waitUntil([&] { return signedIn.has_value(); }, 60))
        return ::testing::AssertionFailure() << "the sample account did not sign in";
    if (!*signedIn || !(*signedIn)->token) return ::testing::AssertionFailure() << "the sample account cannot sign in";
    CacheService::shared().setToken(*(*signedIn)->token);
    if ((*signedIn)->refreshToken) CacheService::shared().setRefreshToken(*(*signedIn)->refreshToken);
    CacheService::shared().setCurrentUser(**signedIn);
    return ::testing::AssertionSuccess();
}

void SampleScreenTest::SetUp() {
    backend = std::make_unique<SampleBackend>();
    ASSERT_TRUE(backend->running()) << backend->failure();
    NetworkService::setBaseURLOverride(backend->baseURL());
    harness = std::make_unique<ScreenHarness>();
    CacheService::shared().clearUser();
    ASSERT_TRUE(signInAsSampleAccount(*harness));
}

void SampleScreenTest::TearDown() {
    if (harness) {
        Toast::hide();
        harness->advance(1);
        harness->waitForRepliesOnTheirWay(0, 10);
    }
    tabs.reset();
    harness.reset();
    NetworkService::setBaseURLOverride(std::nullopt);
    CacheService::shared().clearUser();
    backend.reset();
}

void SampleScreenTest::showTabs(ui::UserInterfaceStyle style, int tab) {
    harness->window().setOverrideUserInterfaceStyle(style);
    tabs = std::make_shared<MainTabBarController>();
    harness->setRoot(tabs);
    tabs->setSelectedIndex(static_cast<std::size_t>(tab));
    settle();
}

void SampleScreenTest::showAlone(std::shared_ptr<ui::ViewController> screen, ui::UserInterfaceStyle style) {
    harness->window().setOverrideUserInterfaceStyle(style);
    harness->setRoot(std::make_shared<ui::NavigationController>(std::move(screen)));
    settle();
}

ui::NavigationController& SampleScreenTest::stack() {
    auto* navigation = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController());
    if (!navigation) throw std::logic_error("the selected tab holds no navigation stack");
    return *navigation;
}

void SampleScreenTest::push(std::shared_ptr<ui::ViewController> screen) {
    stack().pushViewController(std::move(screen), true);
    harness->advance(ui::NavigationController::pushDuration);
    settle();
}

void SampleScreenTest::popToRoot() {
    stack().popToRootViewController(false);
    settle();
}

void SampleScreenTest::settle() {
    // Replies start further loads and pictures, and a picture is decoded off the main thread after
    // its reply: each round waits until what the last one started has come back, been decoded and
    // been handled (not only answered), then moves the clock on.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(harness->waitUntilQuiet(60)) << "the screen's requests were not all answered";
        harness->advance(0.5);
    }
}

void SampleScreenTest::snapshot(const std::filesystem::path& path) { EXPECT_TRUE(harness->snapshot(path)); }

} // namespace testsupport
