/*
 * Checks how the session decides which root the window shows, at start-up and when the session
 * ends. The first test compares the store, the router and the permission gate over the same stored
 * tokens and flags. The others run the tabs against a mock back end that answers 401, so that a
 * request leads to a renewal, and the reply to that renewal settles whether the window stays on
 * the tabs or returns to sign-in. The observer that moves the window is registered in the set-up
 * and removed in the tear-down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Navigation/MainTabBarController.h"
#include "Navigation/PermissionHelper.h"
#include "Navigation/RootRouter.h"
#include "Models/UserModels.h"
#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "Services/Network/TokenRenewal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controllers/NavigationController.h"
#include "support/AppScreenTest.h"
#include "support/TempHome.h"

namespace {

// "Signed in" has one answer, the session store's: start-up routing and the permission gate ask
// the same question and never disagree.
TEST(SignedIn, StartUpAndThePermissionGateAgree) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::optional<bool> flag;
        bool signOutFirst;
        bool signedIn;
    };
    // The token alone decides. A cleared flag does not sign out a user with a token, and a set
    // flag does not sign in one without. An empty token counts as none, and so does one with a
    // line break, which cannot go into a request header.
    const Case cases[] = {
        {"no token", std::nullopt, std::nullopt, false, false},
        {"an empty token", std::string(), std::nullopt, false, false},
        {"a token", std::string("t0k"), std::nullopt, false, true},
        {"the flag and a token", std::string("t0k"), true, false, true},
        {"the flag cleared and a token", std::string("t0k"), false, false, true},
        {"the flag alone", std::nullopt, true, false, false},
        {"the flag and an empty token", std::string(), true, false, false},
        {"a token that cannot be sent", std::string("t0k\r\nX: 1"), true, false, false},
        {"the flag and a token, then sign-out", std::string("t0k"), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, inside the loop, so that it lasts exactly as long as the row.
        testsupport::TempHome home;
        CacheService& session = CacheService::shared();
        session.setToken(c.token);
        // Written after the token, so the row's flag stands whatever storing the token does; rows
        // without a flag leave it alone.
        if (c.flag) core::UserDefaults::standard().setBool(CacheService::signedInFlagKey, *c.flag);
        if (c.signOutFirst) session.clearAll();

        EXPECT_EQ(session.isLoggedIn(), c.signedIn);
        EXPECT_EQ(RootRouter::isSignedIn(), c.signedIn);
        // The cast below is null for the sign-in root, so one comparison covers both outcomes.
        const std::shared_ptr<ui::ViewController> root = RootRouter::makeRootForSession();
        EXPECT_EQ(dynamic_cast<MainTabBarController*>(root.get()) != nullptr, c.signedIn);
        EXPECT_EQ(PermissionHelper::shared().hasPermission(PermissionHelper::PermissionLevel::loggedIn), c.signedIn);
    }
}

// A session the back end refuses to renew ends on the tabs: the window goes back to sign-in,
// once, with the renewal's message.
class SessionEndTest : public testsupport::AppScreenTest {
protected:
    void SetUp() override {
        // The base set-up goes first, since the harness is needed further down for the window to
        // follow.
        AppScreenTest::SetUp();
        // A refresh token is stored along with the access token, giving the renewal something to
        // send.
        CacheService::shared().setSession("old-token", std::string("old-refresh"));
        CacheService::shared().setCurrentUser(UserItem(7, std::string("玩家"), std::nullopt));
        core::UserDefaults::standard().setBool(CacheService::signedInFlagKey, true);
        observation = RootRouter::followSessionEnd(harness->windowPtr());
    }
    void TearDown() override {
        // Removed before the base tear-down, so that a later notice cannot reach this test's
        // window.
        core::NotificationCenter::defaultCenter().removeObserver(observation);
        AppScreenTest::TearDown();
    }
    // Asks for the statistics and waits for the answer.
    void askForStats() {
        // Any result sets this, a refusal included: the tests care about what follows the answer,
        // not about the statistics.
        bool answered = false;
        NetworkService::getUserStats([&](Result<UserStatsItem>) { answered = true; });
        ASSERT_TRUE(harness->waitUntil([&] { return answered; }));
        // The refusal's notice and the tabs' own loads come back through the queues after the
        // answer: the root changes once all of them have been handled, however slow the machine.
        ASSERT_TRUE(harness->waitUntilQuiet());
        // Goes a little past the root's transition, so the new root is settled when the test
        // looks.
        advance(RootRouter::rootTransitionDuration + 0.1);
    }

    // Kept only so that the tear-down can remove the same observer.
    std::uint64_t observation = 0;
};

TEST_F(SessionEndTest, ARefusedRenewalTakesTheTabsBackToSignInOnce) {
    testsupport::MockBackend& backend = harness->backend();
    // The mock keeps answering 401, so the second request further down is refused just like the
    // first.
    backend.on("GET", "/user/stats", testsupport::MockReply::empty(401));
    backend.on("POST", "/auth/refresh", testsupport::MockReply::jsonText(R"({"code":10002,"msg":"会话已失效"})"));
    harness->setRoot(std::make_shared<MainTabBarController>());
    advance(0.5);

    askForStats();
    EXPECT_FALSE(RootRouter::isSignedIn());
    auto* signIn = dynamic_cast<ui::NavigationController*>(window().rootViewController().get());
    ASSERT_TRUE(signIn) << "the window left the tabs for the sign-in stack";
    // The sign-in screen is alone on its stack, with nothing to go back to.
    ASSERT_EQ(signIn->viewControllers().size(), 1u);
    EXPECT_TRUE(harness->findByText("登 录"));
    // The whole list is compared: one notice, with the msg text of the refusal and not a general
    // wording.
    EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"会话已失效"});

    // Later refusals (and a second notice) leave the sign-in stack where it is.
    const ui::ViewController* first = window().rootViewController().get();
    // The session is already gone, so this refusal must not start another renewal; the request
    // count at the end shows that.
    askForStats();
    // Posts the notice by hand, with another message, to show that the observer itself leaves a
    // sign-in root alone.
    core::NotificationCenter::defaultCenter().post(
        TokenRenewal::sessionEndedNotification, nullptr,
        {{std::string(TokenRenewal::sessionEndedMessageKey), std::string("x")}});
    advance(RootRouter::rootTransitionDuration + 0.1);
    // Compares the controller's address: an equal-looking but new sign-in stack would fail here.
    EXPECT_EQ(window().rootViewController().get(), first);
    // One renewal over both requests for the statistics.
    EXPECT_EQ(backend.requests("POST", "/auth/refresh").size(), 1u);
}

// The counterpart of the refused renewal: 503 says the back end could not answer, not that the
// session is over. The user stays signed in and the tabs stay up, although the request itself got
// its 401.
TEST_F(SessionEndTest, AFailedRenewalThatKeepsTheSessionStaysOnTheTabs) {
    harness->backend().on("GET", "/user/stats", testsupport::MockReply::empty(401));
    harness->backend().on("POST", "/auth/refresh", testsupport::MockReply::empty(503));
    harness->setRoot(std::make_shared<MainTabBarController>());
    advance(0.5);
    askForStats();
    EXPECT_TRUE(RootRouter::isSignedIn());
    EXPECT_TRUE(dynamic_cast<MainTabBarController*>(window().rootViewController().get()));
}

} // namespace
