/*
 * Drives the settings list, account security and the theme page through alerts, failures, long
 * values and an open keyboard, taking a picture of each state. The fixture registers replies for
 * the two loads of account security, and a test that needs other data replaces them before it
 * opens the page. The helpers build on each other: openSecurity goes through openList, and
 * fillPasswords and changeButton work on the page it leaves on top. Time moves only when the
 * harness is advanced, so each tap is followed by enough of it for the transition to end before
 * anything is checked.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Views/Common/LoadingView.h"
#include "Views/Settings/AccountSecurityViewController.h"
#include "Views/Settings/SecurityTextField.h"
#include "Views/Settings/SettingsViewController.h"
#include "Views/Settings/ThemeLanguageViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/views/Window.h"
#include "support/StateScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;
using testsupport::snapshotState;

constexpr const char* stateProfilePath = "/user/profile";
constexpr const char* stateSteamPath = "/cs/steam/bind/info";
constexpr const char* statePasswordPath = "/user/password";

// Builds the Steam binding reply from four default keys. Keys in more are added, or overwrite a
// default of the same name: the two passed by the long-bindings test give an object of six.
json steamInfo(bool bound, const json& more = json::object()) {
    json info = {{"bound", bound}, {"is_prime", false}, {"vac_ban", false}, {"cs_play_hour", 0}};
    info.update(more);
    return info;
}

// The settings list, account security and the theme page, opened from the Me tab, in the states
// users meet.
class SettingsStatesTest : public testsupport::StateScreenTest {
protected:
    // The profile has neither phone nor e-mail and Steam is unbound, so by default all three
    // binding rows offer their bind button. The base class has to be set up first, as it provides
    // the back end used here.
    void SetUp() override {
        StateScreenTest::SetUp();
        signIn(Account::signedIn);
        backend().on("GET", stateProfilePath, MockReply::envelope({{"id", 7}, {"nickname", "夜行者"}}));
        backend().on("GET", stateSteamPath, MockReply::envelope(steamInfo(false)));
    }

    void openList() {
        showInTab(std::make_shared<SettingsViewController>(), 4);
        settle();
    }
    // Account security, reached from the list, its two loads answered.
    void openSecurity() {
        openList();
        // A failed ASSERT leaves only this helper and the calling test goes on, so tests check for
        // themselves what they index or dereference.
        ASSERT_TRUE(harness->tap("账号安全"));
        harness->advance(0.6);
        ASSERT_TRUE(dynamic_cast<AccountSecurityViewController*>(navigation->topViewController()));
        EXPECT_TRUE(harness->waitUntilQuiet());
    }

    std::vector<SecurityTextField*> fields() { return harness->findAll<SecurityTextField>(); }
    // Fills the fields in the order in which the harness finds them, checking the count before
    // indexing. The three texts are the ones the failed-change test expects to find again, so
    // change both together.
    void fillPasswords() {
        auto all = fields();
        ASSERT_EQ(all.size(), 3u);
        harness->typeText(all[0], "oldpass1");
        harness->typeText(all[1], "newpass22");
        harness->typeText(all[2], "newpass22");
    }
    // The same words may stand on views that are not buttons, so the first match that is a button
    // is taken, or null if there is none. Callers look it up anew instead of keeping the pointer.
    ui::Button* changeButton() {
        for (ui::View* found : harness->findAllByText("修改密码"))
            if (auto* button = dynamic_cast<ui::Button*>(found)) return button;
        return nullptr;
    }
    std::vector<std::string> fieldTexts() {
        std::vector<std::string> texts;
        for (SecurityTextField* field : fields()) texts.push_back(field->text());
        return texts;
    }
    // A toast has sprung in whole.
    void toastSettles() { harness->advance(0.3); }
};

// ---- The list ------------------------------------------------------------------------------------

TEST_F(SettingsStatesTest, TheAccountActionsAskFirstInFullWords) {
    struct Case {
        const char* row;
        const char* message;
        const char* picture;
    };
    const Case cases[] = {
        {"申请注销账号", "此操作无法撤销，请确认您已了解所有风险。", "settings/delete-account-asks"},
        {"退出登录", "确定要退出当前账号吗？", "settings/sign-out-asks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Every row starts from a newly shown list, so nothing of the alert before it can be
        // mistaken for this one.
        openList();
        ASSERT_TRUE(harness->tap(c.row));
        harness->advance(0.5);
        EXPECT_TRUE(harness->findContainingText(c.message));
        EXPECT_TRUE(snapshotState(*harness, c.picture, true));
        ASSERT_TRUE(harness->tap("取消"));
        harness->advance(0.5);
        // Cancelling must leave the stored session token in place for either action.
        EXPECT_TRUE(CacheService::shared().token()) << "nothing ended";
    }
}

// ---- Account security ----------------------------------------------------------------------------

TEST_F(SettingsStatesTest, ThePasswordFormWithTheKeyboardUp) {
    openSecurity();
    auto all = fields();
    ASSERT_EQ(all.size(), 3u);
    harness->typeText(all[0], "oldpass1");
    harness->typeText(all[1], "newpass22");
    // One character shorter than the text above it, eight against nine. Nothing is submitted here:
    // the test is only about the layout while the last field has the keyboard.
    harness->typeText(all[2], "newpass2");
    harness->advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // Window coordinates grow downwards, so the field's bottom edge may touch the keyboard's top
    // edge but not pass it.
    EXPECT_LE(ScreenHarness::frameInWindow(*all[2]).maxY(), ui::Keyboard::shared().frame().minY())
        << "the field being typed in stays above the keyboard";
    EXPECT_TRUE(snapshotState(*harness, "settings/password-keyboard", true));
}

TEST_F(SettingsStatesTest, APasswordChangeThatDidNotGoThroughKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        // Run only after the page has loaded and the fields are filled, so that the failure
        // strikes the password request and not the two loads that openSecurity waits for.
        std::function<void()> arrange;
        const char* toast;
    };
    const std::vector<Case> cases = {
        {"settings/password-wrong",
         [this] { backend().on("PUT", statePasswordPath, MockReply::envelope(nullptr, 1001, "旧密码错误")); },
         "旧密码错误"},
        {"settings/password-offline", [this] { goOffline(); }, "网络错误"},
        {"settings/password-session-expired",
         [this] {
             // Here the server's own text is not what the user sees: the toast must carry the
             // sign-in-again sentence, whereas in the first row the server's message is itself the
             // toast.
             expireSession();
             backend().on("PUT", statePasswordPath, MockReply::envelope(nullptr, 401, "unauthorized", 401));
         },
         "登录已过期，请重新登录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the row before arranged. The expired-session row follows the offline one and
        // needs the mock server and a valid session again to open the page.
        NetworkService::setBaseURLOverride(backend().baseURL());
        signIn(Account::signedIn);
        openSecurity();
        fillPasswords();
        c.arrange();
        ASSERT_TRUE(changeButton());
        // The tap lands at a place on the screen, so the button has to be scrolled into view
        // first.
        harness->scrollTo(changeButton());
        ASSERT_TRUE(harness->tap(changeButton()));
        // Failed requests may be repeated before the error is reported, so the wait runs through
        // the repeats until the toast appears.
        EXPECT_TRUE(letRepeatsRunOutUntilToast(c.toast));
        EXPECT_FALSE(toastShows("密码修改成功"));
        EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends";
        // All three texts must survive the failure, so the user can correct one field and try
        // again with the button, which must be enabled.
        EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"oldpass1", "newpass22", "newpass22"}));
        EXPECT_TRUE(ScreenHarness::isEnabled(*changeButton()));
        toastSettles();
        EXPECT_TRUE(snapshotState(*harness, c.name, true));
        // The toast is taken away and given time to leave, so the next row cannot find this one
        // while looking for its own.
        Toast::hide();
        harness->advance(1);
    }
}

TEST_F(SettingsStatesTest, TheBindingsOffline) {
    // Offline comes before opening, so that both loads fail. openSecurity is not used because it
    // expects its loads to be answered; here the repeats have to run out instead.
    goOffline();
    openList();
    ASSERT_TRUE(harness->tap("账号安全"));
    harness->advance(0.6);
    letRepeatsRunOut();
    EXPECT_FALSE(harness->find<LoadingView>());
    // Two failed loads make three rows: the profile supplies phone and e-mail, the binding request
    // supplies Steam.
    EXPECT_EQ(harness->findAllByText("加载失败").size(), 3u)
        << "the phone, e-mail and Steam rows say they are not known";
    // A failed load must not be shown as nothing being bound.
    EXPECT_FALSE(harness->findByText("未绑定"));
    EXPECT_FALSE(harness->findByText("绑定")) << "no bind for what may be bound";
    EXPECT_TRUE(snapshotState(*harness, "settings/security-offline", true));
}

TEST_F(SettingsStatesTest, LongBindings) {
    // Forty characters.
    const std::string email = "night.owl.esports.player2026@example.com";
    backend().on("GET", stateProfilePath,
                 MockReply::envelope({{"id", 7}, {"nickname", longName}, {"phone", "13812345678"}, {"email", email}}));
    // Both replies take the place of those from SetUp and must be registered before openSecurity,
    // which sends the requests.
    backend().on("GET", stateSteamPath,
                 MockReply::envelope(steamInfo(true, {{"steam64_id", "76561198000000000"}, {"steam_name", longName}})));
    openSecurity();
    EXPECT_TRUE(harness->findByText("13812345678"));
    EXPECT_TRUE(harness->findByText(email)) << "the address whole";
    EXPECT_TRUE(harness->findByText(longName));
    EXPECT_TRUE(snapshotState(*harness, "settings/security-long", true));
}

TEST_F(SettingsStatesTest, TheBindingDialogWithTheKeyboardUp) {
    openSecurity();
    // The phone's button: the topmost of the three.
    ui::View* phoneButton = nullptr;
    // Keeps the match with the smallest top edge, so the result does not depend on the order in
    // which views are found. With tops at 300, 236 and 364 it would settle on 236.
    for (ui::View* found : harness->findAllByText("绑定"))
        if (!phoneButton ||
            ScreenHarness::frameInWindow(*found).minY() < ScreenHarness::frameInWindow(*phoneButton).minY())
            phoneButton = found;
    ASSERT_TRUE(phoneButton);
    harness->scrollTo(phoneButton);
    ASSERT_TRUE(harness->tap(phoneButton));
    harness->advance(0.5);
    // The placeholder tells the dialog's field from other text fields in the window.
    auto* field = harness->find<ui::TextField>([](const ui::TextField& f) { return f.placeholder() == "手机号"; });
    ASSERT_TRUE(field);
    harness->typeText(field, "13812345678");
    harness->advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_LE(ScreenHarness::frameInWindow(*field).maxY(), ui::Keyboard::shared().frame().minY());
    EXPECT_TRUE(snapshotState(*harness, "settings/bind-phone-keyboard", true));
}

// ---- Theme and language --------------------------------------------------------------------------

TEST_F(SettingsStatesTest, TheThemePageWithTheLightThemeChosen) {
    openList();
    ASSERT_TRUE(harness->tap("主题语言"));
    harness->advance(0.6);
    auto* themes = harness->find<ui::SegmentedControl>();
    ASSERT_TRUE(themes);
    const core::Rect frame = ScreenHarness::frameInWindow(*themes);
    const core::Rect light = themes->segmentRect(0);
    // segmentRect is relative to the control, so the control's origin in the window is added. A
    // control at x 16 whose first segment runs from 0 to 100 is tapped at 16 + 50 = 66.
    ASSERT_TRUE(harness->tapAt({frame.minX() + light.midX(), frame.minY() + light.midY()}));
    harness->advance(0.3);
    EXPECT_EQ(harness->window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::Light);
    EXPECT_TRUE(snapshotState(*harness, "settings/theme-light-chosen"));
}

} // namespace
