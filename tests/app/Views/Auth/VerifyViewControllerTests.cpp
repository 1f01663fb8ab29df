/*
 * Types into the identity form, submits it and follows what comes next: a refusal by toast, or a
 * check that ends in a success toast and the screen closing itself. The fixture finds fields by
 * their placeholders, and the tests move time forward in steps to look between the stages. The
 * screen is shown through presenter, so whether it has closed is read from presenter, not from the
 * screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AuthFixture.h"
#include "Services/CacheService.h"
#include "Views/Auth/VerifyViewController.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonTextField.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ImageView.h"

namespace {

class VerifyTest : public authtest::AuthTest {
protected:
    // The placeholder is the key for finding the field, so a changed wording makes this return
    // null.
    NeonTextField* nameField() const { return field("真实姓名"); }
    NeonTextField* idField() const { return field("身份证号"); }
    NeonTextField* field(const std::string& placeholder) const {
        for (NeonTextField* candidate : harness->findAll<NeonTextField>())
            if (candidate->placeholder() == placeholder) return candidate;
        return nullptr;
    }
    NeonButton* verifyButton() const { return harness->find<NeonButton>(); }

    void submit(const std::string& name, const std::string& id) {
        // An empty value is not typed at all, so the field stays as the screen made it. No time
        // passes after the tap, which lets callers look at the button while the check is still
        // running.
        if (!name.empty()) harness->typeText(nameField(), name);
        if (!id.empty()) harness->typeText(idField(), id);
        harness->tap(verifyButton());
    }
    bool closed() const { return !presenter->presentedViewController(); }
};

} // namespace

TEST_F(VerifyTest, FormIsCheckedBeforeTheAnswer) {
    struct Case {
        const char* name;
        std::string realName;
        std::string id;
        const char* message; // none: passes to the check
        const char* kind;
    };
    // The completeness check comes before the length check: an empty name with the number "123"
    // gets the message about missing information. Lengths 14, 16 and 17 are refused while 15 and
    // 18 pass. Length is counted in characters, not bytes, as the 15 Chinese characters take 45
    // bytes in UTF-8. Neither digits nor a non-blank name are required.
    const Case cases[] = {
        {"both empty", "", "", "请填写完整信息", "toast.warning"},
        {"empty name, bad number", "", "123", "请填写完整信息", "toast.warning"},
        {"empty number", "张三", "", "请填写完整信息", "toast.warning"},
        {"14 characters", "张三", std::string(14, '1'), "请输入正确的身份证号", "toast.error"},
        {"16 characters", "张三", std::string(16, '1'), "请输入正确的身份证号", "toast.error"},
        {"17 characters", "张三", std::string(17, '1'), "请输入正确的身份证号", "toast.error"},
        {"15 digits", "张三", "110101900307451", nullptr, nullptr},
        {"18 with an X", "张三", "11010119900307451X", nullptr, nullptr},
        {"18 letters", "张三", std::string(18, 'a'), nullptr, nullptr},
        {"a name of spaces", "  ", "110101199003074518", nullptr, nullptr},
        {"15 Chinese characters", "张三", "一二三四五六七八九十一二三四五", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that passed closes its screen about 1.5 s after the answer, so three seconds
        // outlast it and its toast or dismissal cannot leak into the next case.
        advance(3); // whatever the case before started has ended
        Toast::hide();
        advance(1);
        showPresented(std::make_shared<VerifyViewController>());
        submit(c.realName, c.id);
        if (c.message) {
            EXPECT_EQ(toasts(), std::vector<std::string>{c.message});
            EXPECT_EQ(toastKind(), c.kind);
            EXPECT_FALSE(verifyButton()->isLoading());
        } else {
            EXPECT_TRUE(toasts().empty());
            EXPECT_TRUE(verifyButton()->isLoading());
            EXPECT_FALSE(harness->isEnabled(*verifyButton())) << "no second submission while checking";
        }
    }
    // Counted over all cases, including those that went on to the check: none of them reaches the
    // back end.
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(VerifyTest, SuccessPulsesThenClosesAfterOneAndAHalfSeconds) {
    auto screen = showPresented(std::make_shared<VerifyViewController>());
    harness->typeText(nameField(), "张三");
    harness->pressReturn();
    EXPECT_TRUE(idField()->isFirstResponder()) << "return in the name moves on";
    harness->typeText("110101199003074518");
    harness->pressReturn();
    EXPECT_FALSE(idField()->isFirstResponder());
    ASSERT_TRUE(verifyButton()->isLoading()) << "return in the number submits";

    // The answer arrives within these 1.1 s. Closing follows 1.5 s later, so by 2.6 s at the
    // latest; the steps below look at 1.8 s, still open, and at 2.7 s plus the transition, closed.
    advance(1.1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"认证成功"});
    EXPECT_EQ(toastKind(), "toast.success");
    // The shield above the title (the success toast shows a small one too).
    auto* icon = harness->find<ui::ImageView>([](const ui::ImageView& v) {
        return testsupport::ScreenHarness::symbolName(v) == "checkmark.shield.fill" && v.bounds().width() == 80;
    });
    ASSERT_TRUE(icon);
    EXPECT_DOUBLE_EQ(icon->transform().a, 1.2) << "the shield grows";
    advance(0.7);
    EXPECT_DOUBLE_EQ(icon->transform().a, 1.0) << "and shrinks back";
    EXPECT_FALSE(closed()) << "still open 0.7 s after the answer";
    advance(0.9 + ui::ViewController::transitionDuration);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(CacheService::shared().isVerified()) << "nothing is recorded";
}

TEST_F(VerifyTest, ClosingDuringTheCheckShowsNothingLater) {
    auto screen = showPresented(std::make_shared<VerifyViewController>());
    submit("张三", "110101199003074518");
    std::shared_ptr<ui::BarButtonItem> close = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->image()->symbolName(), "xmark");
    close->sendAction();
    // Drops the test's own reference, so that the test does not keep the screen alive while its
    // check is pending.
    screen.reset();
    advance(ui::ViewController::transitionDuration);
    EXPECT_TRUE(closed());

    // A second screen is put on the same presenter, and three seconds pass, longer than the check
    // and the delayed closing together. A late dismissal sent to the presenter would take this
    // screen away and so be noticed.
    auto other = std::make_shared<ui::ViewController>();
    presenter->present(other, false);
    advance(3);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(presenter->presentedViewController(), other.get()) << "no second dismissal";
}

TEST_F(VerifyTest, LaterCancels) {
    showPresented(std::make_shared<VerifyViewController>());
    harness->tap("稍后再说");
    advance(ui::ViewController::transitionDuration);
    EXPECT_TRUE(closed());
}

TEST_F(VerifyTest, Snapshot) {
    showPresented(std::make_shared<VerifyViewController>());
    advance(0.5);
    // What the picture must show, each where a user sees it.
    for (const char* text : {"实名认证", "真实姓名", "身份证号", "提交认证", "稍后再说"})
        EXPECT_TRUE(harness->shows(text)) << text;
    EXPECT_TRUE(harness->snapshot("auth/verify.png"));
}
