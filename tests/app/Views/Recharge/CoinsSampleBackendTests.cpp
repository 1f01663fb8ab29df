#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Navigation/Screens/Coins.h"
#include "RechargeFixture.h"
#include "Views/Recharge/RechargeViewController.h"

// One unit from the package on sale through the back end's credit to every figure that shows it:
// a coin is a hundredth of a yuan, the bonus included, so the 6800-coin package (¥68, 8 coins on
// top) bought in the recharge centre against the sample back end adds 6808 to the centre's coins,
// ¥68.08 to the wallet's balance and a ¥68 recharge at the top of both lists of recharges.
namespace {

using namespace rechargetest;

class CoinsSampleBackendTest : public RechargeSampleScreenTest {
protected:
    // Bounds for a loaded machine, not waits: each ends as soon as what it waits for is there.
    bool waitUntil(const std::function<bool()>& done) {
        const bool happened = harness->waitUntil(done, 30);
        harness->layout();
        return happened;
    }
    // Pushes `screen` on the stack and lets its loads come in.
    void open(std::shared_ptr<ui::ViewController> screen) {
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
        EXPECT_TRUE(harness->waitForRepliesOnTheirWay(0, 30));
        harness->advance(0.5);
    }
    // The text of the topmost view whose text starts with `prefix` (a list's first row).
    std::optional<std::string> topmost(const std::string& prefix) const {
        std::optional<std::string> found;
        double top = std::numeric_limits<double>::max();
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 const auto text = testsupport::ScreenHarness::text(v);
                 return text && text->starts_with(prefix);
             })) {
            const double y = testsupport::ScreenHarness::frameInWindow(*view).origin.y;
            if (y < top) {
                top = y;
                found = testsupport::ScreenHarness::text(*view);
            }
        }
        return found;
    }
    // The figures that show the sample account's money, read on fresh screens: the wallet's balance
    // and its newest record, then the recharge records' newest row.
    void expectWalletAndRecords(const char* balance, const char* newestRow, const char* newestRecord) {
        open(Screens::makeWallet());
        EXPECT_TRUE(harness->shows(balance));
        EXPECT_EQ(topmost("+"), newestRow);
        open(Screens::makeRechargeRecords());
        EXPECT_EQ(topmost("¥"), newestRecord);
        navigation->popToRootViewController(false);
        harness->advance(0.5);
    }
};

TEST_F(CoinsSampleBackendTest, APackageAndItsBonusAddTheirCoinsToEveryFigure) {
    show(std::make_shared<ui::ViewController>());
    {
        SCOPED_TRACE("before: the sample account's ¥1288.50 and its latest recharge of ¥30");
        expectWalletAndRecords("¥1288.50", "+30.00", "¥30.00");
    }

    open(Screens::makeRecharge());
    EXPECT_TRUE(harness->shows("128,850")) << "¥1288.50 are 128,850 coins";
    ui::View* package = harness->findByText("6800");
    ASSERT_TRUE(package) << "the package of 6800 coins for ¥68";
    EXPECT_TRUE(harness->shows("送8")) << "with 8 coins on top";
    ASSERT_TRUE(harness->scrollTo(package));
    ASSERT_TRUE(harness->tap(package));
    harness->layout();
    ui::View* confirm = harness->findByText("确认支付 ¥68.00(Apple Pay)");
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(harness->scrollTo(confirm));
    ASSERT_TRUE(harness->tap(confirm));
    ASSERT_TRUE(waitUntil([&] { return toastShows("支付成功,正在到账…"); })) << "the store took the payment";
    // The order is polled on the clock: each step sends one query, until one answers it done.
    for (int step = 0; step < 29 && !toastShows("充值成功"); ++step) {
        harness->advance(RechargeViewController::pollInterval);
        EXPECT_TRUE(harness->waitForRepliesOnTheirWay(0, 30));
    }
    ASSERT_TRUE(toastShows("充值成功")) << testing::PrintToString(harness->toastTexts());
    EXPECT_TRUE(waitUntil([&] { return harness->shows("135,658"); })) << "6800 coins and 8 more";
    navigation->popToRootViewController(false);
    harness->advance(0.5);

    SCOPED_TRACE("after: ¥68.08 more, and the ¥68 recharge the newest");
    expectWalletAndRecords("¥1356.58", "+68.00", "¥68.00");
}

} // namespace
