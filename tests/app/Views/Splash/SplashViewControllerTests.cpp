/*
 * Covers the splash screen from its first frame to the root that replaces it, together with the
 * sign-in closing that leads on from there. The stored token decides the target: after two seconds
 * on screen the window's root becomes the main tabs or a sign-in stack, and the version check
 * follows 0.6 s later. The clock is advanced by hand, so tests stop just before and just after a
 * deadline. Weak pointers show when the splash is released. finishSignIn() is tried both as root
 * and as a presented screen, since its effect depends on which it is.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "Navigation/MainTabBarController.h"
#include "Navigation/RootRouter.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Splash/SplashViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "support/AppScreenTest.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::AppScreenTest;

bool showsMainTabs(const ui::Window& window) {
    return dynamic_cast<MainTabBarController*>(window.rootViewController().get()) != nullptr;
}

// Null for any other root, including the splash and the main tabs, and when something else is on
// top of the stack. The pointer does not own the screen, so it is good only while the window keeps
// it.
LoginViewController* rootSignIn(const ui::Window& window) {
    auto* navigation = dynamic_cast<ui::NavigationController*>(window.rootViewController().get());
    return navigation ? dynamic_cast<LoginViewController*>(navigation->topViewController()) : nullptr;
}

// Looks at direct subviews only. It returns shared ownership so that a test can still read the
// spinner's state after the splash is gone.
std::shared_ptr<ui::ActivityIndicatorView> spinnerOf(ui::ViewController& splash) {
    for (const auto& view : splash.view()->subviews())
        if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(view)) return spinner;
    return nullptr;
}

class SplashRoutingTest : public AppScreenTest {
protected:
    // Shows a new splash screen as the window's root; it appears at once.
    std::weak_ptr<SplashViewController> showSplash() {
        auto splash = std::make_shared<SplashViewController>();
        window().setRootViewController(splash);
        harness->drain();
        // Converts to a weak pointer, so the test itself does not keep the splash alive and
        // expired() can report its release.
        return splash;
    }
};

} // namespace

TEST_F(SplashRoutingTest, RoutesByTokenAndFlag) {
    struct Case {
        // Absent and empty are separate inputs: nullopt leaves no token, while an empty string is
        // a stored token that must still count as signed out.
        std::optional<std::string> token;
        std::optional<bool> flag;
        bool mainTabs;
    };
    // Only a usable stored token signs in: the flag alone, or beside an empty token, does not.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {std::string(), std::nullopt, false},
        {std::nullopt, false, false},
        {std::string(), true, false},
        {std::nullopt, true, false},
        {std::string("t0k"), std::nullopt, true},
        {std::string("t0k"), false, true},
        {std::string("t0k"), true, true},
        // A stored token that cannot be sent is no session, whatever the flag says.
        {std::string("t0k\r\nX: 1"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "token " << (c.token ? '"' + *c.token + '"' : "absent") << ", flag "
                                        << (c.flag ? (*c.flag ? "yes" : "no") : "absent"));
        signIn(c.token, c.flag);
        // Checked before the splash is shown, so a wrong reading of the stored state is told apart
        // from a wrong route.
        EXPECT_EQ(RootRouter::isSignedIn(), c.mainTabs);

        showSplash();
        advance(SplashViewController::routingDelay);
        EXPECT_EQ(showsMainTabs(window()), c.mainTabs);
        if (!c.mainTabs) {
            ASSERT_TRUE(rootSignIn(window())) << "the sign-in stack starts at the sign-in screen";
            EXPECT_EQ(window().rootViewController()->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
            EXPECT_EQ(window().rootViewController()->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
        }
        // Brings the case to 3.0 s, past the root transition and the check due at 2.6 s, so that
        // neither runs into the next case.
        advance(1);
    }
}

TEST_F(SplashRoutingTest, RoutesTwoSecondsAfterAppearingNotAfterLoading) {
    signIn("t0k", std::nullopt);
    auto splash = std::make_shared<SplashViewController>();
    // Loads the view without showing it. Were the two seconds counted from loading, the 5 s below
    // would have used them up and the splash would route at once.
    splash->loadViewIfNeeded();
    advance(5); // loaded long before it appears

    window().setRootViewController(splash);
    harness->drain();
    std::weak_ptr<SplashViewController> weakSplash = splash;
    std::shared_ptr<ui::ActivityIndicatorView> spinner = spinnerOf(*splash);
    ASSERT_TRUE(spinner);
    // Gives up the test's own reference; otherwise weakSplash could never expire at the end. The
    // spinner was taken before this for the same reason.
    splash.reset();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());

    // 1.99 s and then 0.01 s bracket the deadline: still waiting just before 2.00 s, routed
    // exactly at it.
    advance(1.99);
    EXPECT_FALSE(showsMainTabs(window()));
    EXPECT_TRUE(spinner->isAnimating());

    advance(0.01);
    EXPECT_TRUE(showsMainTabs(window()));
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden()) << "the spinner shows only while the splash waits";

    // The outgoing screen may live until the transition ends, so its release is checked only after
    // that time.
    advance(RootRouter::rootTransitionDuration);
    EXPECT_TRUE(weakSplash.expired()) << "the swap releases the splash screen";
}

TEST_F(SplashRoutingTest, BrandFadesInAndTheLogoGrowsThenSettles) {
    auto splash = std::make_shared<SplashViewController>();
    window().setRootViewController(splash);
    harness->layout();
    ui::View* logo = nullptr;
    for (const auto& view : splash->view()->subviews())
        if (dynamic_cast<ui::ImageView*>(view.get())) logo = view.get();
    ASSERT_TRUE(logo);
    ui::View* title = harness->findByText("Quenvaro");
    ui::View* subtitle = harness->findByText("电竞 · 社交 · 未来");
    ASSERT_TRUE(title && subtitle);

    // The presentation layer holds the value as drawn at this instant, while the layer itself
    // already holds the value the animation ends on.
    const auto opacity = [](ui::View* view) { return view->layer().presentation()->opacity(); };
    const auto scale = [](ui::View* view) { return view->layer().presentation()->transform().scaleX(); };
    // Values fixed at each instant; none while a value is on its way.
    using Value = std::optional<double>;
    struct Sample {
        double at;
        Value logoOpacity, logoScale, titleOpacity, subtitleOpacity;
    };
    // Times count from the splash's appearance. The logo is untouched at 0.2 s, full and enlarged
    // to 1.1 at 1.0 s, and back to 1.0 at 1.3 s. The title is still clear at 0.5 s and the
    // subtitle at 0.7 s, so the three start one after another. An empty value is not checked.
    const Sample samples[] = {
        {0.2, 0.0, 1.0, 0.0, 0.0}, {0.5, {}, {}, 0.0, 0.0},   {0.7, {}, {}, {}, 0.0},
        {1.0, 1.0, 1.1, {}, {}},   {1.3, 1.0, 1.0, 1.0, 1.0},
    };
    const auto expectValue = [](Value expected, double actual, const char* what) {
        if (expected) {
            EXPECT_NEAR(actual, *expected, 1e-6) << what;
        }
    };
    double now = 0;
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.at);
        // Sample times are absolute but the clock moves by steps, so the previous time is taken
        // off: 0.2, then 0.3, 0.2, 0.3 and 0.3.
        advance(sample.at - now);
        now = sample.at;
        expectValue(sample.logoOpacity, opacity(logo), "logo opacity");
        expectValue(sample.logoScale, scale(logo), "logo scale");
        expectValue(sample.titleOpacity, opacity(title), "title opacity");
        expectValue(sample.subtitleOpacity, opacity(subtitle), "subtitle opacity");
    }
}

TEST_F(SplashRoutingTest, UpdateCheckRunsOnTheNewRootAfterTheSplashIsGone) {
    testsupport::MockBackend& backend = harness->backend();
    backend.on("GET", "/app/versions/latest", testsupport::MockReply::envelope(nlohmann::json{{"version", "0.0.1"}}));
    signIn(std::nullopt, std::nullopt);
    std::weak_ptr<SplashViewController> splash = showSplash();

    advance(2.0);
    ASSERT_TRUE(rootSignIn(window()));
    // 2.0 + 0.59 = 2.59 s is just short of the check, and by then the splash is already released.
    // The check therefore has to run without it.
    advance(0.59);
    EXPECT_TRUE(splash.expired());
    EXPECT_TRUE(backend.requests().empty()) << "nothing asked before 2.6 s";

    // Passes the 2.6 s mark, to 2.61 s.
    advance(0.02);
    ASSERT_TRUE(backend.waitForRequests(1));
    const auto checks = backend.requests("GET", "/app/versions/latest");
    ASSERT_EQ(checks.size(), 1u);
    // The query is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(checks[0].rawQuery);
    EXPECT_EQ(*checks[0].rawQuery, "platform=ios");
}

TEST_F(SplashRoutingTest, ScreenGoneBeforeRoutingDoesNothing) {
    signIn("t0k", std::nullopt);
    auto splash = std::make_shared<SplashViewController>();
    window().setRootViewController(splash);
    harness->drain();
    // Replaces the root before the two seconds are up. With a token stored, a late route would put
    // the main tabs here, so finding the sign-in screen still in place shows that none took place.
    window().setRootViewController(std::make_shared<LoginViewController>());
    splash.reset();
    advance(3);
    EXPECT_TRUE(dynamic_cast<LoginViewController*>(window().rootViewController().get()));
}

TEST_F(SplashRoutingTest, SplashOutsideAnyWindowSwapsTheLaunchWindow) {
    signIn("t0k", std::nullopt);
    // This splash is never put in a window; it is handed the launch window instead and must use
    // that for the swap.
    auto splash = std::make_shared<SplashViewController>(harness->windowPtr());
    splash->loadViewIfNeeded();
    // No window drives its appearance, so the transition is run by hand; the routing delay counts
    // from appearing.
    splash->beginAppearanceTransition(true, false);
    splash->endAppearanceTransition();
    advance(2.0);
    EXPECT_TRUE(showsMainTabs(window())) << "the launch window takes the target";
}

TEST_F(SplashRoutingTest, ShowsBrandAndVersion) {
    showSplash();
    // By 1.3 s the brand's texts have finished fading in.
    advance(1.3);
    harness->layout();
    EXPECT_TRUE(harness->findByText("Quenvaro"));
    EXPECT_TRUE(harness->findByText("电竞 · 社交 · 未来"));
    EXPECT_TRUE(harness->findByText(SplashViewController::versionText(core::Bundle::main())));

    struct Case {
        const char* info;
        const char* expected;
    };
    // A missing version and one that is not a string both fall back to 1.0.0.
    const Case cases[] = {
        {R"({"CFBundleShortVersionString":"2.3.1"})", "V2.3.1"},
        {R"({})", "V1.0.0"},
        {R"({"CFBundleShortVersionString":7})", "V1.0.0"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path folder = home.path() / "bundle";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the bundle reads it. Each case overwrites the one before.
        std::ofstream(folder / "Info.json") << c.info;
        EXPECT_EQ(SplashViewController::versionText(core::Bundle(folder)), c.expected) << c.info;
    }
}

TEST_F(SplashRoutingTest, SignInOnTheRootStackLeadsToTheMainTabs) {
    signIn(std::nullopt, std::nullopt);
    showSplash();
    // Waits out the transition as well as the delay, so that the next root swap does not begin
    // during this one.
    advance(2.0 + RootRouter::rootTransitionDuration);
    LoginViewController* login = rootSignIn(window());
    ASSERT_TRUE(login);

    // The token must be stored before sign-in is finished, since the route to the main tabs
    // depends on it.
    CacheService::shared().setToken("fresh");
    RootRouter::finishSignIn(*login);
    advance(RootRouter::rootTransitionDuration);
    EXPECT_TRUE(showsMainTabs(window()));
}

// Here sign-in was presented over the tabs, so finishing it must leave the root as it is: the same
// controller, not merely another set of tabs.
TEST_F(SplashRoutingTest, PresentedSignInOnlyDismissesItself) {
    auto tabs = std::make_shared<MainTabBarController>();
    window().setRootViewController(tabs);
    auto login = std::make_shared<LoginViewController>();
    tabs->present(std::make_shared<ui::NavigationController>(login), false);
    harness->drain();

    RootRouter::finishSignIn(*login);
    advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(window().rootViewController(), tabs);
    EXPECT_FALSE(tabs->presentedViewController());
}

TEST_F(SplashRoutingTest, SignInAndVerificationCloseWithTheirXmarkItem) {
    struct Case {
        const char* name;
        // A factory rather than a finished screen, so each one is built only when its case runs.
        std::function<std::shared_ptr<ui::ViewController>()> make;
    };
    const Case cases[] = {
        {"sign-in", [] { return std::make_shared<LoginViewController>(); }},
        {"verification", [] { return std::make_shared<VerifyViewController>(); }},
    };
    for (const Case& c : cases) {
        auto tabs = std::make_shared<MainTabBarController>();
        window().setRootViewController(tabs);
        std::shared_ptr<ui::ViewController> screen = c.make();
        tabs->present(std::make_shared<ui::NavigationController>(screen), false);
        harness->drain();

        std::shared_ptr<ui::BarButtonItem> close = screen->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(close) << c.name;
        ASSERT_TRUE(close->image()) << c.name;
        EXPECT_EQ(close->image()->symbolName(), "xmark") << c.name;
        // Fires the item's action directly, without a tap, so the test does not depend on where
        // the bar places it.
        close->sendAction();
        advance(ui::ViewController::transitionDuration);
        EXPECT_FALSE(tabs->presentedViewController()) << c.name;
    }
}

TEST_F(SplashRoutingTest, SignedOutUserNeverLandsOnTheMainTabs) {
    signIn("t0k", true);
    // Starts from a full session, token and flag both set, so that clearing has both to remove.
    CacheService::shared().clearAll();
    EXPECT_FALSE(RootRouter::isSignedIn()) << "sign-out clears the token and the flag";

    showSplash();
    advance(2.0);
    EXPECT_TRUE(rootSignIn(window()));

    // Only the flag is stored this time, which shows that clearUser() removes it even without a
    // token beside it.
    signIn(std::nullopt, true);
    CacheService::shared().clearUser();
    EXPECT_FALSE(core::UserDefaults::standard().boolValue(CacheService::signedInFlagKey));
}
