/*
 * Shows AlertDialog's alerts over a root controller in a test screen, presses their buttons by
 * title and counts the callbacks that run. The order is the same throughout: show the dialog,
 * advance the clock, read the alert from the screen, choose an action, then check that the alert
 * is gone. The tests cover the general show() with and without a cancel title, and the two
 * ready-made prompts for login and real-name checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Views/Common/AlertDialog.h"
#include "platform/ui/controllers/AlertAction.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/ScreenHarness.h"

namespace {

struct AlertDialogTest : ::testing::Test {
    void SetUp() override {
        root = std::make_shared<ui::ViewController>();
        screen.setRoot(root);
    }
    // Titles come back in the alert's own order, so comparing them checks button order as well as
    // wording. The alert is dereferenced unchecked, so one must be on screen when this is called.
    std::vector<std::string> actionTitles() const {
        std::vector<std::string> titles;
        for (const auto& action : screen.alert()->actions()) titles.push_back(action->title());
        return titles;
    }

    testsupport::ScreenHarness screen;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(AlertDialogTest, WithoutACancelTitleTheAlertHasOneButtonThatConfirms) {
    int confirmed = 0;
    AlertDialog::show("删除帖子", "确定要删除这条帖子吗？", *root, "确定", std::nullopt, [&] { ++confirmed; });
    screen.advance(1);
    ui::AlertController* alert = screen.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "删除帖子");
    EXPECT_EQ(alert->message(), "确定要删除这条帖子吗？");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"确定"}));
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);

    EXPECT_TRUE(screen.chooseAlertAction("确定"));
    EXPECT_EQ(screen.alert(), nullptr);
    EXPECT_EQ(confirmed, 1);

    // No callbacks at all: the buttons only close the alert.
    AlertDialog::show("提示", "已保存", *root);
    // With just a title and a message, the confirm button falls back to the title "确定", which is
    // why it can be chosen by that name below.
    screen.advance(1);
    EXPECT_TRUE(screen.chooseAlertAction("确定"));
    EXPECT_EQ(screen.alert(), nullptr);
}

TEST_F(AlertDialogTest, CancelRunsItsOwnCallback) {
    int confirmed = 0, cancelled = 0;
    AlertDialog::show(
        "退出登录", "确定要退出吗？", *root, "退出", "再想想", [&] { ++confirmed; }, [&] { ++cancelled; });
    screen.advance(1);
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"退出", "再想想"}));
    // The cancel action sits second, after the confirming one, and carries the Cancel style; index
    // 1 relies on the title check above having found two buttons.
    EXPECT_EQ(screen.alert()->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_TRUE(screen.chooseAlertAction("再想想"));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
}

TEST_F(AlertDialogTest, GatePromptsGoOnOnceOrOnlyClose) {
    struct Case {
        const char* title;
        const char* message;
        const char* goOn;
        // Both prompts share this signature, so a plain function pointer lets one loop body run
        // them.
        void (*show)(ui::ViewController&, AlertDialog::Action);
    };
    const Case cases[] = {
        {"请先登录", "该功能需要登录后使用", "去登录", &AlertDialog::showLoginRequired},
        {"需要实名认证", "该功能需要实名认证后使用", "去认证", &AlertDialog::showRealNameRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // One counter serves both rounds of a case: it must still be 0 after "取消" and become
        // exactly 1 after the second dialog's go-on button, so a callback run by cancelling would
        // show up.
        int wentOn = 0;
        c.show(*root, [&] { ++wentOn; });
        screen.advance(1);
        ASSERT_NE(screen.alert(), nullptr);
        EXPECT_EQ(screen.alert()->title(), c.title);
        EXPECT_EQ(screen.alert()->message(), c.message);
        EXPECT_EQ(actionTitles(), (std::vector<std::string>{c.goOn, "取消"}));
        EXPECT_TRUE(screen.chooseAlertAction("取消"));
        EXPECT_EQ(screen.alert(), nullptr);
        EXPECT_EQ(wentOn, 0);

        c.show(*root, [&] { ++wentOn; });
        screen.advance(1);
        EXPECT_TRUE(screen.chooseAlertAction(c.goOn));
        EXPECT_EQ(screen.alert(), nullptr);
        EXPECT_EQ(wentOn, 1);
    }
}

} // namespace
