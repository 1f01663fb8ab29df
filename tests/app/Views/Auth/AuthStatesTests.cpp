/*
 * Plays sign-in and registration as a user would, typing and tapping through the harness, and
 * takes pictures of the states in between. The tests put a screen at the root, fill its fields by
 * position and then check what is on show. The two sign-in tests first wait for a toast, because
 * the answer arrives later than the tap. The pictures come last, once the state they should show
 * has been reached.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AuthFixture.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/RegisterViewController.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "platform/ui/input/Keyboard.h"
#include "support/StateSnapshots.h"

namespace {

using testsupport::MockReply;

// Signing in and registering in the states users meet.
class AuthStatesTest : public authtest::AuthTest {
protected:
    // The index follows the order in which findAll returns the fields; on the sign-in screen 0 is
    // the account and 1 the password. Past the end it gives null instead of reading outside the
    // vector.
    NeonTextField* field(std::size_t index) const {
        auto fields = harness->findAll<NeonTextField>();
        return index < fields.size() ? fields[index] : nullptr;
    }
};

TEST_F(AuthStatesTest, AWrongPasswordWithTheKeyboardUp) {
    backend().on("POST", "/auth/login", MockReply::envelope(nullptr, 1001, "密码错误", 400));
    showAsRoot(std::make_shared<LoginViewController>());
    harness->typeText(field(0), "13800138000");
    harness->typeText(field(1), "wrong-password");
    harness->tap(harness->findByText("登 录"));
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_TRUE(toasts().front().starts_with("用户名或密码错误")) << toasts().front();
    // Back in the password field to try again, the keyboard up.
    harness->tap(field(1));
    harness->advance(0.5);
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(field(0)->text(), "13800138000") << "what was typed stays";
    EXPECT_TRUE(harness->snapshot("auth/state-wrong-password.png"));
    EXPECT_TRUE(harness->drawsToast("用户名或密码错误")) << "the picture says why the sign-in failed";
}

TEST_F(AuthStatesTest, SigningInWithTheNetworkDown) {
    // Port 1 of the local machine normally has no listener, so the connection itself fails and no
    // error envelope comes back. It has to be set before the tap that sends the request.
    NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
    showAsRoot(std::make_shared<LoginViewController>());
    harness->typeText(field(0), "13800138000");
    harness->typeText(field(1), "secret-password");
    harness->tap(harness->findByText("登 录"));
    // A failed connection may be tried again before the screen gives up, so this wait has to
    // outlast the retries. It is an ASSERT because front() on an empty list below would be
    // undefined behaviour.
    ASSERT_TRUE(testsupport::waitThroughRetries(*harness, [&] { return !toasts().empty(); }));
    EXPECT_NE(toasts().front().find("网络"), std::string::npos) << toasts().front();
    EXPECT_EQ(toasts().front().find("用户名或密码错误"), std::string::npos) << "not told the password was wrong";
    EXPECT_EQ(field(0)->text(), "13800138000") << "what was typed stays";
    EXPECT_EQ(field(1)->text(), "secret-password");
    EXPECT_TRUE(harness->findByText("登 录")) << "the button's spinner ends";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "auth/sign-in-offline", true));
    EXPECT_TRUE(harness->drawsToast(toasts().front())) << "the picture says that the network failed";
}

TEST_F(AuthStatesTest, RegistrationWithTheKeyboardUp) {
    showAsRoot(std::make_shared<RegisterViewController>());
    harness->typeText(field(0), "nightwalker2026");
    harness->advance(0.5);
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(harness->snapshot("auth/state-register-keyboard.png"));
}

} // namespace
