/*
 * Starts the app at its splash screen, signed out, and follows it to the sign-in screen and the
 * update check. Time is advanced by hand while requests really run, so the tests alternate between
 * moving the clock and waiting for replies to be handled. One test has no reachable server and
 * expects silence; the other offers a newer version and expects a dialog over the new root.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Navigation/MainTabBarController.h"
#include "Services/NetworkService.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Common/UpdateDialog.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "support/AppScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;

constexpr const char* stateLatestPath = "/app/versions/latest";

// Release notes longer than the dialog's card shows at a glance.
const std::string longNotes = "1. 全新的赛事中心：赛程、比分与战队数据一目了然，支持关注战队并接收开赛提醒；\n"
                              "2. 社区帖子支持长图与视频混排，发布前可预览排版效果；\n"
                              "3. 直播间弹幕性能优化，万人同屏也不再卡顿；\n"
                              "4. 积分商城新增限时兑换专区，每周五晚八点上新；\n"
                              "5. 修复了部分机型在弱网环境下登录后停留在启动页的问题。";

// The first screen of the app in the states users meet at a start: no network, and a newer
// version waiting.
class SplashStatesTest : public testsupport::AppScreenTest {
protected:
    // The base set-up has to run first, as the harness is used right after it. With neither token
    // nor flag stored, the splash routes to sign-in in every test here.
    void SetUp() override {
        AppScreenTest::SetUp();
        harness->backend();
        signIn(std::nullopt, std::nullopt);
    }
    void startApp() {
        window().setRootViewController(std::make_shared<SplashViewController>());
        harness->drain();
    }
    // False while the splash is still the root, since that is not a navigation controller, so this
    // also tells whether routing has happened.
    bool showsSignIn() {
        auto* navigation = dynamic_cast<ui::NavigationController*>(window().rootViewController().get());
        return navigation && dynamic_cast<LoginViewController*>(navigation->topViewController());
    }
    // Looks for the dialog on the window's current root; with nothing presented the cast yields
    // null and the answer is false.
    bool dialogShows() {
        const auto& root = window().rootViewController();
        return root && dynamic_cast<UpdateDialog*>(root->presentedViewController());
    }
    // The clock run on second by second, each step waiting until every started request has come
    // back and been handled, past the version check's repeats.
    void runPastTheCheck() {
        // Ten single seconds are not the same as one jump of ten: a repeat can be scheduled only
        // once the failure before it has been handled, which the wait in each step allows.
        for (int second = 0; second < 10; ++second) {
            EXPECT_TRUE(harness->waitUntilQuiet());
            advance(1);
        }
        EXPECT_TRUE(harness->waitUntilQuiet());
    }
};

TEST_F(SplashStatesTest, AStartWithoutNetworkGoesOnToSignInQuietly) {
    // Replaces the mock back end's address with one where no server is expected to listen, and
    // does so before the start so that the first check already fails.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    startApp();
    // 1.5 s is still inside the splash's two-second wait, and the 0.5 s further down completes it.
    advance(1.5);
    EXPECT_TRUE(snapshotState(*harness, "splash/offline-starting", true));
    advance(0.5);
    ASSERT_TRUE(showsSignIn()) << "the start does not wait for the network";
    // The silence checked below means something only after the version check has used up its
    // repeats.
    runPastTheCheck();
    EXPECT_TRUE(showsSignIn());
    EXPECT_FALSE(dialogShows()) << "a check that could not be made says nothing";
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_TRUE(snapshotState(*harness, "splash/offline-sign-in", true));
}

TEST_F(SplashStatesTest, ANewerVersionWithLongReleaseNotes) {
    harness->backend().on("GET", stateLatestPath,
                          MockReply::envelope({{"version", "99.12.1234567890"},
                                               {"download_url", "/downloads/latest"},
                                               {"force_update", false},
                                               {"release_notes", longNotes}}));
    startApp();
    // Moves the clock to the moment the check is due: the routing delay, then the check's own
    // delay counted from there.
    advance(SplashViewController::routingDelay + SplashViewController::updateCheckDelay);
    ASSERT_TRUE(harness->backend().waitForRequests(1));
    ASSERT_TRUE(harness->waitUntil([&] { return dialogShows(); }));
    // Lets the dialog finish coming in before the snapshot is taken.
    advance(0.5);
    // Looks for the start of the last note, so text cut off before it would fail.
    EXPECT_TRUE(harness->findContainingText("5. 修复了部分机型")) << "the notes whole";
    EXPECT_TRUE(harness->findContainingText("99.12.1234567890"));
    EXPECT_TRUE(snapshotState(*harness, "splash/update-long-notes", true));
}

} // namespace
