/*
 * Tests the sign-in screen from the typed credentials to the stored session and the screen that
 * follows. The fixture's signIn helper types and taps, a scripted reply answers, and the tests
 * read the outcome from toasts, from the shared CacheService and from the navigation state. That
 * cache outlives a single sign-in, so the loops that care about it clear it and plant an earlier
 * user's tokens before each case. Other tests cover the return key, the navigation bar, the
 * background grid, the keyboard inset and the choice to stay signed in.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "Models/UserModels.h"
#include "Navigation/MainTabBarController.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Views/Auth/AuthForm.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/RegisterViewController.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using testsupport::MockReply;

// A missing token leaves its key out of the JSON, while an empty string writes the key with an
// empty value. The failure cases below need both forms.
nlohmann::json signedInUser(std::optional<std::string> token, std::optional<std::string> refreshToken) {
    nlohmann::json user = {{"id", 7}, {"nickname", "Kai"}, {"verified_at", "2024-03-01 10:00:00"}};
    if (token) user["token"] = *token;
    if (refreshToken) user["refresh_token"] = *refreshToken;
    return user;
}

class LoginTest : public authtest::AuthTest {
protected:
    // Position 0 is the account field and 1 the password field. An index past the end gives null.
    NeonTextField* field(std::size_t index) const {
        auto fields = harness->findAll<NeonTextField>();
        return index < fields.size() ? fields[index] : nullptr;
    }
    // Found through its title and then cast; the result is null when no view shows the title or
    // when the view found is of another type.
    NeonButton* loginButton() const { return dynamic_cast<NeonButton*>(harness->findByText("登 录")); }

    // Types both credentials and taps the button.
    void signIn(const std::string& username, const std::string& password) {
        // An empty string means the field is not touched at all, which is how the tests produce an
        // empty field.
        if (!username.empty()) harness->typeText(field(0), username);
        if (!password.empty()) harness->typeText(field(1), password);
        harness->tap(loginButton());
    }
    bool waitForToast() {
        return waitFor([&] { return !toasts().empty(); });
    }

    // A session of an earlier user, which a new sign-in must not leave behind.
    void storeEarlierSession() {
        // Stores the two tokens and no user, so a current user found afterwards must come from the
        // sign-in under test.
        CacheService::shared().setToken("old-token");
        CacheService::shared().setRefreshToken("old-refresh");
    }
};

} // namespace

TEST_F(LoginTest, SignInStoresTheSessionAndBringsTheUserOn) {
    struct Case {
        const char* name;
        bool presented;
    };
    for (const Case c : {Case{"root of the window", false}, Case{"presented", true}}) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        advance(1);
        // Order matters: the session of the case before goes first, then the old tokens go in. The
        // request list is emptied too, because each case expects exactly one request.
        CacheService::shared().clearUser();
        storeEarlierSession();
        backend().clearRequests();
        // The reply has a token but no refresh token. A sign-in that stored just what it received
        // would leave "old-refresh" beside the new token, and the check below would catch it.
        backend().on("POST", "/auth/login", MockReply::envelope(signedInUser("fresh-token", std::nullopt)));
        auto screen = std::make_shared<LoginViewController>();
        if (c.presented) showPresented(screen);
        else showAsRoot(screen);

        signIn("kai", "secret 1");
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(toasts(), std::vector<std::string>{"登录成功"});

        const auto sent = backend().requests("POST", "/auth/login");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].json(), (nlohmann::json{{"phone", "kai"}, {"password", "secret 1"}}));

        CacheService& session = CacheService::shared();
        EXPECT_EQ(session.token(), "fresh-token");
        EXPECT_EQ(session.refreshToken(), std::nullopt) << "the earlier user's refresh token does not stay";
        ASSERT_TRUE(session.currentUser());
        EXPECT_EQ(session.currentUser()->id, 7);
        // The reply's user object did contain the token, so it has to be removed from the user
        // before that is stored.
        EXPECT_EQ(session.currentUser()->token, std::nullopt) << "the tokens are not kept twice";
        EXPECT_TRUE(session.isVerified()) << "gates read the stored user";

        // The two durations together are long enough for either ending, the change of root or the
        // closing of the presented screen.
        advance(RootRouter::rootTransitionDuration + ui::ViewController::transitionDuration);
        if (c.presented) {
            EXPECT_EQ(window().rootViewController(), presenter);
            EXPECT_FALSE(presenter->presentedViewController()) << "a presented sign-in closes";
        } else {
            EXPECT_TRUE(dynamic_cast<MainTabBarController*>(window().rootViewController().get()))
                << "the start-up sign-in gives way to the main tabs";
        }
    }
}

TEST_F(LoginTest, FailedSignInsSayWhyAndStoreNothing) {
    struct Case {
        const char* name;
        MockReply reply;
        std::string toast;
        std::optional<std::string> tokenAfter;
    };
    // The last column tells how far a sign-in got. A refused or lost request leaves the earlier
    // "old-token" alone. A reply that succeeds but has a missing or empty token counts as failed,
    // and then no token is left, neither the old one nor the "r" that came as refresh token.
    const Case cases[] = {
        {"rejected credentials", MockReply::envelope(nullptr, 1001, "密码错误", 400), "用户名或密码错误", "old-token"},
        {"connection lost", MockReply::drop(), "网络错误", "old-token"},
        {"no token", MockReply::envelope(signedInUser(std::nullopt, "r")), "用户名或密码错误", std::nullopt},
        {"empty token", MockReply::envelope(signedInUser("", "r")), "用户名或密码错误", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        advance(1);
        CacheService::shared().clearUser();
        storeEarlierSession();
        backend().on("POST", "/auth/login", c.reply);
        auto screen = showAsRoot(std::make_shared<LoginViewController>());

        signIn("kai", "secret");
        ASSERT_TRUE(waitForToast());
        ASSERT_EQ(toasts().size(), 1u);
        EXPECT_TRUE(toasts()[0].starts_with(c.toast)) << toasts()[0];
        EXPECT_EQ(toastKind(), "toast.error");
        EXPECT_EQ(CacheService::shared().token(), c.tokenAfter);
        EXPECT_FALSE(CacheService::shared().currentUser());
        EXPECT_TRUE(harness->isEnabled(*loginButton())) << "the button is ready for another try";
        EXPECT_EQ(field(0)->text(), "kai") << "what was typed stays";
        // Compares the object itself and not its type, so a new sign-in screen in place of the old
        // one would fail here.
        EXPECT_EQ(harness->navigationStack().back(), screen.get()) << "the screen stays";
    }
}

TEST_F(LoginTest, OneSignInAtATime) {
    auto signedIn = std::make_shared<testsupport::MockGate>();
    // Held until the gate opens, which keeps the first sign-in under way during the attempts
    // below.
    backend().on("POST", "/auth/login", MockReply::envelope(signedInUser("t", "r")).heldUntil(signedIn));
    showAsRoot(std::make_shared<LoginViewController>());
    // Fetched before the tap, since the lookup goes by title and a button showing its spinner may
    // not be found that way.
    NeonButton* button = loginButton();
    signIn("kai", "secret");
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    EXPECT_TRUE(button->isLoading());

    harness->tap(button);
    // The return key in the password field is the second way to sign in, so it is tried as well as
    // the button. The typed "x" puts the focus there first.
    harness->typeText(field(1), "x");
    harness->pressReturn();
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/auth/login").size(), 1u);
    signedIn->open();
    ASSERT_TRUE(waitForToast());
    // After the first answer, waits once more for quiet, so an attempt that was merely put off
    // would still be counted.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/auth/login").size(), 1u) << "the button and the return key wait";
}

TEST_F(LoginTest, EmptyFieldsAreRefusedAndNothingIsTrimmed) {
    struct Case {
        const char* username;
        const char* password;
        bool sent;
    };
    // The last case marks the border: a single space counts as filled in and goes to the server as
    // it is, while an empty account or password stops the sign-in with a warning.
    const Case cases[] = {{"", "secret", false}, {"kai", "", false}, {"", "", false}, {" ", "secret", true}};
    backend().on("POST", "/auth/login", MockReply::envelope(nullptr, 1001, "bad", 400));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.username + "\" / \"" + c.password + "\"");
        Toast::hide();
        advance(1);
        backend().clearRequests();
        showAsRoot(std::make_shared<LoginViewController>());
        signIn(c.username, c.password);
        if (!c.sent) {
            EXPECT_EQ(toasts(), std::vector<std::string>{"请输入用户名和密码"});
            EXPECT_EQ(toastKind(), "toast.warning");
            EXPECT_FALSE(loginButton()->isLoading());
        } else {
            ASSERT_TRUE(backend().waitForRequests(1));
            EXPECT_EQ(backend().requests()[0].json()["phone"], " ");
        }
        // For the case that was sent, this lets the rejection arrive now, so that its toast does
        // not turn up in a later case. In the refused cases the toast is already there.
        waitForToast();
    }
}

TEST_F(LoginTest, ReturnKeyMovesOnThenSignsIn) {
    backend().on("POST", "/auth/login", MockReply::envelope(nullptr, 1001, "bad", 400));
    showAsRoot(std::make_shared<LoginViewController>());
    harness->typeText(field(0), "kai");
    harness->pressReturn();
    EXPECT_TRUE(field(1)->isFirstResponder());
    // Names no field, so the text goes to whichever has the focus; this works because the return
    // key has just moved it to the password.
    harness->typeText("secret");
    harness->pressReturn();
    EXPECT_FALSE(field(1)->isFirstResponder()) << "the keyboard goes";
    ASSERT_TRUE(backend().waitForRequests(1));
    EXPECT_EQ(backend().requests()[0].json()["password"], "secret");
    // Waits for the rejection so that no answer is outstanding when the test ends.
    waitForToast();
}

TEST_F(LoginTest, CloseButtonOnlyWhenThereIsSomethingToGoBackTo) {
    auto root = showAsRoot(std::make_shared<LoginViewController>());
    EXPECT_FALSE(harness->findById("login.close")) << "the start-up sign-in has nothing to close to";
    EXPECT_TRUE(harness->navigationController()->isNavigationBarHidden());

    // Here the same screen lies over a presenter, which gives the close button something to return
    // to.
    showPresented(std::make_shared<LoginViewController>());
    ui::View* close = harness->findById("login.close");
    ASSERT_TRUE(close);
    EXPECT_EQ(harness->symbolName(*close), "xmark");
    harness->tap(close);
    advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(LoginTest, ForgottenPasswordOnlyGivesANotice) {
    showAsRoot(std::make_shared<LoginViewController>());
    harness->tap("忘记密码？");
    EXPECT_EQ(toasts(), std::vector<std::string>{"请联系客服找回密码"});
    EXPECT_EQ(toastKind(), "toast.info");
    EXPECT_EQ(harness->navigationStack().size(), 1u);
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(LoginTest, RegistrationShowsTheBarAndComingBackHidesIt) {
    showAsRoot(std::make_shared<LoginViewController>());
    ui::NavigationController* navigation = harness->navigationController();
    harness->tap("立即注册");
    // Waits out the push animation, so the stack and the bar are checked in their final state.
    advance(ui::NavigationController::pushDuration);
    ASSERT_EQ(harness->navigationStack().size(), 2u);
    EXPECT_TRUE(dynamic_cast<RegisterViewController*>(harness->navigationStack()[1]));
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    navigation->popViewController(true);
    advance(ui::NavigationController::pushDuration);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST_F(LoginTest, GridLinesEvery40PointsAndOnePulse) {
    struct Case {
        core::Size size;
        std::size_t vertical, horizontal;
    };
    // Lines start at 0 and stop before the far edge. A width of 375 gives 0, 40 ... 360, which is
    // 10 lines, and a height of 812 gives 0 ... 800, which is 21. With 400 by 40 the lines at 400
    // and at 40 are left out, so 10 and 1 remain. An empty size gives none.
    for (const Case c : {Case{{375, 812}, 10, 21}, Case{{400, 40}, 10, 1}, Case{{0, 0}, 0, 0}}) {
        const ui::BezierPath path = AuthForm::gridPath(c.size);
        std::size_t vertical = 0, horizontal = 0;
        // The path is read in pairs, the start and the end of one line. Writing the bound as i + 1
        // < size keeps an empty path out of the loop without an unsigned underflow. Equal x values
        // at both ends mean a vertical line.
        for (std::size_t i = 0; i + 1 < path.elements().size(); i += 2) {
            const auto& from = path.elements()[i].points[0];
            const auto& to = path.elements()[i + 1].points[0];
            (from.x == to.x ? vertical : horizontal)++;
            EXPECT_LT(std::max(from.x, from.y), std::max(c.size.width, c.size.height) + 1);
        }
        EXPECT_EQ(vertical, c.vertical) << c.size.width;
        EXPECT_EQ(horizontal, c.horizontal) << c.size.height;
    }

    // Pushing another screen and coming back makes the sign-in screen appear a second time. An
    // animation added under a new key each time would show up as a second entry in the list of
    // keys.
    auto screen = showAsRoot(std::make_shared<LoginViewController>());
    harness->tap("立即注册");
    advance(1);
    harness->navigationController()->popViewController(false);
    advance(1);
    // There is no break in the loop, so the last shape layer among the direct sublayers is the one
    // examined. The pointer is borrowed from the view, which screen keeps alive.
    const ui::Layer* grid = nullptr;
    for (const auto& layer : screen->view()->layer().sublayers())
        if (dynamic_cast<const ui::ShapeLayer*>(layer.get())) grid = layer.get();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->animationKeys(), std::vector<std::string>{"gridAnimation"}) << "appearing again replaces the pulse";
}

TEST_F(LoginTest, KeyboardMakesRoomBelowTheForm) {
    auto screen = showAsRoot(std::make_shared<LoginViewController>());
    auto* scroll = harness->find<ui::ScrollView>();
    ASSERT_TRUE(scroll);
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // The frame starts at 500 and is 344 high, and the form gets a bottom inset of 344. The inset
    // is read straight after the post, so it has to be set while the notification is delivered.
    center.post(core::keyboardWillShowNotification, nullptr,
                {{std::string(core::keyboardFrameEndUserInfoKey), core::Rect{0, 500, 390, 344}}});
    EXPECT_EQ(scroll->contentInset(), (ui::EdgeInsets{0, 0, 344, 0}));
    center.post(core::keyboardWillShowNotification, nullptr, {});
    EXPECT_EQ(scroll->contentInset(), (ui::EdgeInsets{0, 0, 344, 0})) << "no end frame: nothing changes";
    center.post(core::keyboardWillHideNotification);
    EXPECT_EQ(scroll->contentInset(), ui::EdgeInsets{});
}

TEST_F(LoginTest, SessionNotRememberedEndsAtTheNextLaunch) {
    struct Case {
        bool remember;
        bool signedInAfterRestart;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.remember ? "remembered" : "not remembered");
        backend().on("POST", "/auth/login", MockReply::envelope(signedInUser("t", "r")));
        showAsRoot(std::make_shared<LoginViewController>());
        auto* remember = harness->find<ui::Switch>();
        ASSERT_TRUE(remember);
        // The switch starts on, in the second round as well, so a tap is needed just for the case
        // that should not be remembered.
        EXPECT_TRUE(remember->isOn());
        if (!c.remember) harness->tap(remember);
        signIn("kai", "secret");
        ASSERT_TRUE(waitForToast());
        EXPECT_TRUE(RootRouter::isSignedIn()) << "signed in for this run either way";

        // Plays the part of the next launch: the clean-up is called directly, within the same run.
        // It keeps the session of the first case and removes that of the second.
        CacheService::shared().clearSessionIfNotRemembered();
        EXPECT_EQ(RootRouter::isSignedIn(), c.signedInAfterRestart);
        EXPECT_EQ(CacheService::shared().token().has_value(), c.signedInAfterRestart);
        Toast::hide();
        advance(1);
    }
    // Clears the user as signing out does; afterwards the stored choice has to read as false.
    CacheService::shared().clearUser();
    EXPECT_FALSE(core::UserDefaults::standard().boolValue(CacheService::remembersSessionKey))
        << "signing out forgets the choice";
}

TEST_F(LoginTest, Snapshot) {
    showAsRoot(std::make_shared<LoginViewController>());
    // Half a second for the screen to settle before its texts and its picture are checked.
    advance(0.5);
    // What the picture must show, each where a user sees it.
    for (const char* text : {"ORVELANTHRIUM", "电竞 · 科技 · 未来", "用户名 / 手机号", "密码", "记住登录状态", "登 录",
                             "忘记密码？", "还没有账号？", "立即注册"})
        EXPECT_TRUE(harness->shows(text)) << text;
    EXPECT_TRUE(harness->snapshot("auth/login.png"));
}
