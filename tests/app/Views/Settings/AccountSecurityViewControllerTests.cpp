/*
 * Tests the account security screen: the rows for phone, email and Steam, the password form, the
 * binding dialogs and the entry to the scanner. Phone and email come from the profile reply and
 * Steam from a reply of its own, so the two can load, fail and be retried independently. Most
 * tests open the screen through the settings list, which leaves a screen below it to return to.
 * Rows are read by their position on screen, and gates hold replies back where a test needs to
 * look at the time in between. Toasts stay visible for a while, so submit() and the dialog test
 * hide old ones before they act.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Settings/AccountSecurityViewController.h"
#include "Views/Settings/SecurityTextField.h"
#include "Views/Settings/SettingsViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using posttest::MockReply;
using testsupport::ScreenHarness;

constexpr const char* profilePath = "/user/profile";
constexpr const char* steamPath = "/cs/steam/bind/info";
constexpr const char* passwordPath = "/user/password";

// The id and the name are left out when not given, rather than sent as null. The four other fields
// are always included, because a reply that carries only "bound" is treated as a failed read.
json steamInfo(bool bound, std::optional<std::string> id, std::optional<std::string> name) {
    json info = {{"bound", bound}, {"is_prime", false}, {"vac_ban", false}, {"cs_play_hour", 0}};
    if (id) info["steam64_id"] = *id;
    if (name) info["steam_name"] = *name;
    return info;
}

class AccountSecurityTest : public posttest::PostScreenTest {
protected:
    // By default the profile has neither phone nor email and Steam is not bound, so a test that
    // scripts nothing sees three unbound rows. Scripting the same path again in a test replaces
    // the default.
    void SetUp() override {
        PostScreenTest::SetUp();
        backend().on("GET", profilePath, MockReply::envelope({{"id", 7}, {"nickname", "夜行者"}}));
        backend().on("GET", steamPath, MockReply::envelope(steamInfo(false, std::nullopt, std::nullopt)));
    }

    // Opened from the settings list, as the user reaches it.
    void open() {
        // Going through the list puts two screens on the stack. Tests that leave the screen rely
        // on that, and so does the stack size of three expected once the scanner is open.
        show(std::make_shared<SettingsViewController>());
        ASSERT_TRUE(harness->tap("账号安全"));
        harness->advance(0.6);
        ASSERT_TRUE(dynamic_cast<AccountSecurityViewController*>(navigation->topViewController()));
        // This waits for the requests, not for their replies. When a test holds the replies back,
        // open() still returns and the rows read "--".
        waitForRequests("GET", steamPath, 1);
        waitForRequests("GET", profilePath, 1);
    }

    // The order matters to the helpers below: index 0 is the old password, 1 the new one and 2 its
    // confirmation.
    std::vector<SecurityTextField*> fields() { return harness->findAll<SecurityTextField>(); }
    // The value and button texts of a binding row, found by its name label, left to right; the
    // button's is empty while the row offers none.
    std::pair<std::string, std::string> row(const char* name) {
        ui::View* label = harness->findByText(name);
        // The question marks stand for a row that cannot be read. They equal no expected pair, so
        // the comparison fails with a visible value instead of the helper dereferencing null.
        if (!label) return {"?", "?"};
        const double y = ScreenHarness::frameInWindow(*label).midY();
        // A row has no view of its own to look up, so its parts are the labels and buttons with
        // the same superview whose vertical centre lies less than 1 from that of the name. The
        // name label itself is left out.
        std::vector<ui::View*> found = harness->findAll([&](const ui::View& v) {
            return (dynamic_cast<const ui::Label*>(&v) || dynamic_cast<const ui::Button*>(&v)) && &v != label &&
                   v.superview() == label->superview() && std::abs(ScreenHarness::frameInWindow(v).midY() - y) < 1;
        });
        // A single label is the value of a row that offers no button, as while its reply is
        // pending: "--" and an empty title.
        if (found.size() == 1 && dynamic_cast<ui::Label*>(found[0]))
            return {ScreenHarness::text(*found[0]).value_or(""), ""};
        if (found.size() != 2) return {"?", "?"};
        // The search need not find the views from left to right, so they are put in order by their
        // left edge before the first is taken as value and the second as button.
        if (ScreenHarness::frameInWindow(*found[0]).minX() > ScreenHarness::frameInWindow(*found[1]).minX())
            std::swap(found[0], found[1]);
        return {ScreenHarness::text(*found[0]).value_or(""), ScreenHarness::text(*found[1]).value_or("")};
    }
    // The button titled `title` on the binding row named `name`.
    ui::Button* rowButton(const char* name, const char* title) {
        ui::View* label = harness->findByText(name);
        if (!label) return nullptr;
        // The title alone would not do, since several rows can show 绑定, 更换 or 重试 at the same time.
        // The button must also sit at the height of the named row. The result is null when that
        // row offers a different button or none.
        return harness->find<ui::Button>([&](const ui::Button& b) {
            return b.superview() == label->superview() && b.currentTitle() == std::optional<std::string>(title) &&
                   std::abs(ScreenHarness::frameInWindow(b).midY() - ScreenHarness::frameInWindow(*label).midY()) < 1;
        });
    }
    void type(std::size_t index, const std::string& text) {
        auto all = fields();
        ASSERT_GT(all.size(), index);
        harness->typeText(all[index], text);
    }
    void fill(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation) {
        // The three fields are emptied first because an empty argument types nothing below; text
        // left from an earlier case would otherwise stay in the form. The form must be on screen,
        // as the fields are indexed directly.
        for (std::size_t index = 0; index < 3; ++index) {
            auto* field = fields()[index];
            field->setText("");
        }
        if (!oldPassword.empty()) type(0, oldPassword);
        if (!newPassword.empty()) type(1, newPassword);
        if (!confirmation.empty()) type(2, confirmation);
    }
    void submit() {
        // Hiding the previous toast and letting it go means that what a test reads afterwards
        // comes from this submit. Without it, two cases in a row with the same error could not be
        // told apart.
        Toast::hide();
        harness->advance(0.5);
        ui::View* button = harness->findByText("修改密码");
        // The heading and the button share the text: the button is the one that is a control.
        for (ui::View* found : harness->findAllByText("修改密码"))
            if (dynamic_cast<ui::Button*>(found)) button = found;
        harness->scrollTo(button);
        harness->tap(button);
    }
    std::vector<std::string> fieldTexts() {
        std::vector<std::string> texts;
        for (SecurityTextField* field : fields()) texts.push_back(field->text());
        return texts;
    }
};

TEST_F(AccountSecurityTest, ShowsTheBoundAccountsAndTheFormWithSecureEntry) {
    backend().on(
        "GET", profilePath,
        MockReply::envelope({{"id", 7}, {"phone", "13800138000"}, {"email", "night.walker.quenvaro@example.com"}}));
    backend().on("GET", steamPath, MockReply::envelope(steamInfo(true, "76561198000000001", "夜行者_CS")));
    open();
    EXPECT_EQ(navigation->topViewController()->title(), "账号安全");
    EXPECT_EQ(row("手机号"), std::make_pair(std::string("13800138000"), std::string("更换")));
    EXPECT_EQ(row("邮箱"), std::make_pair(std::string("night.walker.quenvaro@example.com"), std::string("更换")));
    EXPECT_EQ(row("Steam"), std::make_pair(std::string("夜行者_CS"), std::string("管理")));
    auto all = fields();
    ASSERT_EQ(all.size(), 3u);
    for (SecurityTextField* field : all) EXPECT_TRUE(field->isSecureTextEntry());
    for (const char* text : {"修改密码", "账号绑定", "PC端登录", "扫码登录PC端", "扫描PC端二维码快速登录",
                             "请输入旧密码", "请输入新密码（至少6位）", "请再次输入新密码"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_TRUE(harness->snapshot("settings/account-security.png"));
    auto* page = harness->find<ui::ScrollView>();
    ASSERT_TRUE(page);
    // The furthest scroll position is the content height less the visible height: content of 900
    // in a page of 600 would be scrolled to 300.
    harness->scrollTo(*page, {0, page->contentSize().height - page->bounds().height()});
    EXPECT_TRUE(harness->snapshot("settings/account-security-bottom.png"));
}

TEST_F(AccountSecurityTest, ProfileAndSteamRepliesDecideTheRows) {
    struct Case {
        const char* name;
        MockReply profile;
        MockReply steam;
        std::pair<std::string, std::string> phone, email, steamRow;
    };
    const std::pair<std::string, std::string> unbound{"未绑定", "绑定"};
    // A binding that could not be read is not shown as none: it says so and offers no bind.
    const std::pair<std::string, std::string> unread{"加载失败", "重试"};
    // The Steam row shows the name if there is one, else the id, else 已绑定 when the flag is set. An
    // id is enough to count as bound even with the flag false, so 未绑定 needs a false flag and no
    // id. An empty phone counts as none. In the last case Steam alone reads as failed, because
    // phone and email come from the other reply.
    const Case cases[] = {
        {"empty phone, an address",
         MockReply::envelope({{"id", 7}, {"phone", ""}, {"email", "a@b.cn"}}),
         MockReply::envelope(steamInfo(false, std::nullopt, std::nullopt)),
         unbound,
         {"a@b.cn", "更换"},
         unbound},
        {"not bound but an id",
         MockReply::envelope({{"id", 7}}),
         MockReply::envelope(steamInfo(false, "76561198000000002", std::nullopt)),
         unbound,
         unbound,
         {"76561198000000002", "管理"}},
        {"bound without name or id",
         MockReply::envelope({{"id", 7}}),
         MockReply::envelope(steamInfo(true, std::nullopt, std::nullopt)),
         unbound,
         unbound,
         {"已绑定", "管理"}},
        {"a name before the id",
         MockReply::envelope({{"id", 7}}),
         MockReply::envelope(steamInfo(false, "76561198000000003", "Ace")),
         unbound,
         unbound,
         {"Ace", "管理"}},
        {"both failing", MockReply::envelope(nullptr, 500, "服务器错误"),
         MockReply::envelope(nullptr, 500, "服务器错误"), unread, unread, unread},
        {"a Steam reply missing a required field",
         MockReply::envelope({{"id", 7}, {"phone", "139"}}),
         MockReply::envelope({{"bound", true}}),
         {"139", "更换"},
         unbound,
         unread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on("GET", profilePath, c.profile);
        backend().on("GET", steamPath, c.steam);
        // Each case shows a new screen and waits for its first request, so the record has to start
        // empty. Otherwise the request of the case before would satisfy the wait.
        backend().clearRequests();
        show(std::make_shared<AccountSecurityViewController>());
        waitForRequests("GET", steamPath, 1);
        waitForRequests("GET", profilePath, 1);
        EXPECT_EQ(row("手机号"), c.phone);
        EXPECT_EQ(row("邮箱"), c.email);
        EXPECT_EQ(row("Steam"), c.steamRow);
        EXPECT_TRUE(harness->toastTexts().empty()) << "the rows say it";
    }
}

TEST_F(AccountSecurityTest, BindingsNotKnownOfferNoBindAndARetryReadsThem) {
    // The replies are failures held at two gates, so one test sees both stages: first rows whose
    // state is unknown, then rows whose read has failed.
    auto profileHeld = std::make_shared<testsupport::MockGate>();
    auto steamHeld = std::make_shared<testsupport::MockGate>();
    backend().on("GET", profilePath, MockReply(MockReply::envelope(nullptr, 500, "服务器错误")).heldUntil(profileHeld));
    backend().on("GET", steamPath, MockReply(MockReply::envelope(nullptr, 500, "服务器错误")).heldUntil(steamHeld));
    open();
    for (const char* name : {"手机号", "邮箱", "Steam"})
        EXPECT_EQ(row(name), std::make_pair(std::string("--"), std::string())) << name << " is not known yet";
    EXPECT_FALSE(harness->findByText("未绑定"));

    profileHeld->open();
    steamHeld->open();
    // Steam and email are awaited because they stand for the two replies; the phone row changes
    // together with the email.
    ASSERT_TRUE(
        harness->waitUntil([&] { return row("Steam").first == "加载失败" && row("邮箱").first == "加载失败"; }));
    EXPECT_TRUE(harness->snapshot("settings/account-security-unread.png"));
    // The match is on the whole text. The heading 账号绑定 contains 绑定 as well and is on the page at
    // this moment.
    EXPECT_FALSE(harness->findByText("绑定")) << "nothing offers to bind what may be bound";

    backend().on("GET", profilePath, MockReply::envelope({{"id", 7}, {"phone", "13800138000"}}));
    backend().on("GET", steamPath, MockReply::envelope(steamInfo(true, "76561198000000001", "Ace")));
    // The button is looked up anew on each call, within the named row, since after the failed
    // reads each row has a 重试 of its own.
    const auto retry = [&](const char* name) {
        ui::Button* button = rowButton(name, "重试");
        ASSERT_TRUE(button);
        harness->scrollTo(button);
        ASSERT_TRUE(harness->tap(button));
    };
    // Retrying the email reads the profile again, which fills the phone row too. That is the
    // second profile request, after the one from opening; Steam stays unread until its own retry.
    retry("邮箱");
    waitForRequests("GET", profilePath, 2);
    ASSERT_TRUE(harness->waitUntil([&] { return row("手机号").first == "13800138000"; }));
    EXPECT_EQ(row("手机号"), std::make_pair(std::string("13800138000"), std::string("更换")));
    EXPECT_EQ(row("邮箱"), std::make_pair(std::string("未绑定"), std::string("绑定")));
    retry("Steam");
    waitForRequests("GET", steamPath, 2);
    ASSERT_TRUE(harness->waitUntil([&] { return row("Steam").first == "Ace"; }));
    EXPECT_EQ(row("Steam"), std::make_pair(std::string("Ace"), std::string("管理")));
    EXPECT_EQ(navigation->topViewController()->title(), "账号安全") << "a retry opens nothing";
}

TEST_F(AccountSecurityTest, TheSteamRowIsReadAgainOnReturnAndAFailureKeepsIt) {
    // Used in order: the first reply serves the opening, the failure serves the first return and
    // the unbound one the second return.
    backend().on("GET", steamPath,
                 std::vector<MockReply>{MockReply::envelope(steamInfo(true, "765", "Ace")),
                                        MockReply::envelope(nullptr, 500, "服务器错误"),
                                        MockReply::envelope(steamInfo(false, std::nullopt, std::nullopt))});
    open();
    EXPECT_EQ(row("Steam"), std::make_pair(std::string("Ace"), std::string("管理")));
    // The loop value is the total of Steam requests expected so far. Opening made the first, so
    // the two returns bring it to 2 and 3. An empty controller is pushed and popped merely to make
    // the screen appear again.
    for (std::size_t read : {2, 3}) {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.6);
        navigation->popViewController(false);
        harness->advance(0.6);
        waitForRequests("GET", steamPath, read);
        // The row is compared only after the failed read; the third reply is a success and changes
        // it, which is checked after the loop.
        if (read == 2) {
            EXPECT_EQ(row("Steam"), std::make_pair(std::string("Ace"), std::string("管理")))
                << "a failed read keeps the row";
        }
    }
    EXPECT_EQ(row("Steam"), std::make_pair(std::string("未绑定"), std::string("绑定")));
    EXPECT_EQ(backend().requests("GET", profilePath).size(), 3u) << "the profile is read again on each return";

    // The Steam binding screen, pushed without the bottom bar; its own read comes on top of ours.
    ui::Button* bind = rowButton("Steam", "绑定");
    ASSERT_TRUE(bind);
    harness->scrollTo(bind);
    ASSERT_TRUE(harness->tap(bind));
    harness->advance(0.6);
    ui::ViewController* steam = navigation->topViewController();
    EXPECT_EQ(steam->title(), "Steam 绑定");
    EXPECT_TRUE(steam->hidesBottomBarWhenPushed());
    // The count is taken while the binding screen is on top and has had time for its own read. One
    // more request after the pop is then the account security screen reading Steam again.
    const std::size_t reads = backend().requests("GET", steamPath).size();
    navigation->popViewController(false);
    harness->advance(0.6);
    waitForRequests("GET", steamPath, reads + 1);
}

TEST_F(AccountSecurityTest, PasswordChecksComeInOrderAndOnlyAValidFormIsSent) {
    open();
    backend().on("PUT", passwordPath, MockReply::envelope(nullptr));
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirmation;
        std::optional<const char*> error;
    };
    // The checks run in a fixed order and the first to fail gives the message: old password
    // missing, new one missing, new one too short, confirmation different. Length is counted in
    // characters, not bytes: 五个汉字字 has 5 and is refused though it takes 15 bytes in UTF-8, while
    // 六个汉字密码 has 6 and passes. Blanks are not trimmed, so six of them are a valid new password and
    // one is a valid old password.
    const Case cases[] = {
        {"", "", "", "请输入旧密码"},
        {"", "abcdef", "abcdef", "请输入旧密码"},
        {"old", "", "", "请输入新密码"},
        {"old", "12345", "12345", "新密码至少6位"},
        {"old", "五个汉字字", "五个汉字字", "新密码至少6位"},
        {"old", "abcdef", "", "两次密码输入不一致"},
        {"old", "abcdef", "abcdeg", "两次密码输入不一致"},
        {"old", "六个汉字密码", "六个汉字密码", std::nullopt},
        {"old", "      ", "      ", std::nullopt},
        {" ", "abc 12", "abc 12", std::nullopt},
    };
    // The total of password requests so far. A refused case must leave it unchanged and a valid
    // one raises it by one, so it ends at 3.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPassword) + "|" + c.newPassword + "|" + c.confirmation);
        fill(c.oldPassword, c.newPassword, c.confirmation);
        submit();
        if (c.error) {
            EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{*c.error});
            // Settling first gives a request sent by mistake time to be recorded, so that the
            // comparison can catch it.
            settle();
            EXPECT_EQ(backend().requests("PUT", passwordPath).size(), sent);
            continue;
        }
        waitForRequests("PUT", passwordPath, ++sent);
        // The whole body is compared, which also shows that the confirmation is checked on the
        // device and not sent.
        EXPECT_EQ(backend().requests("PUT", passwordPath).back().json(),
                  json({{"old_password", c.oldPassword}, {"new_password", c.newPassword}}));
    }
}

TEST_F(AccountSecurityTest, ASuccessEmptiesTheFieldsAndAFailureKeepsThem) {
    open();
    auto refused = std::make_shared<testsupport::MockGate>();
    // The refusal is held so that the overlay can be checked and a tap tried while the request
    // runs. The second submit then gets the success.
    backend().on("PUT", passwordPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "原密码错误", 400).heldUntil(refused),
                                        MockReply::envelope(nullptr)});
    fill("wrong1", "secret99", "secret99");
    submit();
    EXPECT_TRUE(harness->find<LoadingView>()) << "the overlay covers the screen while it runs";
    harness->tap(harness->findByText("修改密码"));
    refused->open();
    waitFor([&] { return toastShows("原密码错误"); }, "the refusal");
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_EQ(backend().requests("PUT", passwordPath).size(), 1u) << "taps while it runs send nothing";
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"wrong1", "secret99", "secret99"}));

    // The form is not filled again: the texts kept after the refusal are what this submit sends.
    submit();
    waitFor([&] { return toastShows("密码修改成功"); }, "the change");
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"", "", ""}));
    // A successful change leaves the user on this screen; only the fields are emptied.
    EXPECT_TRUE(dynamic_cast<AccountSecurityViewController*>(navigation->topViewController()));
}

TEST_F(AccountSecurityTest, LeavingWhileTheChangeRunsShowsNothingAfterwards) {
    open();
    auto afterLeaving = std::make_shared<testsupport::MockGate>();
    backend().on("PUT", passwordPath, MockReply::envelope(nullptr).heldUntil(afterLeaving));
    fill("old-one", "secret99", "secret99");
    submit();
    // The reply is still held here, so the screen goes away in the middle of the request.
    navigation->popViewController(false);
    harness->advance(0.6);
    waitForRequests("PUT", passwordPath, 1);
    afterLeaving->open();
    // The released reply must have been delivered before the toasts are checked, and the short
    // advance gives one time to appear. Without this wait the list would be empty simply because
    // nothing had arrived yet.
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    harness->advance(0.1);
    EXPECT_TRUE(harness->toastTexts().empty());
}

TEST_F(AccountSecurityTest, BindingDialogsAnswerOnTheDeviceOnlyWhenSomethingIsTyped) {
    open();
    // The requests made by opening are dropped, so the zero at the end counts just what the
    // dialogs cause.
    backend().clearRequests();
    struct Case {
        const char* row;
        const char* title;
        const char* message;
        const char* placeholder;
        ui::KeyboardType keyboard;
        const char* notice;
    };
    const Case cases[] = {
        {"手机号", "绑定手机号", "请输入手机号", "手机号", ui::KeyboardType::PhonePad, "验证码已发送"},
        {"邮箱", "绑定邮箱", "请输入邮箱地址", "邮箱", ui::KeyboardType::EmailAddress, "验证链接已发送"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Three ways to answer: confirm with nothing typed, confirm with a text, and null for
        // cancelling. The list type is written out because string literals and nullptr have no
        // common type that the compiler could deduce.
        for (const char* typed : std::initializer_list<const char*>{"", "not checked at all", nullptr}) {
            Toast::hide();
            harness->advance(0.5);
            ui::Button* button = rowButton(c.row, "绑定");
            ASSERT_TRUE(button);
            harness->tap(button);
            harness->advance(0.6);
            ui::AlertController* alert = harness->alert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.title);
            EXPECT_EQ(alert->message(), std::optional<std::string>(c.message));
            ASSERT_EQ(alert->textFields().size(), 1u);
            EXPECT_EQ(alert->textFields()[0]->placeholder(), c.placeholder);
            EXPECT_EQ(alert->textFields()[0]->keyboardType(), c.keyboard);
            // Cancelling is handled first because the lines below dereference the pointer to tell
            // an empty text from a typed one.
            if (!typed) {
                harness->advance(0.5); // the keyboard settles
                ASSERT_TRUE(harness->chooseAlertAction("取消"));
                harness->advance(0.5);
                EXPECT_FALSE(harness->alert());
                EXPECT_TRUE(harness->toastTexts().empty());
                continue;
            }
            if (*typed) {
                ASSERT_TRUE(harness->fillAlertTextField(0, typed));
            }
            harness->advance(0.5); // the keyboard settles
            ASSERT_TRUE(harness->chooseAlertAction("下一步"));
            harness->advance(0.5);
            EXPECT_FALSE(harness->alert());
            // A typed text brings the notice even though "not checked at all" is neither a number
            // nor an address; an empty one closes the dialog without a word.
            const std::vector<std::string> expected =
                *typed ? std::vector<std::string>{c.notice} : std::vector<std::string>{};
            EXPECT_EQ(harness->toastTexts(), expected);
            EXPECT_EQ(row(c.row).first, "未绑定") << "the row does not change";
        }
    }
    settle();
    // Neither confirming nor cancelling sends anything, and closing a dialog does not make the
    // screen read its bindings again as returning from a pushed screen does.
    EXPECT_EQ(backend().requestCount(), 0u);
}

TEST_F(AccountSecurityTest, ThePcLoginPanelOpensTheScannerWithTheBarKept) {
    open();
    ui::View* title = harness->findByText("扫码登录PC端");
    ASSERT_TRUE(title);
    harness->scrollTo(title);
    ASSERT_TRUE(harness->tap(title));
    harness->advance(0.6);
    // The three are the settings list, account security and the scanner.
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(navigation->topViewController()->title(), "扫码登录");
    // The scanner keeps the bottom bar, unlike the Steam binding screen, which is pushed with the
    // bar hidden.
    EXPECT_FALSE(navigation->topViewController()->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    harness->advance(0.6);
}

} // namespace
