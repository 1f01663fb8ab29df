/*
 * Exercises alerts and action sheets through a screen harness: buttons are found by title, tapped,
 * and the clock is advanced through the presentation and dismissal transitions. Handlers append to
 * a log in the fixture, which shows both what was chosen and that it ran after the alert had
 * closed. Other tests measure frames in window coordinates to check button order, the screen's
 * limits and the keyboard, and the last one computes the contrast of button titles in dark and
 * light appearance. An alert has to be closed before the same screen presents the next one, so the
 * looping tests end each round by choosing an action.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/views/Window.h"
#include "support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;
using ui::AlertAction;
using ui::AlertActionStyle;
using ui::AlertController;
using ui::AlertControllerStyle;

// The root controller is a plain one that does the presenting, and the log outlives the alerts
// whose handlers write to it.
class AlertControllerTests : public ::testing::Test {
protected:
    void SetUp() override { h.setRoot(screen); }

    // Returns after the transition has finished, so frames measured next are at rest. A failed
    // ASSERT in here leaves just this helper, and the calling test goes on.
    void present(const std::shared_ptr<AlertController>& alert) {
        screen->present(alert, true);
        h.advance(ui::ViewController::transitionDuration);
        ASSERT_EQ(h.alert(), alert.get());
    }

    ScreenHarness h;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::vector<std::string> log;
};

TEST_F(AlertControllerTests, HandlerRunsOnlyAfterTheAlertHasClosed) {
    auto alert = AlertController::make("删除帖子", "删除后无法恢复");
    // Filled in by the handler, since that is the moment at which the alert must already be gone.
    // Looking afterwards would prove nothing about the order.
    bool closedWhenRun = false;
    alert->addAction(
        AlertAction::make("取消", AlertActionStyle::Cancel, [&](AlertAction&) { log.push_back("cancel"); }));
    alert->addAction(AlertAction::make("删除", AlertActionStyle::Destructive, [&](AlertAction& a) {
        log.push_back(a.title());
        closedWhenRun = screen->presentedViewController() == nullptr;
    }));
    present(alert);
    EXPECT_NE(h.findByText("删除后无法恢复"), nullptr);

    // Passing false leaves the closing transition to the test, which makes it possible to look at
    // the alert while it is being dismissed.
    ASSERT_TRUE(h.chooseAlertAction("删除", false));
    EXPECT_TRUE(log.empty()) << "the handler waits for the dismissal";
    EXPECT_TRUE(alert->isBeingDismissed());
    // A second tap while it closes chooses nothing more.
    h.tap(alert->buttonFor(*alert->action("取消")));
    h.advance(ui::ViewController::transitionDuration);
    // Holds one entry although two buttons were tapped: the first choice stands and the cancel
    // handler does not run.
    EXPECT_EQ(log, (std::vector<std::string>{"删除"}));
    EXPECT_TRUE(closedWhenRun);
    EXPECT_EQ(h.alert(), nullptr);
    EXPECT_EQ(h.findByText("删除后无法恢复"), nullptr);
}

TEST_F(AlertControllerTests, AlertPlacesButtonsAsThePhoneDoes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, AlertActionStyle>> actions;
        bool sideBySide;
        std::vector<std::string> orderOnScreen; // left to right, or top to bottom
    } cases[] = {
        {"two short: side by side, cancel left",
         {{"确定", AlertActionStyle::Default}, {"取消", AlertActionStyle::Cancel}},
         true,
         {"取消", "确定"}},
        {"three: stacked, cancel last",
         {{"取消", AlertActionStyle::Cancel},
          {"拍照", AlertActionStyle::Default},
          {"从相册选择", AlertActionStyle::Default}},
         false,
         {"拍照", "从相册选择", "取消"}},
        {"two long titles: stacked",
         {{"Remove this player from the team", AlertActionStyle::Destructive}, {"Keep", AlertActionStyle::Cancel}},
         false,
         {"Remove this player from the team", "Keep"}},
    };
    // The actions are added in one order and expected on screen in another: in the first case 确定
    // is added first, but 取消 has to stand on the left.
    for (const auto& c : cases) {
        auto alert = AlertController::make("标题", std::nullopt);
        for (const auto& [title, style] : c.actions) alert->addAction(AlertAction::make(title, style));
        present(alert);
        std::vector<ui::Rect> frames;
        for (const auto& title : c.orderOnScreen) {
            frames.push_back(ScreenHarness::frameInWindow(*alert->buttonFor(*alert->action(title))));
        }
        // Compares neighbours in the expected order, starting from the second. Side by side means
        // the same top edge and no overlap in x; stacked means no overlap in y. The 0.01 allows
        // for rounding.
        for (std::size_t i = 1; i < frames.size(); ++i) {
            if (c.sideBySide) {
                EXPECT_EQ(frames[i].minY(), frames[0].minY()) << c.name;
                EXPECT_GE(frames[i].minX(), frames[i - 1].maxX() - 0.01) << c.name;
            } else {
                EXPECT_GE(frames[i].minY(), frames[i - 1].maxY() - 0.01) << c.name;
            }
        }
        // The card sits in the middle of the window.
        const ui::Rect card = ScreenHarness::frameInWindow(*h.findById("alert.card"));
        EXPECT_NEAR(card.midX(), 195, 0.5) << c.name;
        EXPECT_GT(card.minY(), 200) << c.name;
        // Closes the alert so that the screen is free to present the next case's alert.
        h.chooseAlertAction(c.orderOnScreen.back());
        EXPECT_EQ(h.alert(), nullptr) << c.name;
    }
}

TEST_F(AlertControllerTests, ActionSheetKeepsCancelApartAndTapOutsideCancels) {
    auto sheet = AlertController::make(std::nullopt, "选择操作", AlertControllerStyle::ActionSheet);
    for (const char* title : {"举报", "复制链接"}) {
        sheet->addAction(
            AlertAction::make(title, AlertActionStyle::Default, [&](AlertAction& a) { log.push_back(a.title()); }));
    }
    sheet->addAction(
        AlertAction::make("取消", AlertActionStyle::Cancel, [&](AlertAction& a) { log.push_back(a.title()); }));
    // A second cancel action is refused; the anchor is accepted and changes nothing.
    sheet->addAction(AlertAction::make("关闭", AlertActionStyle::Cancel));
    // Two plain actions and the first cancel make 3, so the second cancel has been dropped without
    // an error.
    EXPECT_EQ(sheet->actions().size(), 3u);
    sheet->popoverPresentationController()->setSourceView(screen->view());
    sheet->popoverPresentationController()->setSourceRect({10, 10, 0, 0});
    sheet->popoverPresentationController()->setPermittedArrowDirections(0);
    sheet->addTextField(); // refused: action sheets hold no text fields
    EXPECT_TRUE(sheet->textFields().empty());
    present(sheet);

    const ui::Rect report = ScreenHarness::frameInWindow(*sheet->buttonFor(*sheet->action("举报")));
    const ui::Rect copy = ScreenHarness::frameInWindow(*sheet->buttonFor(*sheet->action("复制链接")));
    const ui::Rect cancel = ScreenHarness::frameInWindow(*sheet->buttonFor(*sheet->action("取消")));
    EXPECT_LT(report.maxY(), copy.maxY());
    // The gap must be more than 4 points, so that cancel reads as a separate block and not as the
    // next row of the list.
    EXPECT_GT(cancel.minY(), copy.maxY() + 4) << "cancel stands apart at the bottom";
    // The window is 844 high, so the cancel button ends at 810, the same lower limit that the test
    // with tall content uses.
    EXPECT_NEAR(cancel.maxY(), 844 - 34, 0.5);
    EXPECT_NEAR(cancel.minX(), 8, 0.5);

    // A tap on the dimmed screen above the sheet chooses cancel, after the sheet has closed.
    h.tapAt({195, 100});
    EXPECT_TRUE(log.empty());
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(log, (std::vector<std::string>{"取消"}));
    EXPECT_EQ(h.alert(), nullptr);

    // Without a cancel action a tap outside does nothing.
    auto plain = AlertController::make("更换战队Logo", "请选择更换方式", AlertControllerStyle::ActionSheet);
    plain->addAction(
        AlertAction::make("从相册选择", AlertActionStyle::Default, [&](AlertAction& a) { log.push_back(a.title()); }));
    present(plain);
    h.tapAt({195, 100});
    // Waits well past a tap's immediate effects, so that a dismissal begun by mistake would have
    // had time to show.
    h.advance(1);
    EXPECT_EQ(h.alert(), plain.get());
    h.chooseAlertAction("从相册选择");
    EXPECT_EQ(log.back(), "从相册选择");
}

TEST_F(AlertControllerTests, ContentTallerThanTheScreenScrollsInsideTheCard) {
    struct Case {
        const char* name;
        AlertControllerStyle style;
        int actions;
        std::string message;
    } cases[] = {
        {"a sheet of twenty games", AlertControllerStyle::ActionSheet, 20, "选择游戏"},
        {"an alert with a long description", AlertControllerStyle::Alert, 2,
         std::string(60, 'x') + std::string(400, '\n')},
    };
    // The content overflows for different reasons: twenty rows of buttons in the sheet, 400 line
    // breaks of message text in the alert. In both the card has to stay between y 47 and y 810.
    for (const auto& c : cases) {
        auto alert = AlertController::make("标题", c.message, c.style);
        for (int i = 0; i < c.actions; ++i) {
            const std::string title = "选项 " + std::to_string(i + 1);
            // The title is captured by value because it is local to this loop round, while the
            // handler runs much later, after the alert has closed.
            alert->addAction(AlertAction::make(title, AlertActionStyle::Default,
                                               [&, title](AlertAction&) { log.push_back(title); }));
        }
        alert->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
        present(alert);
        const ui::Rect card = ScreenHarness::frameInWindow(*h.findById("alert.card"));
        EXPECT_GE(card.minY(), 47) << c.name;
        EXPECT_LE(card.maxY(), 844 - 34) << c.name;
        // The last action lies below the card's edge until the card is scrolled to it.
        const std::string last = "选项 " + std::to_string(c.actions);
        // The choice has to work for an action that starts out of sight. It gives false when the
        // action cannot be reached, and then the round stops here.
        ASSERT_TRUE(h.chooseAlertAction(last)) << c.name;
        EXPECT_EQ(log.back(), last) << c.name;
        EXPECT_EQ(h.alert(), nullptr) << c.name;
    }
}

TEST_F(AlertControllerTests, DisabledActionCannotBeChosenUntilEnabled) {
    auto alert = AlertController::make("确认", std::nullopt);
    auto ok = AlertAction::make("确定", AlertActionStyle::Default, [&](AlertAction&) { log.push_back("ok"); });
    // Disabled before the alert is shown, so the button must pick up the state when it is built.
    // The later setEnabled(true) tests the other path, where a button already on screen has to
    // follow its action.
    ok->setEnabled(false);
    alert->addAction(ok);
    alert->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
    present(alert);
    EXPECT_FALSE(ScreenHarness::isEnabled(*alert->buttonFor(*ok)));
    h.tap(alert->buttonFor(*ok));
    h.advance(1);
    // The tap on the disabled button neither ran the handler nor closed the alert, even after a
    // full second.
    EXPECT_EQ(h.alert(), alert.get());
    ok->setEnabled(true);
    EXPECT_TRUE(ScreenHarness::isEnabled(*alert->buttonFor(*ok)));
    h.chooseAlertAction("确定");
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
}

TEST_F(AlertControllerTests, TextFieldsAreConfiguredFocusedAndReadByTheHandler) {
    auto alert = AlertController::make("加入战队", "请输入邀请码");
    alert->addTextField([](ui::TextField& field) { field.setPlaceholder("邀请码"); });
    alert->addTextField([](ui::TextField& field) {
        field.setPlaceholder("密码");
        field.setSecureTextEntry(true);
    });
    std::vector<std::string> read;
    // Reads the fields after the alert has closed, so they must keep their text until then. The
    // alert is captured by reference, which keeps its own action from becoming another owner of
    // it.
    auto join = AlertAction::make("加入", AlertActionStyle::Default, [&](AlertAction&) {
        for (const auto& field : alert->textFields()) read.push_back(field->text());
    });
    alert->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
    alert->addAction(join);
    // Decides what Return on the last field does. The action has been added to the alert
    // beforehand.
    alert->setPreferredAction(join);
    present(alert);

    ASSERT_EQ(alert->textFields().size(), 2u);
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder()) << "the first field takes the focus";
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // Lets the keyboard finish sliding in before the card is measured; earlier, either of them
    // could still be moving.
    h.advance(ui::Keyboard::animationDuration);
    // The card moves up to stay clear of the keyboard.
    const ui::Rect card = ScreenHarness::frameInWindow(*h.findById("alert.card"));
    EXPECT_LE(card.maxY(), ui::Keyboard::shared().frame().minY());
    EXPECT_EQ(h.findByText("邀请码"), alert->textFields()[0].get());

    // No field is named here: the text goes to the one that has the focus, which is the first.
    h.typeText("A1B2");
    h.pressReturn();
    EXPECT_TRUE(alert->textFields()[1]->isFirstResponder()) << "return moves to the next field";
    h.typeText("pw");
    // Secure entry changes what is displayed and not what is stored: the two dots stand for "pw",
    // which the handler reads in full below.
    EXPECT_EQ(alert->textFields()[1]->displayedText(), "••");
    // Replaces the "A1B2" typed before instead of adding to it, so the handler must see "ZX9".
    ASSERT_TRUE(h.fillAlertTextField(0, "ZX9"));
    EXPECT_EQ(alert->textFields()[0]->text(), "ZX9");

    // Return on the last field chooses the preferred action.
    h.tap(alert->textFields()[1].get());
    h.pressReturn();
    // Return has started the dismissal, but as with a tapped button the handler waits until it is
    // over.
    EXPECT_TRUE(read.empty());
    h.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(read, (std::vector<std::string>{"ZX9", "pw"}));
    EXPECT_EQ(h.alert(), nullptr);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

} // namespace

namespace {

// Turns an sRGB component between 0 and 1 into linear light, with a straight line near black and a
// power curve above it. 0 and 1 stay as they are, while 0.5 becomes about 0.214.
double channelLuminance(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The contrast of `text` (its alpha laid over `surface`) against the opaque `surface`.
double contrastOn(const ui::Color& text, const ui::Color& surface) {
    const double a = text.alpha();
    // The weights add up to 1, so white has luminance 1 and black 0. Green counts most because the
    // eye is most sensitive to it.
    auto luminance = [](double r, double g, double b) {
        return 0.2126 * channelLuminance(r) + 0.7152 * channelLuminance(g) + 0.0722 * channelLuminance(b);
    };
    // The text is blended with the surface before the luminance is taken, since that mix is what
    // reaches the screen. Black at alpha 0.5 on white becomes a mid grey of 0.5.
    const double front =
        luminance(text.red() * a + surface.red() * (1 - a), text.green() * a + surface.green() * (1 - a),
                  text.blue() * a + surface.blue() * (1 - a));
    const double back = luminance(surface.red(), surface.green(), surface.blue());
    // The lighter one goes on top, so the order of the colours does not matter and the result is
    // at least 1. Black on white gives 1.05 / 0.05 = 21, and the grey from half-transparent black
    // on white about 1.05 / 0.264 = 4.0.
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}

} // namespace

TEST_F(AlertControllerTests, ButtonTitlesReadOnTheCardInBothAppearances) {
    for (const ui::UserInterfaceStyle style : {ui::UserInterfaceStyle::Dark, ui::UserInterfaceStyle::Light}) {
        for (const AlertControllerStyle kind : {AlertControllerStyle::Alert, AlertControllerStyle::ActionSheet}) {
            // The four combinations share the same lines of code, so the trace is what tells them
            // apart when a check fails.
            SCOPED_TRACE(std::string(style == ui::UserInterfaceStyle::Dark ? "dark " : "light ") +
                         (kind == AlertControllerStyle::Alert ? "alert" : "action sheet"));
            // Set before the alert is presented, so that it is shown in the wanted appearance from
            // the start.
            h.window().setOverrideUserInterfaceStyle(style);
            screen->view()->setBackgroundColor(ui::Color::systemBackground());
            auto alert = AlertController::make("退出登录", "退出后需要重新登录", kind);
            alert->addAction(AlertAction::make("稍后提醒", AlertActionStyle::Default));
            alert->addAction(AlertAction::make("退出", AlertActionStyle::Destructive));
            auto disabled = AlertAction::make("暂不可用", AlertActionStyle::Default);
            disabled->setEnabled(false);
            alert->addAction(disabled);
            alert->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
            present(alert);

            for (const auto& action : alert->actions()) {
                SCOPED_TRACE(action->title());
                ui::Button* button = alert->buttonFor(*action);
                ASSERT_NE(button, nullptr);
                // Climbs from the button to its nearest ancestor whose identifier starts with
                // "alert.". That finds the surface the title is drawn on, even where cancel has a
                // card apart from the others. Reaching the top without a match gives null and
                // stops the test.
                const ui::View* card = button;
                while (card && !card->accessibilityIdentifier().starts_with("alert.")) card = card->superview();
                ASSERT_NE(card, nullptr);
                // Both colours may depend on the appearance, so they are resolved for the tested
                // style before their components are compared.
                const ui::Color surface = card->backgroundColor()->resolved(style);
                const ui::Color title = button->currentTitleColor().resolved(style);
                // A disabled title may be fainter, but it still has to reach 3.0 so that it can be
                // read; one that can be chosen needs 4.5.
                EXPECT_GE(contrastOn(title, surface), action->isEnabled() ? 4.5 : 3.0);
            }
            // Gathered while the alert is still on screen, because closing it would remove the
            // views concerned. ADD_FAILURE does not stop the test, so several findings can be
            // reported in one run.
            for (const auto& f : h.layoutFindings()) ADD_FAILURE() << f.describe();

            // The next round presents from the same screen, so the test stops if this alert has
            // not gone.
            h.chooseAlertAction("取消");
            ASSERT_EQ(h.alert(), nullptr);
        }
    }
}
