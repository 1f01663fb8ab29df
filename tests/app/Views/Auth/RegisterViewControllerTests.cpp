/*
 * Tests the registration screen, which checks its form and answers by itself without a request to
 * the backend. The Form struct holds input that passes, and the cases change it to break chosen
 * rules; fill types it into fields found by placeholder. Time is moved by hand, since the answer
 * takes a second and the code button counts down for a minute. The remaining tests deal with the
 * return key, the hidden e-mail row, the e-mail pattern and the settings records.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "Models/Coding/JsonDocument.h"
#include "Services/CacheService.h"
#include "Views/Auth/LoginViewController.h"
#include "Views/Auth/RegisterViewController.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "platform/ui/controls/Switch.h"

namespace {

using RegisterScreen::SystemSettingsResponse;

// What a user types, field by field; the defaults pass every rule.
struct Form {
    std::string username = "kai";
    std::string phone = "13800138000";
    std::string code = "1234";
    // Nine characters with a capital, small letters and a digit, so the length and the mixture
    // rule both hold. A case that changes the password must change the confirmation too, or it
    // breaks a second rule.
    std::string password = "Secret123";
    std::string confirmation = "Secret123";
    bool agreed = true;
};

class RegisterTest : public authtest::AuthTest {
protected:
    // The sign-in screen with the registration screen pushed on it.
    void openFromSignIn() {
        showAsRoot(std::make_shared<LoginViewController>());
        harness->tap("立即注册");
        advance(ui::NavigationController::pushDuration);
        ASSERT_EQ(harness->navigationStack().size(), 2u);
    }
    // Gives null when no field found by the harness has this placeholder. The return key test
    // relies on that to show that the e-mail field is hidden.
    NeonTextField* field(const std::string& placeholder) const {
        for (NeonTextField* candidate : harness->findAll<NeonTextField>())
            if (candidate->placeholder() == placeholder) return candidate;
        return nullptr;
    }
    NeonTextField* usernameField() const { return field("用户名 (3-20位字母数字)"); }
    NeonTextField* phoneField() const { return field("手机号"); }
    NeonTextField* codeField() const { return field("验证码"); }
    NeonTextField* passwordField() const { return field("密码 (8-20位，需包含大小写字母和数字)"); }
    NeonTextField* confirmationField() const { return field("确认密码"); }
    // Looked up by style, because its title changes to "60s" and so on during the countdown.
    NeonButton* sendCodeButton() const {
        return harness->find<NeonButton>([](const NeonButton& b) { return b.style() == NeonButton::Style::secondary; });
    }
    // Takes the last of the primary buttons found, or null when there are none.
    NeonButton* registerButton() const {
        auto buttons =
            harness->findAll<NeonButton>([](const NeonButton& b) { return b.style() == NeonButton::Style::primary; });
        return buttons.empty() ? nullptr : buttons.back();
    }

    void fill(const Form& form) {
        // The fields are looked up before any typing starts, so the screen must already be
        // showing.
        const std::pair<NeonTextField*, const std::string*> entries[] = {
            {usernameField(), &form.username},
            {phoneField(), &form.phone},
            {codeField(), &form.code},
            {passwordField(), &form.password},
            {confirmationField(), &form.confirmation},
        };
        for (const auto& [target, text] : entries)
            if (!text->empty()) harness->typeText(target, *text);
        // The tap flips the switch, so this agrees just when it was off before. It suits a freshly
        // opened screen; a second fill on the same one would take the agreement back.
        if (form.agreed) harness->tap(harness->find<ui::Switch>());
    }
};

} // namespace

TEST_F(RegisterTest, RulesAreCheckedInOrderAndTheFirstBrokenOneIsShown) {
    struct Case {
        const char* name;
        Form form;
        const char* message; // none: every rule holds
        const char* kind;
    };
    // Starts from the passing form and applies the given change, so a case names just what differs
    // from valid input.
    const auto with = [](auto change) {
        Form form;
        change(form);
        return form;
    };
    // Cases that break two rules fix the order: "abcdefg" is too short and has no capital or
    // digit, yet the length is reported; with a bad phone and no agreement, the phone is. Names
    // are measured in characters, so "张三" is refused although it takes six bytes, and "张三丰"
    // passes. The phone is judged by its length: 10 digits fail while 11 letters pass.
    const Case cases[] = {
        {"empty code", with([](Form& f) { f.code.clear(); }), "请填写完整信息", "toast.warning"},
        {"nothing at all", with([](Form& f) { f = Form{"", "", "", "", "", false}; }), "请填写完整信息",
         "toast.warning"},
        {"two-letter name", with([](Form& f) { f.username = "ab"; }), "用户名长度需在3-20位之间", "toast.warning"},
        {"21-letter name", with([](Form& f) { f.username = std::string(21, 'a'); }), "用户名长度需在3-20位之间",
         "toast.warning"},
        {"two Chinese characters (six bytes)", with([](Form& f) { f.username = "张三"; }), "用户名长度需在3-20位之间",
         "toast.warning"},
        {"three Chinese characters", with([](Form& f) { f.username = "张三丰"; }), nullptr, nullptr},
        {"20-letter name", with([](Form& f) { f.username = std::string(20, 'a'); }), nullptr, nullptr},
        {"three spaces", with([](Form& f) { f.username = "   "; }), nullptr, nullptr},
        {"7-character password", with([](Form& f) { f.password = f.confirmation = "abcdefg"; }),
         "密码长度需在8-20位之间", "toast.warning"},
        {"21-character password", with([](Form& f) { f.password = f.confirmation = "Abc1" + std::string(17, 'x'); }),
         "密码长度需在8-20位之间", "toast.warning"},
        {"no capital", with([](Form& f) { f.password = f.confirmation = "secret123"; }), "密码需包含大小写字母和数字",
         "toast.warning"},
        {"no digit", with([](Form& f) { f.password = f.confirmation = "SecretAbc"; }), "密码需包含大小写字母和数字",
         "toast.warning"},
        {"confirmation differs", with([](Form& f) { f.confirmation = "Secret124"; }), "两次密码输入不一致",
         "toast.error"},
        {"10-digit phone", with([](Form& f) { f.phone = "1380013800"; }), "请输入正确的手机号", "toast.warning"},
        {"11 letters as phone", with([](Form& f) { f.phone = "abcdefghijk"; }), nullptr, nullptr},
        {"agreement off", with([](Form& f) { f.agreed = false; }), "请阅读并同意用户协议和隐私政策", "toast.warning"},
        {"agreement off and a bad phone", with([](Form& f) { f.agreed = false, f.phone = "1"; }), "请输入正确的手机号",
         "toast.warning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        advance(1.5); // the answer to an accepted form before
        // Must follow the wait above, which lets the success toast of an accepted form appear.
        // Hidden before that wait, the toast would still get into this case's list.
        Toast::hide();
        advance(1);
        showAsRoot(std::make_shared<RegisterViewController>());
        fill(c.form);
        harness->tap(registerButton());
        if (c.message) {
            EXPECT_EQ(toasts(), std::vector<std::string>{c.message});
            EXPECT_EQ(toastKind(), c.kind);
            EXPECT_FALSE(registerButton()->isLoading());
            EXPECT_EQ(usernameField()->text(), c.form.username) << "the form stays as typed";
        } else {
            // Looks right after the tap, while the answer is still on its way: a running spinner
            // and no toast mean that the form was accepted.
            EXPECT_TRUE(toasts().empty());
            EXPECT_TRUE(registerButton()->isLoading());
        }
    }
    EXPECT_EQ(backend().requestCount(), 0u) << "registration asks nobody";
}

TEST_F(RegisterTest, RegisteringAnswersLocallyAndLeadsBackToSignIn) {
    openFromSignIn();
    fill(Form{});
    harness->tap(registerButton());
    EXPECT_TRUE(registerButton()->isLoading());
    // A second tap during the wait; the list below must still hold a single success toast.
    harness->tap(registerButton());

    // The answer is due after one second, so nothing shows at 0.9 s and the toast is there at 1.1
    // s.
    advance(0.9);
    EXPECT_TRUE(toasts().empty()) << "the answer takes a second";
    advance(0.2);
    EXPECT_EQ(toasts(), std::vector<std::string>{"注册成功"});
    EXPECT_EQ(toastKind(), "toast.success");
    // Lets the pop back to the sign-in screen finish before the stack is counted.
    advance(ui::NavigationController::pushDuration);
    ASSERT_EQ(harness->navigationStack().size(), 1u);
    EXPECT_TRUE(dynamic_cast<LoginViewController*>(harness->navigationStack()[0]));
    EXPECT_EQ(toasts(), std::vector<std::string>{"注册成功"}) << "the toast stays in sight on the sign-in screen";
    EXPECT_EQ(backend().requestCount(), 0u);
    EXPECT_FALSE(CacheService::shared().token()) << "registering does not sign in";
}

TEST_F(RegisterTest, CodeButtonCountsDownForAMinute) {
    openFromSignIn();
    // Ten digits, one too few. The "0" typed further down is added to them and makes 13800138000,
    // the 11 characters the button accepts.
    harness->typeText(phoneField(), "1380013800");
    harness->tap(sendCodeButton());
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入正确的手机号"});
    EXPECT_EQ(toastKind(), "toast.error");
    EXPECT_EQ(sendCodeButton()->currentTitle(), "获取验证码");

    harness->typeText(phoneField(), "0");
    advance(0.2); // the button's press animation ends
    harness->tap(sendCodeButton());
    EXPECT_EQ(toasts(), std::vector<std::string>{"验证码已发送"});
    EXPECT_EQ(sendCodeButton()->currentTitle(), "60s");
    EXPECT_FALSE(harness->isEnabled(*sendCodeButton()));
    // Counts towards the minute: 0.2 + 59 is 59.2 s after the start, so 59 ticks have passed and
    // "1s" is left. One more second ends the countdown and brings the first title back.
    advance(0.2);
    harness->tap(sendCodeButton());
    advance(59);
    EXPECT_EQ(sendCodeButton()->title(ui::ControlState::Normal), "1s");
    advance(1);
    EXPECT_EQ(sendCodeButton()->currentTitle(), "获取验证码");
    EXPECT_TRUE(harness->isEnabled(*sendCodeButton()));
    EXPECT_EQ(backend().requestCount(), 0u) << "no code is sent anywhere";

    harness->tap(sendCodeButton());
    // Ten full ticks fit into 10.5 s, so 60 has become 50; the half second keeps the check away
    // from the moment of a tick.
    advance(10.5);
    EXPECT_EQ(sendCodeButton()->title(ui::ControlState::Normal), "50s");
    NeonButton* frozen = sendCodeButton();
    // Shares ownership of the screen, so that it outlives the pop. The raw button pointer above is
    // read afterwards and could dangle without it.
    std::shared_ptr<ui::ViewController> leaving = harness->navigationStack().back()->shared_from_this();
    harness->navigationController()->popViewController(false);
    // Had the count gone on, 40.5 s after the start would read "20s".
    advance(30);
    EXPECT_EQ(frozen->title(ui::ControlState::Normal), "50s") << "leaving stops the count";
    EXPECT_FALSE(frozen->isEnabled());
}

TEST_F(RegisterTest, ReturnKeyWalksTheVisibleFieldsThenRegisters) {
    showAsRoot(std::make_shared<RegisterViewController>());
    EXPECT_FALSE(field("邮箱")) << "phone verification: the e-mail field is hidden";
    // Measures from the bottom of the phone field to the top of the code field. A hidden row that
    // kept its height would make the distance larger than 16.
    EXPECT_EQ(harness->frameInWindow(*codeField()).minY() - harness->frameInWindow(*phoneField()).maxY(), 16)
        << "its row folds away";
    // The return key does not pass through the switch, so the agreement is given beforehand;
    // otherwise the last return would be refused instead of registering.
    harness->tap(harness->find<ui::Switch>());
    // Listed in the order in which the focus should move. The code "1" is enough, as the form asks
    // for some code and not for a certain length.
    const std::pair<NeonTextField*, const char*> steps[] = {
        {usernameField(), "kai"},       {phoneField(), "13800138000"},      {codeField(), "1"},
        {passwordField(), "Secret123"}, {confirmationField(), "Secret123"},
    };
    // The one field that is tapped. After that the focus moves by the return key alone, and the
    // loop checks it before typing each text.
    harness->tap(steps[0].first);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_TRUE(steps[i].first->isFirstResponder()) << i;
        harness->typeText(steps[i].second);
        harness->pressReturn();
    }
    EXPECT_FALSE(confirmationField()->isFirstResponder());
    EXPECT_TRUE(registerButton()->isLoading()) << "return in the last field registers";
    // Lets the one-second answer come due before the test ends.
    advance(1);
}

TEST_F(RegisterTest, EmailTestMatchesTheWholeText) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The part before the @ may hold dots, plus signs, underscores and hyphens, and the part after
    // it needs no dot, so "a@b" passes. A space, a second @, an empty side or a character such as
    // "名" makes the text invalid.
    const Case cases[] = {{"a@b", true}, {"a.b+c_d-e@x.y-z", true}, {"a@", false}, {"a b@c", false},
                          {"@b", false}, {"a@b@c", false},          {"", false},   {"名@b", false}};
    for (const Case& c : cases) EXPECT_EQ(RegisterViewController::isValidEmail(c.text), c.valid) << c.text;
}

TEST_F(RegisterTest, SettingsRecordsReadTheirCamelCaseKeys) {
    // The keys are written in camel case in the JSON and read with the plain options.
    // "emailVerify" is left out on purpose: it has to come back as no value, not as false.
    Decoded<SystemSettingsResponse> full =
        decodeJson(R"({"code":0,"msg":"ok","data":{"registerOpen":false,"phoneVerify":true}})",
                   RegisterScreen::readSystemSettingsResponse, DecodeOptions::plain());
    ASSERT_TRUE(full);
    ASSERT_TRUE(full->data);
    EXPECT_EQ(full->data->registerOpen, false);
    EXPECT_EQ(full->data->emailVerify, std::nullopt);
    // Both sides are parsed before they are compared, so the order of the keys in the written text
    // does not matter.
    EXPECT_EQ(nlohmann::json::parse(JsonObjectWriter::write(*full, RegisterScreen::writeSystemSettingsResponse)),
              nlohmann::json::parse(R"({"code":0,"msg":"ok","data":{"registerOpen":false,"phoneVerify":true}})"))
        << "absent values are left out";

    // The three texts lack the code, lack the message, or give the code as a string. Decoding has
    // to fail for each instead of filling in a default.
    for (const char* broken : {R"({"msg":"ok"})", R"({"code":0})", R"({"code":"0","msg":"ok"})"})
        EXPECT_FALSE(decodeJson(broken, RegisterScreen::readSystemSettingsResponse, DecodeOptions::plain())) << broken;
}

TEST_F(RegisterTest, Snapshot) {
    openFromSignIn();
    advance(0.5);
    // What the picture must show, each where a user sees it.
    for (const char* text : {"注册", "创建账号", "加入电竞社区，开启游戏之旅"})
        EXPECT_TRUE(harness->shows(text)) << text;
    EXPECT_TRUE(harness->snapshot("auth/register.png"));
}

// Checks the same 16-point gap as the return key test, but on the screen as pushed from sign-in
// and not as the root.
TEST_F(RegisterTest, TheHiddenEmailFieldLeavesNoGapAboveTheCodeRow) {
    openFromSignIn();
    ASSERT_TRUE(phoneField() && codeField());
    // Window coordinates put both fields in one system, so their edges can be compared even when
    // they sit in different containers.
    const ui::Rect phone = testsupport::ScreenHarness::frameInWindow(*phoneField());
    const ui::Rect code = testsupport::ScreenHarness::frameInWindow(*codeField());
    EXPECT_DOUBLE_EQ(code.minY(), phone.maxY() + 16);
}
