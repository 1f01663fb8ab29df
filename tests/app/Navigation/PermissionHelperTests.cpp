/*
 * Checks the gate that lets an action run only at a given permission level: guest, signed in or
 * verified. Each test first puts the session store into a known state, then asks the shared helper
 * to check a level on a plain screen. If the level is met, the completion runs at once; if not, an
 * alert comes up on that screen and the completion stays unrun. The tests then tap the alert's
 * buttons and advance the harness's clock past the transitions before looking at what is
 * presented.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Models/UserModels.h"
#include "Navigation/PermissionHelper.h"
#include "Services/CacheService.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/VerifyViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using Level = PermissionHelper::PermissionLevel;

// Holds a plain screen as the window's root, from which the helper presents its alerts, and small
// queries for what that screen presents at the moment.
class PermissionHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<ui::ViewController>();
        harness.window().setRootViewController(screen);
        harness.drain();
    }

    // Signed in or not; a user record with or without a verification date, or none.
    void session(bool signedIn, std::optional<bool> verifiedUser) {
        CacheService& store = CacheService::shared();
        // Starts each session from nothing. In the level table a row with a stored user but no
        // sign-in follows a signed-in one, and a token left over would make it pass as signed in.
        store.clearUser();
        if (signedIn) store.setToken("t0k");
        // Two questions in one value: whether there is a user record at all, and, if so, whether
        // it has a verification date.
        if (verifiedUser) {
            UserItem user(7, std::string("玩家"), std::nullopt);
            if (*verifiedUser) user.verifiedAt = core::Date{1'700'000'000};
            store.setCurrentUser(user);
        }
    }

    // Null when nothing is presented, and also when something other than an alert is.
    ui::AlertController* alert() const { return dynamic_cast<ui::AlertController*>(screen->presentedViewController()); }

    // Looks inside a presented navigation stack for a screen of the given class on top; null if
    // there is no stack or the top is another screen.
    template <class Screen>
    Screen* presentedRoot() const {
        auto* navigation = dynamic_cast<ui::NavigationController*>(screen->presentedViewController());
        return navigation ? dynamic_cast<Screen*>(navigation->topViewController()) : nullptr;
    }

    // Declared before the harness, so it is in place when the harness is built and goes away only
    // after it.
    testsupport::TempHome home;
    testsupport::ScreenHarness harness;
    std::shared_ptr<ui::ViewController> screen;
};

} // namespace

// Runs one helper through all levels and sessions. A user who is not signed in gets the sign-in
// alert even when verification was asked for, so the sign-in question comes before the other.
TEST_F(PermissionHelperTest, LevelsByTheSessionStore) {
    struct Case {
        Level level;
        bool signedIn;
        std::optional<bool> verifiedUser;
        const char* expectedAlert; // null: the completion runs
    };
    const Case cases[] = {
        {Level::guest, false, std::nullopt, nullptr},
        {Level::loggedIn, false, std::nullopt, "请先登录"},
        {Level::loggedIn, true, std::nullopt, nullptr},
        {Level::verified, false, true, "请先登录"}, // a stored verified user does not sign anyone in
        {Level::verified, true, std::nullopt, "需要实名认证"},
        {Level::verified, true, false, "需要实名认证"},
        {Level::verified, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level) << ", signed in " << c.signedIn);
        session(c.signedIn, c.verifiedUser);
        int runs = 0;
        PermissionHelper::shared().checkPermission(c.level, *screen, [&runs] { ++runs; });
        // The silent question must agree with the gate: it says yes exactly where no alert is
        // expected.
        EXPECT_EQ(PermissionHelper::shared().hasPermission(c.level), c.expectedAlert == nullptr);
        if (!c.expectedAlert) {
            EXPECT_EQ(runs, 1) << "runs at once";
            EXPECT_FALSE(screen->presentedViewController());
            continue;
        }
        EXPECT_EQ(runs, 0);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), c.expectedAlert);
        // Lets the alert finish coming up before its button is tapped; the second advance lets it
        // finish closing, so the next row finds the screen free.
        harness.advance(ui::ViewController::transitionDuration);
        ASSERT_TRUE(harness.tap("取消"));
        harness.advance(ui::ViewController::transitionDuration);
        EXPECT_FALSE(screen->presentedViewController()) << "cancel only closes";
        EXPECT_EQ(runs, 0) << "the gated action is dropped";
    }
}

TEST_F(PermissionHelperTest, AcceptingOffersSignInOrVerification) {
    session(false, std::nullopt);
    // A null completion is allowed for an unmet level too: the offer to sign in still comes up.
    PermissionHelper::shared().checkPermission(Level::loggedIn, *screen, nullptr);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), std::optional<std::string>("该功能需要登录后使用"));
    harness.advance(ui::ViewController::transitionDuration);
    ASSERT_TRUE(harness.tap("去登录"));
    // Time for two transitions: the alert has to go and the sign-in stack has to come up.
    harness.advance(2 * ui::ViewController::transitionDuration);
    EXPECT_TRUE(presentedRoot<LoginViewController>());

    // The sign-in stack is still presented. It must go first, or alert() would find it in the
    // place of the next alert.
    screen->dismiss(false);
    harness.drain();
    // Signed in with a user record that has no verification date, so the gate passes the first
    // question and stops at the second.
    session(true, false);
    PermissionHelper::shared().checkPermission(Level::verified, *screen, nullptr);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), std::optional<std::string>("该功能需要实名认证后使用"));
    harness.advance(ui::ViewController::transitionDuration);
    ASSERT_TRUE(harness.tap("去认证"));
    harness.advance(2 * ui::ViewController::transitionDuration);
    EXPECT_TRUE(presentedRoot<VerifyViewController>());
}

// With the level met and no completion, the gate has nothing to call and shows nothing.
TEST_F(PermissionHelperTest, MetLevelWithoutCompletionDoesNothing) {
    session(true, true);
    PermissionHelper::shared().checkPermission(Level::verified, *screen, nullptr);
    EXPECT_FALSE(screen->presentedViewController());
    session(false, std::nullopt);
    // Without a session the same level is refused, but hasPermission only answers; the alert
    // belongs to checkPermission.
    EXPECT_FALSE(PermissionHelper::shared().hasPermission(Level::verified));
    EXPECT_FALSE(screen->presentedViewController()) << "asking shows nothing";
}
