/*
 * Checks launch, push registration and scene connection against a mock back end and the harness's
 * window. The fixture installs a delegate and a fake push registrar on the shared application, and
 * removes both afterwards. In the launch test, control goes from the delegate to the registrar,
 * back through the main queue with a token, and on to a request whose body is inspected. Work put
 * on the main queue runs when the harness is drained, which lets a test look at the state before
 * and after.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AppDelegate.h"
#include "SceneDelegate.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/services/PushService.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "support/AppScreenTest.h"

namespace {

using testsupport::AppScreenTest;

// The three bytes cover a leading zero digit, letter digits and a zero byte, which a careless hex
// conversion would shorten or drop.
const std::vector<std::uint8_t> sampleToken{0x0A, 0xFF, 0x00};

class AppDelegateTest : public AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        delegate = std::make_shared<AppDelegate>();
        // The delegate gets the harness's window instead of making its own, so window() and
        // delegate->window are the same object in the tests.
        delegate->setWindowProvider([this] { return harness->windowPtr(); });
        ui::Application& application = ui::Application::shared();
        application.setDelegate(delegate);
        // Counts registrations and hands over a fixed token later on the main queue, as the push
        // service does.
        application.setPushRegistrar([this](ui::Application::TokenResult result) {
            // Keeps one entry per call, so a test can check both how often registration happened
            // and on which thread.
            registrationsOnMain.push_back(core::RunLoop::isMainThread());
            // Answers asynchronously: the token arrives only after the registering call has
            // returned.
            core::DispatchQueue::main().async([result = std::move(result)] { result(sampleToken, std::string()); });
        });
    }
    void TearDown() override {
        ui::Application::shared().setDelegate({});
        // The registrar captures this fixture, while the application is shared and outlives it;
        // left in place, it would point at a destroyed test.
        ui::Application::shared().setPushRegistrar(nullptr);
        AppScreenTest::TearDown();
    }

    std::shared_ptr<AppDelegate> delegate;
    std::vector<bool> registrationsOnMain;
};

} // namespace

TEST(AppDelegateTokenTest, DeviceTokenIsLowerCaseHexWithoutSeparators) {
    struct Case {
        std::vector<std::uint8_t> token;
        std::string expected;
    };
    const Case cases[] = {
        {sampleToken, "0aff00"},
        {{}, ""},
        {{0xDE, 0xAD, 0xBE, 0xEF, 0x01}, "deadbeef01"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppDelegate::deviceTokenText(c.token), c.expected);

    // A full-length token: every byte 0xAB becomes the two digits "ab", so 32 bytes give 64
    // digits.
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += "ab";
    EXPECT_EQ(AppDelegate::deviceTokenText(std::vector<std::uint8_t>(32, 0xAB)), expected) << "32 bytes, 64 digits";
}

TEST_F(AppDelegateTest, LaunchOpensTheSplashAndRegistersTheTokenWithTheBackEnd) {
    testsupport::MockBackend& backend = harness->backend();
    // The reply has to be set up before launch, as the request goes out while the queue is
    // drained.
    backend.on("POST", "/push/register", testsupport::MockReply::envelope(nullptr));

    EXPECT_TRUE(delegate->didFinishLaunching());
    EXPECT_EQ(delegate->window, harness->windowPtr());
    EXPECT_TRUE(dynamic_cast<SplashViewController*>(window().rootViewController().get()));
    EXPECT_TRUE(window().isKeyWindow());
    // Must be checked before the drain, which is what lets registration go ahead.
    EXPECT_TRUE(registrationsOnMain.empty()) << "the permission answer comes later";

    harness->drain();
    EXPECT_EQ(registrationsOnMain, (std::vector<bool>{true})) << "registered once, on the main queue";
    // Stops here if no request arrives; the lines below read the first recorded one.
    ASSERT_TRUE(backend.waitForRequests(1));
    const auto registrations = backend.requests("POST", "/push/register");
    ASSERT_EQ(registrations.size(), 1u);
    const nlohmann::json body = nlohmann::json::parse(registrations[0].body);
    EXPECT_EQ(body["token"], "0aff00");
    EXPECT_EQ(body["device_id"], ui::Device::identifierForVendor());
    EXPECT_EQ(body["platform"], "ios");
    EXPECT_EQ(body["channel"], "apns");
}

TEST_F(AppDelegateTest, DeniedPermissionRegistersNothingAndSaysNothing) {
    // Set before launch, so that the delegate finds the refusal when it asks.
    core::UserDefaults::standard().setBool(services::PushService::notificationsAllowedKey, false);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(delegate->didFinishLaunching());
    harness->drain();
    // Lets a further second pass, so a late registration or message would still be caught.
    advance(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(registrationsOnMain.empty());
}

TEST_F(AppDelegateTest, RegistrationFailurePrintsOneLine) {
    testing::internal::CaptureStdout();
    delegate->didFailToRegisterForRemoteNotifications(ui::Application::shared(), "no network");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[push] APNs register failed: no network\n");
}

TEST_F(AppDelegateTest, ForegroundNotificationsShowWithAlertSoundAndBadge) {
    // Starts at 0, so the check also fails if the handler is never called.
    unsigned options = 0;
    delegate->willPresentNotification([&options](unsigned given) { options = given; });
    EXPECT_EQ(options, AppDelegate::alert | AppDelegate::sound | AppDelegate::badge);
}

// Uses the plain screen fixture, as scenes are connected directly and no application delegate is
// involved.
TEST_F(AppScreenTest, OnlyWindowScenesGetAWindowWithASplash) {
    SceneDelegate other;
    other.sceneWillConnect(SceneDelegate::SceneKind::other, {0, 0, 390, 844});
    EXPECT_FALSE(other.window);

    SceneDelegate scene;
    scene.sceneWillConnect(SceneDelegate::SceneKind::window, {0, 0, 390, 844});
    // The checks below go through the window pointer, so the test ends here if it is empty.
    ASSERT_TRUE(scene.window);
    EXPECT_TRUE(dynamic_cast<SplashViewController*>(scene.window->rootViewController().get()));
    EXPECT_TRUE(scene.window->isKeyWindow());
    EXPECT_EQ(scene.window->frame(), (core::Rect{0, 0, 390, 844}));
    // The scene's window has taken over as key window and dies with this test, so the harness's
    // window is made key again.
    harness->window().makeKeyAndVisible();
}
