/*
 * Exercises the password reset screen and its view model: the rules a form must pass, the two
 * requests it can send, and what the user sees after success or failure. The helpers find controls
 * by their visible text, type a form into them and push the screen above a plain one, so a test
 * can tell from the stack size whether the screen has left. Gates hold back scripted replies,
 * which lets a test tap again while a request is still under way. Toasts pile up in a list, so the
 * loops hide the old one before starting the next case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/ForgotPasswordViewModel.h"
#include "Views/Auth/ForgotPasswordViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"

namespace {

using testsupport::MockReply;

class ForgotPasswordTest : public authtest::AuthTest {
protected:
    // Matches the whole placeholder, so "新密码" does not pick up "确认新密码". The result is null when no
    // field has that placeholder.
    ui::TextField* field(const std::string& placeholder) const {
        for (ui::TextField* candidate : harness->findAll<ui::TextField>())
            if (candidate->placeholder() == placeholder) return candidate;
        return nullptr;
    }
    ui::Button* sendButton() const { return dynamic_cast<ui::Button*>(harness->findByText("发送验证码")); }
    // Compares the title set for the Normal state, so the button is still found while it is
    // disabled. If several buttons carry the title, the last one found is taken.
    ui::Button* resetButton() const {
        auto buttons = harness->findAll<ui::Button>(
            [](const ui::Button& b) { return b.title(ui::ControlState::Normal) == "重置密码"; });
        return buttons.empty() ? nullptr : buttons.back();
    }
    // An empty string leaves its field untouched. The table holds pointers to the arguments, which
    // is fine because they outlive the loop.
    void fill(const std::string& phone, const std::string& code, const std::string& password,
              const std::string& confirmation) {
        const std::pair<const char*, const std::string*> entries[] = {
            {"手机号", &phone}, {"验证码", &code}, {"新密码", &password}, {"确认新密码", &confirmation}};
        for (const auto& [placeholder, text] : entries)
            if (!text->empty()) harness->typeText(field(placeholder), *text);
    }
    // The reset screen pushed on a plain first screen.
    std::shared_ptr<ForgotPasswordViewController> open() {
        // The plain screen gives the reset screen something to go back to: the stack holds 2
        // entries while it is open and 1 after it has left.
        auto first = std::make_shared<ui::ViewController>();
        showAsRoot(first);
        auto screen = std::make_shared<ForgotPasswordViewController>();
        harness->navigationController()->pushViewController(screen, false);
        harness->layout();
        return screen;
    }
};

} // namespace

TEST_F(ForgotPasswordTest, FormRulesAnswerBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        const char* phone;
        const char* code;
        const char* password;
        const char* confirmation;
        const char* message;
    };
    // Several rows break more than one rule, which fixes the order of the checks. With no code and
    // the password "abc", the missing code is reported and not the length. "abcde" has 5
    // characters, one short of 6. "abcdef " differs from "abcdef" by its space alone, so it shows
    // that the passwords are compared untrimmed.
    const Case cases[] = {
        {"no phone", "", "1234", "secret", "secret", "请输入手机号"},
        {"no code, short password", "138", "", "abc", "abc", "请输入验证码"},
        {"no password", "138", "1234", "", "", "请输入新密码"},
        {"five characters", "138", "1234", "abcde", "abcde", "密码至少6位"},
        {"confirmation one longer", "138", "1234", "abcdef", "abcdefg", "两次密码输入不一致"},
        {"trailing space", "138", "1234", "abcdef", "abcdef ", "两次密码输入不一致"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the message of the case before; the comparison below expects exactly one toast in
        // the list.
        Toast::hide();
        advance(1);
        open();
        fill(c.phone, c.code, c.password, c.confirmation);
        harness->tap(resetButton());
        EXPECT_EQ(toasts(), std::vector<std::string>{c.message});
        EXPECT_EQ(toastKind(), "toast.error");
        EXPECT_TRUE(harness->isEnabled(*resetButton())) << "ready for another try";
    }
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(ForgotPasswordTest, ResetWithAReplyThatCarriesNothingSucceedsThenLeaves) {
    // The closed gate keeps the reply back, so the second tap below falls while the first request
    // is still unanswered.
    auto reset = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/auth/reset-password", MockReply::envelope(nullptr).heldUntil(reset));
    open();
    fill("abc 138", "0000", "new pass", "new pass");
    harness->tap(resetButton());
    EXPECT_FALSE(harness->isEnabled(*resetButton())) << "one reset at a time";
    harness->tap(resetButton());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // Gives a wrongly sent second request time to reach the backend; counting straight after the
    // tap could miss it.
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/auth/reset-password").size(), 1u);
    reset->open();
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"密码重置成功，请使用新密码登录"});
    EXPECT_EQ(toastKind(), "toast.success");
    const auto sent = backend().requests("POST", "/auth/reset-password");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json(), (nlohmann::json{{"phone", "abc 138"}, {"code", "0000"}, {"password", "new pass"}}))
        << "sent as typed, without the confirmation";

    // The screen is due to leave 1.5 s after the answer. At 1.4 s both screens are still on the
    // stack; another 0.1 s starts the pop, and the push duration lets its animation finish.
    advance(1.4);
    EXPECT_EQ(harness->navigationStack().size(), 2u);
    advance(0.1 + ui::NavigationController::pushDuration);
    EXPECT_EQ(harness->navigationStack().size(), 1u) << "the screen leaves 1.5 s after the answer";
}

TEST_F(ForgotPasswordTest, FailuresAreShownAndKeepTheForm) {
    struct Case {
        const char* name;
        MockReply reply;
        const char* message;
    };
    // The three replies fail in different ways: an error code with HTTP status 400, a non-zero
    // code with no status given, and a dropped connection with no envelope at all. The first two
    // carry the server's text to the toast. The texts are compared as prefixes, so a toast may say
    // more after them.
    const Case cases[] = {
        {"refused", MockReply::envelope(nullptr, 40010, "验证码错误", 400), "验证码错误"},
        {"success code with a failure status", MockReply::envelope(nullptr, 1, "手机号未注册"), "手机号未注册"},
        {"connection lost", MockReply::drop(), "网络错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Toast::hide();
        advance(1);
        backend().on("POST", "/auth/reset-password", c.reply);
        open();
        fill("138", "1234", "abcdef", "abcdef");
        harness->tap(resetButton());
        ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
        // Lets work still queued run first, so a second toast for the same failure would be
        // counted in the next line.
        harness->drain();
        ASSERT_EQ(toasts().size(), 1u);
        EXPECT_TRUE(toasts()[0].starts_with(c.message)) << toasts()[0];
        EXPECT_EQ(toastKind(), "toast.error");
        EXPECT_TRUE(harness->isEnabled(*resetButton()));
        EXPECT_EQ(field("手机号")->text(), "138");
        // Longer than the 1.5 s after which a successful reset leaves, so a wrongly started
        // departure would show in the stack size.
        advance(2);
        EXPECT_EQ(harness->navigationStack().size(), 2u) << "a failure stays";
    }
}

TEST_F(ForgotPasswordTest, EachCodeRequestWaitsForTheLastAnswer) {
    open();
    // With no phone number the tap is answered on the spot, and as a warning; the reset button
    // reports the same gap as an error.
    harness->tap(sendButton());
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入手机号"});
    EXPECT_EQ(toastKind(), "toast.warning");

    auto sentCode = std::make_shared<testsupport::MockGate>();
    // The replies are used in turn: the first waits for the gate, the second is there for the
    // later tap and comes at once.
    backend().on("POST", "/auth/forgot-password",
                 std::vector<MockReply>{MockReply::envelope({{"expires_in", "300"}}).heldUntil(sentCode),
                                        MockReply::envelope({{"expires_in", "300"}})});
    harness->typeText(field("手机号"), "1");
    harness->tap(sendButton());
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    harness->tap(sendButton());
    ASSERT_TRUE(harness->waitUntilQuiet());
    EXPECT_EQ(backend().requests("POST", "/auth/forgot-password").size(), 1u);
    sentCode->open();
    // The button being enabled again is the sign that the answer has been handled, so the toast
    // can be checked without another wait.
    ASSERT_TRUE(waitFor([&] { return harness->isEnabled(*sendButton()); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"验证码已发送到您的手机"});
    advance(0.5);
    harness->tap(sendButton());
    ASSERT_TRUE(backend().waitForRequests(2));
    const auto sent = backend().requests("POST", "/auth/forgot-password");
    ASSERT_EQ(sent.size(), 2u) << "no countdown, but one request at a time";
    EXPECT_EQ(sent[0].json(), (nlohmann::json{{"phone", "1"}}));
    // Lets the second answer arrive before the test ends. The result is not checked, since the
    // assertions above have covered what matters.
    waitFor([&] { return harness->isEnabled(*sendButton()); });
}

TEST_F(ForgotPasswordTest, ViewModelReportsTwiceOnFailure) {
    // The HTTP status is 200 and the envelope code 500, so the view model has to take the failure
    // from the envelope.
    backend().on("POST", "/auth/forgot-password", MockReply::envelope(nullptr, 500, "短信服务繁忙", 200));
    ForgotPasswordViewModel model;
    std::vector<std::string> log;
    model.onLoading = [&](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
    model.onError = [&](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
    model.sendResetCode("1", [&](bool success, std::optional<std::string> message) {
        log.push_back(std::string(success ? "yes " : "no ") + message.value_or("-"));
    });
    // Waits for three entries and then drains, so that the fourth, and any surplus one, is in the
    // log before the comparison. The expected order is loading on, the completion's answer,
    // loading off, then onError.
    ASSERT_TRUE(waitFor([&] { return log.size() >= 3; }));
    harness->drain();
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "no 短信服务繁忙", "loaded", "error 短信服务繁忙"}));

    log.clear();
    // "abc" is shorter than 6 characters, so the completion gets the rule's message and neither
    // onLoading nor onError adds an entry.
    model.resetPassword("1", "2", "abc", "abc",
                        [&](bool, std::optional<std::string> message) { log.push_back(message.value_or("-")); });
    harness->drain();
    EXPECT_EQ(log, std::vector<std::string>{"密码至少6位"}) << "a refused form raises no loading flag";
}

TEST_F(ForgotPasswordTest, Snapshot) {
    open();
    advance(0.5);
    // What the picture must show, each where a user sees it.
    for (const char* text : {"请输入您的手机号，我们将发送验证码", "发送验证码"})
        EXPECT_TRUE(harness->shows(text)) << text;
    EXPECT_TRUE(harness->snapshot("auth/forgot-password.png"));
}
