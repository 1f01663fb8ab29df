/*
 * Drives the scanner screen from a detected code to the end of a sign-in confirmation and checks
 * its state, its card, the camera and the requests sent. A test scripts the mock back end's reply
 * for one POST path, opens the scanner, hands it code texts and taps the card's buttons. Replies
 * can be held behind a gate, which lets a test act while a request is still running. The table
 * tests reuse one navigation stack, so each case pops its scanner before the next one is pushed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QRCodeScannerTestSupport.h"
#include "platform/media/capture/CaptureSession.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using QRCodeScanner::QRScanState;
using testsupport::ScreenHarness;

constexpr const char* confirmPath = "/cs/qrcode/confirm";
// Ten digits, six lower-case and six upper-case letters, then ten digits: 32 in all, so both
// letter cases are covered and substr(1) leaves exactly 31.
const std::string hex32 = "0123456789abcdefABCDEF0123456789";

// Codes reach the scanner through detect(), which calls its metadata callback directly. No picture
// has to be decoded, and a code can be delivered even while the camera is stopped.
class QRCodeConfirmationTest : public qrtest::ScannerTest {
protected:
    // Looked up by tag at each call, so the result follows the card now on screen; null when no
    // view has the tag or it is not a button.
    ui::Button* confirmButton() {
        return dynamic_cast<ui::Button*>(harness->findByTag(QRCodeScannerViewController::confirmButtonTag));
    }
    ui::Label* errorLine() {
        return dynamic_cast<ui::Label*>(harness->findByTag(QRCodeScannerViewController::errorLabelTag));
    }
    // Reads the token of each recorded confirmation, in the back end's order. A body without
    // qr_token gives "?", so a missing field shows up as a mismatch in the comparison.
    std::vector<std::string> sentTokens() {
        std::vector<std::string> tokens;
        for (const auto& request : backend().requests("POST", confirmPath))
            tokens.push_back(request.json().value("qr_token", "?"));
        return tokens;
    }
    // A detected code, confirmed, and the reply handled.
    void confirm(const std::string& code) {
        detect(code);
        // Requests of earlier cases stay recorded unless a test clears them, so the wait is for
        // one more than now: with two already recorded it waits for the third.
        const std::size_t before = backend().requests("POST", confirmPath).size();
        // A failed ASSERT leaves only this helper, not the calling test, whose own checks still
        // run afterwards.
        ASSERT_TRUE(harness->tap("确认登录"));
        waitForRequests("POST", confirmPath, before + 1);
    }
    // The card now on screen by its title, or "" without one.
    std::string cardTitle() {
        for (const char* title : {"扫码成功", "登录成功", "二维码已过期", "无效二维码"})
            if (harness->findByText(title)) return title;
        return "";
    }
};

// The shortest accepted plain code has ten characters: "cs_qr_" is six, so "abcd" passes and "abc"
// does not. Both links pass even with an empty token value, and the whole link is sent, not just
// its token.
TEST_F(QRCodeConfirmationTest, OnlyTheFourSignInFormsAreConfirmedAndTheirTrimmedTextIsSent) {
    backend().on("POST", confirmPath, MockReply::envelope({{"status", "confirmed"}}));
    struct Case {
        const char* name;
        std::string scanned;
        std::optional<std::string> sent; // none: rejected
    };
    const Case cases[] = {
        {"nine characters", "cs_qr_abc", std::nullopt},
        {"ten characters", "cs_qr_abcd", "cs_qr_abcd"},
        {"capitals", "CS_QR_ABCD1234", std::nullopt},
        {"a hyphen", "cs_qr_ab-cd", std::nullopt},
        {"first link, no token value", "morvexzembra://cs/login?token=", "morvexzembra://cs/login?token="},
        {"first link with a token", "morvexzembra://cs/login?token=t0k&x=1", "morvexzembra://cs/login?token=t0k&x=1"},
        {"second link, no token value", "zembra://qr/cs?token=", "zembra://qr/cs?token="},
        {"second link with a token", "zembra://qr/cs?token=abc", "zembra://qr/cs?token=abc"},
        {"another link", "https://example.com/cs/login?token=abc", std::nullopt},
        {"31 hexadecimal digits", hex32.substr(1), std::nullopt},
        {"32 hexadecimal digits", hex32, hex32},
        {"32 digits and a line break", hex32 + "\n", hex32},
        {"spaces around", "  cs_qr_abcd1234 \t", "cs_qr_abcd1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no recorded requests, so the wait for 1 and the one-element token
        // list below concern this case alone.
        backend().clearRequests();
        openScanner();
        detect(c.scanned);
        if (!c.sent) {
            EXPECT_EQ(scanner->state(), QRScanState::invalid);
            EXPECT_TRUE(shows("无效的二维码，请扫描QuenvaroPC端登录二维码"));
            EXPECT_TRUE(scanner->session()->isRunning()) << "the camera runs on behind the card";
            // A valid code on purpose: were detections still taken, the card would change to the
            // confirmation one.
            detect("cs_qr_abcd1234");
            EXPECT_EQ(cardTitle(), "无效二维码") << "detections wait for a rescan";
        } else {
            EXPECT_EQ(scanner->state(), QRScanState::confirming);
            EXPECT_EQ(cardTitle(), "扫码成功");
            EXPECT_FALSE(harness->findContainingText(*c.sent)) << "the code is never shown";
            EXPECT_FALSE(scanner->session()->isRunning()) << "the camera stops for the confirmation";
            ASSERT_TRUE(harness->tap("确认登录"));
            waitForRequests("POST", confirmPath, 1);
            EXPECT_EQ(sentTokens(), std::vector<std::string>{*c.sent});
        }
        // Takes this case's scanner off the stack and lets time pass, so that the next
        // openScanner() pushes onto the plain screen again.
        navigation->popViewController(false);
        harness->advance(0.6);
    }
}

TEST_F(QRCodeConfirmationTest, BlankTextsAreIgnoredAndOnlyTheFirstCodeOfAPictureCounts) {
    backend().on("POST", confirmPath, MockReply::envelope({{"status", "confirmed"}}));
    openScanner();
    detect(" \n\t ");
    // The explicit type picks the overload for a whole picture; this one holds no code at all.
    detect(std::vector<std::optional<std::string>>{});
    EXPECT_EQ(scanner->state(), QRScanState::scanning);
    EXPECT_EQ(cardTitle(), "");
    // A code without a text does not count as the first: the scanner passes over the empty entry
    // and takes "cs_qr_firstcode", the first with a text.
    detect({std::nullopt, "cs_qr_firstcode", "cs_qr_secondcode"});
    EXPECT_EQ(cardTitle(), "扫码成功");
    ASSERT_TRUE(harness->tap("确认登录"));
    waitForRequests("POST", confirmPath, 1);
    EXPECT_EQ(sentTokens(), std::vector<std::string>{"cs_qr_firstcode"});
}

// Status words match in any letter case, as "SUCCESS", "Timeout" and "USED" show. "confirmed" and
// "success" share a card but differ in message, and a status with no card of its own, such as
// "pending", stays on the confirmation card with a retry message.
TEST_F(QRCodeConfirmationTest, EachStatusEndsOnItsCardOrTheErrorLine) {
    struct Case {
        const char* status;
        QRScanState state;
        const char* card;
        const char* message;
    };
    const Case cases[] = {
        {"confirmed", QRScanState::success, "登录成功", "已在PC端登录"},
        {"SUCCESS", QRScanState::success, "登录成功", "请在PC端完成后续操作"},
        {"expired", QRScanState::expired, "二维码已过期", "二维码已过期，请刷新PC端二维码后重新扫描"},
        {"Timeout", QRScanState::expired, "二维码已过期", "二维码已过期，请刷新PC端二维码后重新扫描"},
        {"used", QRScanState::invalid, "无效二维码", "二维码已被使用，请刷新PC端二维码"},
        {"USED", QRScanState::invalid, "无效二维码", "二维码已被使用，请刷新PC端二维码"},
        {"not_found", QRScanState::invalid, "无效二维码", "二维码无效，请扫描有效的PC端登录二维码"},
        {"invalid", QRScanState::invalid, "无效二维码", "二维码无效，请扫描有效的PC端登录二维码"},
        {"pending", QRScanState::confirming, "扫码成功", "确认失败，请重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        backend().on("POST", confirmPath, MockReply::envelope({{"status", c.status}, {"token", "desktop-session"}}));
        openScanner();
        confirm("cs_qr_status01");
        EXPECT_EQ(scanner->state(), c.state);
        EXPECT_EQ(cardTitle(), c.card);
        EXPECT_TRUE(shows(c.message)) << c.message;
        EXPECT_FALSE(harness->findContainingText("desktop-session")) << "the reply's token is never shown";
        navigation->popViewController(false);
        harness->advance(0.6);
    }
}

// The message's words choose the card, and expiry is tested ahead of invalidity: "二维码过期或无效" holds
// both and ends as expired. The 401 case shows words alone do not decide, since its displayed text
// contains "过期" yet the state stays confirming.
TEST_F(QRCodeConfirmationTest, FailuresAreReadByTheirWords) {
    struct Case {
        const char* name;
        MockReply reply;
        QRScanState state;
        const char* card;
        const char* message;
    };
    const Case cases[] = {
        {"过期", MockReply::envelope(nullptr, 4001, "二维码已过期"), QRScanState::expired, "二维码已过期",
         "二维码已过期"},
        {"expired", MockReply::envelope(nullptr, 4001, "Token EXPIRED"), QRScanState::expired, "二维码已过期",
         "Token EXPIRED"},
        {"invalid", MockReply::envelope(nullptr, 4002, "qr token invalid"), QRScanState::invalid, "无效二维码",
         "qr token invalid"},
        {"无效", MockReply::envelope(nullptr, 4002, "二维码无效"), QRScanState::invalid, "无效二维码", "二维码无效"},
        {"不存在", MockReply::envelope(nullptr, 4004, "登录请求不存在"), QRScanState::invalid, "无效二维码",
         "登录请求不存在"},
        {"both words", MockReply::envelope(nullptr, 4003, "二维码过期或无效"), QRScanState::expired, "二维码已过期",
         "二维码过期或无效"},
        // A session that ended is no expired code: the card says the sign-in ended.
        {"the expired sign-in", MockReply::envelope(nullptr, 401, "请先登录", 401), QRScanState::confirming, "扫码成功",
         "登录已过期，请重新登录"},
        {"another failure", MockReply::envelope(nullptr, 5000, "服务繁忙"), QRScanState::confirming, "扫码成功",
         "服务繁忙"},
        {"an unreadable reply", MockReply::envelope({{"code", "x"}}), QRScanState::confirming, "扫码成功",
         "数据解析失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("POST", confirmPath, c.reply);
        openScanner();
        confirm("cs_qr_failure1");
        EXPECT_EQ(scanner->state(), c.state);
        EXPECT_EQ(cardTitle(), c.card);
        EXPECT_TRUE(showsContaining(c.message)) << c.message;
        // Only failures that keep the confirmation card can be retried there, so only they need a
        // visible error line and an enabled button.
        if (c.state == QRScanState::confirming) {
            ASSERT_TRUE(errorLine());
            EXPECT_FALSE(ScreenHarness::isHidden(*errorLine()));
            EXPECT_TRUE(confirmButton()->isEnabled());
        }
        navigation->popViewController(false);
        harness->advance(0.6);
    }
}

TEST_F(QRCodeConfirmationTest, ANetworkFailureStaysOnTheCardAndTheSameTextCanBeSentAgain) {
    // A confirmation is not sent again by itself once it may have reached the server.
    backend().on("POST", confirmPath,
                 std::vector<MockReply>{MockReply::drop(), MockReply::envelope({{"status", "confirmed"}})});
    openScanner();
    detect("cs_qr_network1");
    ASSERT_TRUE(harness->tap("确认登录"));
    // The dropped reply is awaited by its visible effect; the null check comes first because the
    // label may not be found yet.
    ASSERT_TRUE(harness->waitUntil([&] { return errorLine() && !ScreenHarness::isHidden(*errorLine()); }));
    harness->layout();
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the network error's text open.
    EXPECT_EQ(ScreenHarness::text(*errorLine()).value_or("").rfind("网络错误: ", 0), 0u);
    EXPECT_EQ(scanner->state(), QRScanState::confirming);
    EXPECT_TRUE(harness->snapshot("qrcode/confirm-error.png"));

    const std::size_t sent = backend().requests("POST", confirmPath).size();
    ASSERT_TRUE(harness->tap("确认登录"));
    waitForRequests("POST", confirmPath, sent + 1);
    EXPECT_TRUE(harness->waitUntil([&] { return cardTitle() == "登录成功"; }));
    // Exactly two entries: one for each tap, which also rules out a repeat sent without a tap.
    EXPECT_EQ(sentTokens(), (std::vector<std::string>{"cs_qr_network1", "cs_qr_network1"}));
}

TEST_F(QRCodeConfirmationTest, TheButtonIsBusyWhileTheRequestRunsAndDoneClosesTheScreen) {
    auto answered = std::make_shared<testsupport::MockGate>();
    // The gate holds the reply back, so the busy state can be checked for as long as needed before
    // open() lets the answer through.
    backend().on("POST", confirmPath, MockReply::envelope({{"status", "confirmed"}}).heldUntil(answered));
    openScanner();
    detect("cs_qr_busy0001");
    EXPECT_TRUE(harness->snapshot("qrcode/confirm-card.png"));
    ASSERT_TRUE(harness->tap("确认登录"));
    ui::Button* button = confirmButton();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("确认中..."));
    // The second tap hits the disabled button; its effect is judged by the request count once the
    // reply is in.
    harness->tap(button);
    EXPECT_TRUE(harness->findByText("重新扫描")) << "rescan stays available";
    answered->open();
    EXPECT_TRUE(harness->waitUntil([&] { return cardTitle() == "登录成功"; }));
    harness->layout();
    EXPECT_EQ(backend().requests("POST", confirmPath).size(), 1u) << "taps while it runs send nothing";
    EXPECT_TRUE(harness->snapshot("qrcode/success-card.png"));

    ASSERT_TRUE(harness->tap("完成"));
    harness->advance(0.6);
    // Only the plain root screen is left, so the scanner has popped itself.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(QRCodeConfirmationTest, RescanGoesBackToTheCameraAndAReplyThatComesAfterItIsDropped) {
    auto late = std::make_shared<testsupport::MockGate>();
    backend().on("POST", confirmPath, MockReply::envelope({{"status", "expired"}}).heldUntil(late));
    openScanner();
    detect("cs_qr_rescan01");
    ASSERT_TRUE(harness->tap("确认登录"));
    ASSERT_TRUE(harness->tap("重新扫描"));
    // Confirming stopped the camera, so the rescan has to start it again before anything else is
    // checked.
    waitForCameraRunning(true);
    EXPECT_EQ(scanner->state(), QRScanState::scanning);
    EXPECT_EQ(cardTitle(), "");
    // The request must have reached the back end before the gate opens; otherwise no late reply
    // would be under test.
    waitForRequests("POST", confirmPath, 1);
    late->open();
    // Waits for the released reply to arrive. Without this the checks below could pass simply
    // because nothing had come yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->layout();
    EXPECT_EQ(scanner->state(), QRScanState::scanning) << "the late reply is dropped";
    EXPECT_EQ(cardTitle(), "");
    EXPECT_TRUE(scanner->session()->isRunning()) << "the camera runs on";

    // The camera takes codes again, and a new confirmation is answered.
    backend().on("POST", confirmPath, MockReply::envelope({{"status", "expired"}}));
    // One request is already recorded, so this waits for the second.
    confirm("cs_qr_rescan02");
    EXPECT_EQ(cardTitle(), "二维码已过期");
    EXPECT_TRUE(harness->snapshot("qrcode/expired-card.png"));
    ASSERT_TRUE(harness->tap("重新扫描"));
    waitForCameraRunning(true);
    EXPECT_EQ(cardTitle(), "");
    detect("not a sign-in code");
    EXPECT_TRUE(harness->snapshot("qrcode/invalid-card.png"));
    ASSERT_TRUE(harness->tap("重新扫描"));
    EXPECT_EQ(scanner->state(), QRScanState::scanning);
}

// A card takes the scan frame's place, and its message breaks where a clause starts, never leaving
// a character alone on its last line.
TEST_F(QRCodeConfirmationTest, ACardHidesTheScanFrameAndItsMessageBreaksBetweenClauses) {
    openScanner();
    // The scan frame is recognised by its size of 240 by 240, so a change to that size must be
    // made here too.
    ui::View* frame = harness->find([](const ui::View& v) { return v.frame().size == ui::Size{240, 240}; });
    ASSERT_TRUE(frame);
    EXPECT_TRUE(ScreenHarness::isVisible(*frame)) << "the frame shows while scanning";
    detect("not a sign-in code");
    ASSERT_EQ(cardTitle(), "无效二维码");
    EXPECT_FALSE(ScreenHarness::isVisible(*frame)) << "no corner mark stands out over the card";

    // The lookup ignores line breaks, so the unbroken sentence finds the label whose text contains
    // one.
    auto* message = dynamic_cast<ui::Label*>(messageShowing("无效的二维码，请扫描QuenvaroPC端登录二维码"));
    ASSERT_TRUE(message);
    ui::TextLayout layout(message->text(), message->font());
    layout.setNumberOfLines(0);
    // Measured at the label's real width: a clause too wide for it would wrap and push the count
    // above 2.
    layout.setWidth(message->bounds().width());
    EXPECT_EQ(layout.lineCount(), 2) << "one line for each clause";
    EXPECT_EQ(message->text(), "无效的二维码，\n请扫描QuenvaroPC端登录二维码");

    ASSERT_TRUE(harness->tap("重新扫描"));
    waitForCameraRunning(true);
    EXPECT_TRUE(ScreenHarness::isVisible(*frame)) << "the frame is back for the next code";
}

TEST_F(QRCodeConfirmationTest, LeavingDuringAConfirmationDropsItsReplyAndCardsSurviveAnotherTab) {
    auto late = std::make_shared<testsupport::MockGate>();
    backend().on("POST", confirmPath, MockReply::envelope({{"status", "confirmed"}}).heldUntil(late));
    openScanner();
    detect("cs_qr_leave001");
    ASSERT_TRUE(harness->tap("确认登录"));
    // Leaves while the reply is still held at the gate.
    navigation->popViewController(false);
    harness->advance(0.6);
    std::weak_ptr<QRCodeScannerViewController> gone = scanner;
    // The fixture's own pointer has to go too, or the weak pointer could never expire. Its expiry
    // then shows that neither the request nor its reply keeps the screen alive.
    scanner.reset();
    waitForRequests("POST", confirmPath, 1);
    late->open();
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_TRUE(gone.expired());

    // Another screen over a card and back: the camera runs again behind it, detections still wait.
    openScanner();
    // Despite its name this code is long enough: eleven characters, one above the minimum, so it
    // opens the confirmation card.
    detect("cs_qr_short");
    ASSERT_EQ(cardTitle(), "扫码成功");
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.6);
    navigation->popViewController(false);
    harness->advance(0.6);
    waitForCameraRunning(true);
    // The camera is running again, so only the card still on screen holds this valid code back.
    detect("cs_qr_another1");
    EXPECT_EQ(cardTitle(), "扫码成功");
    EXPECT_EQ(scanner->state(), QRScanState::confirming);
}

} // namespace
