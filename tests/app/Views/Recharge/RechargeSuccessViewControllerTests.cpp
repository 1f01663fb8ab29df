/*
 * Checks the page shown after a recharge: how it writes the amount and the balance, and that its
 * button leads back to the first screen. The figures are set on the controller before it is
 * pushed, since it does not follow later changes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RechargeFixture.h"
#include "Views/Recharge/RechargeSuccessViewController.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

using namespace rechargetest;

class RechargeSuccessTest : public RechargeScreenTest {
protected:
    // A figure left out is not assigned at all, so the first case shows the controller's own
    // defaults.
    std::shared_ptr<RechargeSuccessViewController> success(std::optional<double> amount,
                                                           std::optional<double> balance) {
        auto screen = std::make_shared<RechargeSuccessViewController>();
        if (amount) screen->amount = *amount;
        if (balance) screen->balance = *balance;
        return screen;
    }
};

TEST_F(RechargeSuccessTest, FiguresToTheCent) {
    struct Case {
        std::optional<double> amount, balance;
        const char* amountText;
        const char* balanceText;
    };
    // Two decimals are always written, so 6.9 becomes 6.90. A balance that is not finite shows as
    // --, while 1e20, finite but beyond 64-bit integers, is written out in full.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "充值成功 ¥0.00", "当前余额: ¥0.00"},
        {30, 128.5, "充值成功 ¥30.00", "当前余额: ¥128.50"},
        {6.99, 12345.6, "充值成功 ¥6.99", "当前余额: ¥12345.60"},
        {0.5, 6.9, "充值成功 ¥0.50", "当前余额: ¥6.90"},
        {99.99, 1e9, "充值成功 ¥99.99", "当前余额: ¥1000000000.00"},
        {-0.5, std::numeric_limits<double>::quiet_NaN(), "充值成功 ¥-0.50", "当前余额: ¥--"},
        {1e20, std::numeric_limits<double>::infinity(), "充值成功 ¥100000000000000000000.00", "当前余额: ¥--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amountText);
        push(success(c.amount, c.balance));
        EXPECT_TRUE(shows(c.amountText));
        EXPECT_TRUE(shows(c.balanceText));
        EXPECT_EQ(navigation->topViewController()->title(), "支付成功");
    }
    push(success(30, 128.5));
    EXPECT_TRUE(harness->snapshot("recharge/success.png"));
}

TEST_F(RechargeSuccessTest, TheButtonGoesBackToTheFirstScreenAndLaterFiguresChangeNothing) {
    push(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    auto screen = success(30, 40);
    navigation->pushViewController(screen, false);
    harness->advance(0.5);
    // The fixture's root and the three screens pushed here. Going back a single step would leave
    // three, so the final count of one proves a return to the root.
    ASSERT_EQ(navigation->viewControllers().size(), 4u);
    screen->amount = 99;
    // Gives a late change the chance to reach the label before the old text is checked.
    harness->layout();
    EXPECT_TRUE(shows("充值成功 ¥30.00"));
    ASSERT_TRUE(harness->tap("返回首页"));
    harness->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
