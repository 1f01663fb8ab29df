#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Navigation/Screens/Coins.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/SampleScreenTest.h"

namespace {

using testsupport::ScreenHarness;

// The recharge centre as the wallet opens it, in the main tabs on the window's own size, filled by
// the sample back end: its amounts and methods make the page taller than what shows, and the
// confirm button, which closes the page, starts out of sight.
class RechargePayButtonTest : public testsupport::SampleScreenTest {
protected:
    void openCentre() {
        popToRoot();
        push(Screens::makeRecharge());
    }
    ui::Button* payButton() const {
        return harness->find<ui::Button>([](const ui::Button& button) {
            const auto title = ScreenHarness::text(button);
            return title && (title->starts_with("确认支付") || title->starts_with("请先选择"));
        });
    }
    ui::ScrollView* page() const {
        for (ui::View* up = payButton(); up; up = up->superview())
            if (auto* scrollView = dynamic_cast<ui::ScrollView*>(up)) return scrollView;
        return nullptr;
    }
    // The whole of `view` lies where the user sees the page, `gap` clear of its foot: inside the
    // page's frame on the window and above the tab bar.
    bool wholeInSight(const ui::View& view, double gap = 0) const {
        const core::Rect frame = ScreenHarness::frameInWindow(view);
        const core::Rect shown = ScreenHarness::frameInWindow(*page());
        const double bottom = std::min(shown.maxY(), ScreenHarness::frameInWindow(tabs->tabBar()).minY());
        return frame.minY() >= shown.minY() && frame.maxY() + gap <= bottom;
    }
};

TEST_F(RechargePayButtonTest, AChoiceThatReadiesThePayButtonBringsItIntoView) {
    showTabs(ui::UserInterfaceStyle::Dark, 4);
    // (what the user taps, from the page as it opens; what the ready button then reads): the first
    // and the last amount of the sample's grid, and the store's method after an amount.
    struct Choice {
        std::vector<std::string> taps;
        std::string title;
    };
    const std::vector<Choice> choices = {
        {{"¥6.00"}, "确认支付 ¥6.00(Apple Pay)"},
        {{"¥648.00"}, "确认支付 ¥648.00(Apple Pay)"},
        {{"¥30.00", "Apple Pay"}, "确认支付 ¥30.00(Apple Pay)"},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.title);
        openCentre();
        ASSERT_NE(payButton(), nullptr);
        // The load moved nothing: the page is at its top, the button below what shows.
        EXPECT_EQ(page()->contentOffset().y, 0);
        ASSERT_FALSE(wholeInSight(*payButton())) << "the window shows the whole page: this test shows nothing";
        for (const std::string& tap : choice.taps) {
            ASSERT_TRUE(harness->tap(tap));
            harness->advance(0.5);
        }
        EXPECT_EQ(ScreenHarness::text(*payButton()), choice.title);
        EXPECT_TRUE(wholeInSight(*payButton(), 16)) << "in view, with a gap under it";
        EXPECT_TRUE(harness->shows(choice.title));
    }
    snapshot("recharge/pay-button-in-view.png");
}

// Without an amount the button cannot pay, and choosing the method alone leaves the page where the
// user has it.
TEST_F(RechargePayButtonTest, AChoiceThatLeavesThePayButtonWaitingMovesNothing) {
    showTabs(ui::UserInterfaceStyle::Dark, 4);
    openCentre();
    ASSERT_TRUE(harness->tap("Apple Pay"));
    harness->advance(0.5);
    EXPECT_EQ(ScreenHarness::text(*payButton()), "请先选择金额与支付方式");
    EXPECT_EQ(page()->contentOffset().y, 0);
}

} // namespace
