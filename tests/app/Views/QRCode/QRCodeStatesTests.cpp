/*
 * Follows a scanned code through its confirmation: the mock back end is given its reply, a code is
 * fed to the scanner, the card's button is tapped, and the resulting state, text and snapshot are
 * compared. A code that is refused moves the scanner to another state, whereas a lost connection
 * or an ended session leaves it confirming with an error line, from where the user can go on.
 * Tokens and the server address are set on process-wide services, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "QRCodeScannerTestSupport.h"
#include "Navigation/RootRouter.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using QRCodeScanner::QRScanState;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

constexpr const char* stateConfirmPath = "/cs/qrcode/confirm";

// The sign-in scanner in the states users meet: a code the server no longer takes, one it does not
// know, one of no sign-in form, and a confirmation that cannot reach the server or whose session
// has expired.
class QRCodeStatesTest : public qrtest::ScannerTest {
protected:
    // Tests here store tokens in the shared cache, which would otherwise stay signed in for the
    // next test.
    void TearDown() override {
        CacheService::shared().clearUser();
        ScannerTest::TearDown();
    }
    ui::Label* errorLine() {
        // Null when no view carries the tag or the view is no label, so callers check before using
        // it.
        return dynamic_cast<ui::Label*>(harness->findByTag(QRCodeScannerViewController::errorLabelTag));
    }
    bool errorLineShows() { return errorLine() && !ScreenHarness::isHidden(*errorLine()); }
    // A detected code, confirmed, the reply (or the failure, after the road's repeats of a
    // connection that could not be made) handled.
    void confirm(const std::string& code) {
        detect(code);
        ASSERT_TRUE(harness->tap("确认登录"));
        // Two endings count, because a failed confirmation stays in the confirming state and shows
        // the error line instead. Waiting for the state alone would time out there. The scanner
        // must already be confirming at this point, or the wait would end at once.
        ASSERT_TRUE(testsupport::waitThroughRetries(
            *harness, [&] { return scanner->state() != QRScanState::confirming || errorLineShows(); }));
    }
};

TEST_F(QRCodeStatesTest, ACodeThatDoesNotResolveEndsOnACardThatSaysWhy) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* code;
        QRScanState state;
        const char* message;
    };
    // The expired and used replies carry just a status, so their texts come from the app, while
    // the unknown code shows the server's own message. A used code ends as invalid, not as
    // expired.
    const Case cases[] = {
        {"qrcode/code-expired", MockReply::envelope({{"status", "expired"}}), "cs_qr_state001", QRScanState::expired,
         "二维码已过期，请刷新PC端二维码后重新扫描"},
        {"qrcode/code-unknown", MockReply::envelope(nullptr, 4004, "登录请求不存在"), "cs_qr_state002",
         QRScanState::invalid, "登录请求不存在"},
        {"qrcode/code-used", MockReply::envelope({{"status", "used"}}), "cs_qr_state003", QRScanState::invalid,
         "二维码已被使用，请刷新PC端二维码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("POST", stateConfirmPath, c.reply);
        openScanner();
        confirm(c.code);
        EXPECT_EQ(scanner->state(), c.state);
        EXPECT_TRUE(showsContaining(c.message));
        EXPECT_TRUE(harness->findByText("重新扫描")) << "the way back to the camera";
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        // Leaving the screen lets the next row begin with a newly opened scanner.
        navigation->popViewController(false);
        harness->advance(0.6);
    }

    // A code of no sign-in form is turned away on the device, without asking the server.
    const std::size_t sent = backend().requests("POST", stateConfirmPath).size();
    openScanner();
    detect("https://example.invalid/not-a-sign-in");
    EXPECT_EQ(scanner->state(), QRScanState::invalid);
    EXPECT_EQ(backend().requests("POST", stateConfirmPath).size(), sent);
    EXPECT_TRUE(snapshotState(*harness, "qrcode/code-not-sign-in", true));
}

TEST_F(QRCodeStatesTest, AConfirmationOnItsWayReadsPlainly) {
    // The gate holds the reply back, which keeps the request under way for as long as the test
    // needs to look at the busy card.
    auto answered = std::make_shared<testsupport::MockGate>();
    backend().on("POST", stateConfirmPath, MockReply::envelope({{"status", "confirmed"}}).heldUntil(answered));
    openScanner();
    detect("cs_qr_state020");
    ASSERT_TRUE(harness->tap("确认登录"));
    // The request has to have reached the back end before the picture is taken; the tap alone does
    // not show that.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->layout();
    EXPECT_TRUE(harness->findByText("确认中..."));
    EXPECT_TRUE(snapshotState(*harness, "qrcode/confirm-busy", true));
    answered->open();
    EXPECT_TRUE(harness->waitUntil([&] { return scanner->state() == QRScanState::success; }));
}

TEST_F(QRCodeStatesTest, AConfirmationThatCannotBeHadSaysWhy) {
    struct Case {
        const char* name;
        bool offline;
        QRScanState state;
        const char* message;
        const char* button; // what the card's button offers then
    };
    const Case cases[] = {
        {"qrcode/confirm-offline", true, QRScanState::confirming, "网络错误", "确认登录"},
        // An ended session is no expired code: the card says the sign-in ended, and confirming
        // again cannot help before signing in.
        {"qrcode/confirm-session-expired", false, QRScanState::confirming, "登录已过期，请重新登录", "重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.offline) {
            // Normally nothing listens on this port, so the connection cannot be made and the
            // repeats run out, which confirm() waits through.
            NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1");
        } else {
            // Both ways on are closed: the confirmation is answered 401, and so is the refresh
            // that could have renewed the session.
            CacheService::shared().setToken("expired-token");
            CacheService::shared().setRefreshToken("expired-refresh");
            backend().on("POST", "/auth/refresh", MockReply::envelope(nullptr, 401, "登录已过期", 401));
            backend().on("POST", stateConfirmPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
        }
        openScanner();
        confirm("cs_qr_state010");
        EXPECT_EQ(scanner->state(), c.state);
        EXPECT_TRUE(showsContaining(c.message));
        // The button stays enabled in both rows, but its title differs: trying again makes sense
        // after a network error, while an ended session needs a sign-in first.
        if (c.state == QRScanState::confirming) {
            auto* button = dynamic_cast<ui::Button*>(harness->findByTag(QRCodeScannerViewController::confirmButtonTag));
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(button->currentTitle(), c.button);
        }
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        navigation->popViewController(false);
        harness->advance(0.6);
        // The next row needs the mock back end again and must not inherit the tokens of this one.
        NetworkService::setBaseURLOverride(backend().baseURL());
        CacheService::shared().clearUser();
    }
}

TEST_F(QRCodeStatesTest, AnEndedSessionSignsInAgainAndThenConfirmsTheSameCode) {
    CacheService::shared().setToken("expired-token");
    CacheService::shared().setRefreshToken("expired-refresh");
    backend().on("POST", "/auth/refresh", MockReply::envelope(nullptr, 401, "登录已过期", 401));
    // The replies are used in order: the first confirmation is refused with 401, the second is
    // accepted.
    backend().on("POST", stateConfirmPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 401, "unauthorized", 401),
                                        MockReply::envelope({{"status", "confirmed"}})});
    openScanner();
    confirm("cs_qr_state030");
    ASSERT_TRUE(harness->tap("重新登录"));
    harness->advance(1);
    ASSERT_EQ(harness->presentedControllers().size(), 1u) << "the sign-in over the scanner";
    EXPECT_EQ(backend().requests("POST", stateConfirmPath).size(), 1u) << "nothing is sent before signing in";
    // Ends the sign-in directly, without filling in its screen.
    RootRouter::finishSignIn(*harness->topViewController());
    harness->advance(1);
    EXPECT_FALSE(harness->shows("登录已过期，请重新登录")) << "signed in, the card no longer says so";
    // Signing in does not send the confirmation by itself; the second request follows this tap.
    ASSERT_TRUE(harness->tap("确认登录"));
    EXPECT_TRUE(harness->waitUntil([&] { return scanner->state() == QRScanState::success; }));
    EXPECT_EQ(backend().requests("POST", stateConfirmPath).size(), 2u);
    // The body is searched as plain text, so the check holds whatever key carries the code.
    const std::string body = backend().requests("POST", stateConfirmPath).back().body;
    EXPECT_NE(body.find("cs_qr_state030"), std::string::npos) << "the same code";
}

} // namespace
