/*
 * Drives the package picker through the screen harness against a mock back end and checks which
 * package reaches the payment screen. A test gives open() the list to serve, chooses by tapping a
 * card or typing an amount, then presses "继续" through continueNow(), which reads the package off
 * the pushed controller and pops back. Since that pop returns to the same screen instance, one
 * test can try many amounts in a row, and whatever the field and the cards kept from the last try
 * is still there for the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RechargeFixture.h"
#include "Views/Recharge/PaymentMethodViewController.h"
#include "Views/Recharge/RechargeAmountViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/layout/StackView.h"

namespace {

using namespace rechargetest;

// Writes bonusCoins even though it is 0: the entry that a later test expects not to read has no
// such key.
json package(int64_t id, double amount, int64_t coins) {
    return {{"id", id}, {"amount", amount}, {"coins", coins}, {"bonusCoins", 0}};
}

// The package picker of the web recharge, pushed above a plain first screen.
class RechargeAmountTest : public RechargeScreenTest {
protected:
    // The reply is registered before the push because the screen asks for its packages once shown.
    // The wait is for a total of one request, so a test that opens the screen a second time clears
    // the recorded requests first; otherwise the first load would satisfy it.
    void open(const json& packages) {
        backend().on("GET", "/recharge/packages", MockReply::envelope(packages));
        push(std::make_shared<RechargeAmountViewController>());
        waitForRequests("GET", "/recharge/packages", 1);
    }
    // Null when no card has that id, which the tests use to check that a package is gone.
    ui::View* card(int64_t id) const { return harness->findById(std::to_string(id)); }
    // Types `text` as the amount and presses "继续"; the package the payment screen was given.
    std::optional<RechargePackage> continueWith(const std::string& text) {
        auto* field = harness->find<ui::TextField>();
        // The field keeps its text from one try to the next, so a later amount has to replace what
        // is there instead of being typed after it.
        if (field->text().empty()) harness->typeText(field, text);
        else {
            harness->tap(field);
            harness->replaceText(text);
        }
        return continueNow();
    }
    // Tells a refusal from a success by the depth of the navigation stack: no new screen means
    // nullopt. A new screen that is not the payment screen also gives nullopt, but is still
    // popped, so the stack ends as it began.
    std::optional<RechargePackage> continueNow() {
        const std::size_t depth = navigation->viewControllers().size();
        harness->tap("继续");
        harness->advance(0.5);
        if (navigation->viewControllers().size() == depth) return std::nullopt;
        auto* payment = dynamic_cast<PaymentMethodViewController*>(navigation->topViewController());
        // Copied before the pop, since `payment` is a raw pointer to a controller that the pop
        // takes off the stack.
        std::optional<RechargePackage> given = payment ? payment->package : std::nullopt;
        navigation->popViewController(false);
        harness->advance(0.5);
        return given;
    }
};

TEST_F(RechargeAmountTest, PackagesComeInRowsOfThree) {
    open(json::array({package(1, 6.9, 60), package(2, 30, 300), package(3, 68, 680), package(4, 98, 980)}));
    for (const auto& [id, texts] : std::vector<std::pair<int64_t, std::vector<std::string>>>{
             {1, {"¥6.90", "60 金币"}}, {2, {"¥30.00", "300 金币"}}, {4, {"¥98.00", "980 金币"}}})
        EXPECT_EQ(textsIn(card(id)), texts) << id;
    // Frames are taken in window coordinates so that cards in different rows, whatever views hold
    // them, can be compared.
    const core::Rect first = ScreenHarness::frameInWindow(*card(1));
    const core::Rect third = ScreenHarness::frameInWindow(*card(3));
    const core::Rect fourth = ScreenHarness::frameInWindow(*card(4));
    EXPECT_DOUBLE_EQ(first.origin.y, third.origin.y) << "one row";
    EXPECT_GT(fourth.origin.y, first.origin.y) << "a second row";
    // The width expected is the span from the left edge of card 1 to the right edge of card 3,
    // gaps included, within one point.
    EXPECT_NEAR(fourth.size.width, third.origin.x + third.size.width - first.origin.x, 1) << "alone, across the row";
    EXPECT_TRUE(harness->snapshot("recharge/packages.png"));
}

// A typed amount buys coins at the rate of every package and of the balance: 100 a yuan, a coin a
// cent. Money moves in whole fen: an amount typed past the fen is rounded to it (halves up), and one
// that rounds to nothing is refused like 0.
TEST_F(RechargeAmountTest, ATypedAmountBecomesAPackageOfAHundredCoinsAYuan) {
    // With no packages on offer, the typed text is the only thing that can make a package.
    open(json::array());
    EXPECT_FALSE(continueNow()) << "nothing typed";
    struct Case {
        const char* text;
        // Empty means the amount is refused; `coins` is then not looked at.
        std::optional<double> amount;
        int64_t coins;
    };
    // Worked through: "12.345" is 1234.5 fen, which rounds up to 1235, so 12.35 yuan and 1235
    // coins; "0.004999" is 0.4999 fen, which rounds to 0 and is refused. "19.99" and "0.29" guard
    // against cutting off instead of rounding: as doubles, 19.99 * 100 falls just under 1999 and
    // 0.29 * 100 just under 29. "1e3" and "inf" are refused although a general number parser would
    // take them.
    const Case cases[] = {
        {"100", 100, 10000},
        {"19.99", 19.99, 1999},
        {"12.34", 12.34, 1234},
        {"0.05", 0.05, 5},
        {"8", 8, 800},
        {"0.29", 0.29, 29},
        {".5", 0.5, 50},
        {"12.", 12, 1200},
        {"12.345", 12.35, 1235},
        {"12.344", 12.34, 1234},
        {"19.999", 20, 2000},
        {"0.009", 0.01, 1},
        {"0.005", 0.01, 1},
        {"0.001", std::nullopt, 0},
        {"0.004999", std::nullopt, 0},
        {"0", std::nullopt, 0},
        {"-5", std::nullopt, 0},
        {"6,5", std::nullopt, 0},
        {"1.2.3", std::nullopt, 0},
        {" 5", std::nullopt, 0},
        {".", std::nullopt, 0},
        {"abc", std::nullopt, 0},
        {"1e3", std::nullopt, 0},
        {"1e300", std::nullopt, 0},
        {"inf", std::nullopt, 0},
        {"1000000000001", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<RechargePackage> given = continueWith(c.text);
        // Fatal on a mismatch, so that past the next line both optionals are known to hold a value
        // and can be dereferenced.
        ASSERT_EQ(given.has_value(), c.amount.has_value());
        if (!given) continue;
        // Id 0 marks a typed amount, as opposed to a package from the list.
        EXPECT_EQ(given->id, 0);
        EXPECT_DOUBLE_EQ(given->amount, *c.amount);
        EXPECT_EQ(given->coins, c.coins);
        EXPECT_EQ(given->bonusCoins, 0);
    }
    EXPECT_FALSE(harness->toasts().size()) << "refusals are silent";
}

// What the pay order asks for is the typed amount to the fen, and the field shows that amount once
// it went on; an amount that rounds to nothing orders nothing.
TEST_F(RechargeAmountTest, ATypedAmountIsOrderedToTheFen) {
    backend().on("GET", "/recharge/payment-methods",
                 MockReply::envelope(json::array({{{"id", "alipay"}, {"name", "支付宝"}, {"type", "h5"}}})));
    // The pay address is on the mock's own origin, so following it stays on the loopback back end.
    backend().on("POST", "/recharge/order",
                 MockReply::envelope({{"orderId", "W1"}, {"payUrl", backend().origin() + "/pay/recharge/W1"}}));
    open(json::array());
    struct Case {
        const char* typed;
        std::optional<double> ordered;
        // What the field reads after "继续": the rounded amount if it went on, the text as typed if
        // it was refused. "12.3" stays "12.3" and is not padded to two decimals.
        const char* field;
    };
    const Case cases[] = {
        {"12.345", 12.35, "12.35"},
        {"0.009", 0.01, "0.01"},
        {"12.3", 12.3, "12.3"},
        {"0.001", std::nullopt, "0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* field = harness->find<ui::TextField>();
        harness->tap(field);
        harness->replaceText(c.typed);
        const std::size_t depth = navigation->viewControllers().size();
        // Orders of earlier cases stay recorded, so the wait below is for one more than this
        // count.
        const std::size_t orders = backend().requests("POST", "/recharge/order").size();
        harness->tap("继续");
        harness->advance(0.5);
        // The field can still be read here, under the payment screen, because the picker stays in
        // the stack.
        EXPECT_EQ(field->text(), c.field);
        if (!c.ordered) {
            EXPECT_EQ(navigation->viewControllers().size(), depth) << "nothing goes on";
            continue;
        }
        ASSERT_EQ(navigation->viewControllers().size(), depth + 1);
        waitFor([&] { return harness->findById("alipay"); }, "the payment methods");
        ASSERT_TRUE(harness->tap(harness->findById("alipay")));
        harness->tap("确认支付");
        waitForRequests("POST", "/recharge/order", orders + 1);
        EXPECT_EQ(backend().requests("POST", "/recharge/order").back().json()["amount"], *c.ordered);
        harness->advance(1);
        navigation->popViewController(false);
        harness->advance(0.5);
    }
}

TEST_F(RechargeAmountTest, TheLastChoiceCountsAndIsShownAsChosen) {
    // The ids are out of order on purpose: the third card has id 2, so a choice kept by position
    // would not pass for one kept by id.
    open(json::array({package(1, 6, 60), package(3, 30, 300), package(2, 68, 680)}));
    // A chosen card has both a border and a pale blue background. A card that is not there counts
    // as not marked.
    const auto marked = [&](int64_t id) {
        ui::View* shown = card(id);
        return shown && shown->layer().borderWidth() > 0 &&
               shown->backgroundColor() == ui::Color::systemBlue().withAlphaComponent(0.1);
    };
    EXPECT_FALSE(marked(1) || marked(2) || marked(3)) << "nothing is chosen at first";
    ASSERT_TRUE(harness->tap(harness->findByText("¥30.00")));
    EXPECT_TRUE(marked(3));
    EXPECT_FALSE(marked(1) || marked(2));
    EXPECT_TRUE(harness->snapshot("recharge/packages-chosen.png"));

    std::optional<RechargePackage> given = continueWith("100");
    ASSERT_TRUE(given);
    EXPECT_EQ(given->id, 0) << "the amount typed after the card counts";
    EXPECT_DOUBLE_EQ(given->amount, 100);
    EXPECT_FALSE(marked(3)) << "and the card shows as no longer chosen";

    ASSERT_TRUE(harness->tap(harness->findByText("¥68.00")));
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(harness->find<ui::TextField>()->text(), "") << "the card chosen after the amount replaces it";
    given = continueNow();
    ASSERT_TRUE(given);
    EXPECT_EQ(given->id, 2);
    EXPECT_DOUBLE_EQ(given->amount, 68) << "the choice survives the trip";
    EXPECT_TRUE(marked(2));

    SCOPED_TRACE("a list that does not read leaves the grid empty; a typed amount still goes on");
    // Lets open() wait for the new screen's request and not count the first screen's.
    backend().clearRequests();
    // The entry lacks bonusCoins, which is enough for the whole list not to be shown.
    open(json::array({{{"id", 1}, {"amount", 6}, {"coins", 60}}}));
    EXPECT_FALSE(harness->findContainingText("金币"));
    EXPECT_EQ(continueWith("8")->coins, 800);
}

TEST_F(RechargeAmountTest, OfTwoCardsWithOneIdEitherChoosesTheFirst) {
    // A choice goes by id: the tap lands on the 30 yuan card, but the package handed on is the
    // first with id 1, the one of 6 yuan.
    open(json::array({package(1, 6, 60), package(1, 30, 300)}));
    ASSERT_TRUE(harness->tap(harness->findByText("¥30.00")));
    const std::optional<RechargePackage> given = continueNow();
    ASSERT_TRUE(given);
    EXPECT_DOUBLE_EQ(given->amount, 6);
}

// Shown again, the packages are read again quietly: the cards and the choice stay meanwhile, the
// chosen card stays chosen while it is still offered, and the reply of an earlier return, held
// until after, changes nothing.
TEST_F(RechargeAmountTest, ShownAgainThePackagesAreReadAgainKeepingTheChoice) {
    open(json::array({package(1, 6, 60), package(3, 30, 300)}));
    ASSERT_TRUE(harness->tap(harness->findByText("¥30.00")));
    const auto marked = [&](int64_t id) {
        ui::View* shown = card(id);
        return shown && shown->layer().borderWidth() > 0;
    };
    ASSERT_TRUE(marked(3));

    auto earlier = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/recharge/packages",
                 MockReply::envelope(json::array({package(1, 6, 60), package(3, 30, 300)})).heldUntil(earlier));
    coverAndUncover();
    // The first return's request must have taken the held reply before the next reply is
    // registered, or it could be answered with the newer list.
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the packages are read again";
    EXPECT_TRUE(marked(3)) << "the cards stay meanwhile";

    // Card 1 is withdrawn, card 3 now gives 330 coins where it gave 300, and card 4 is new, so
    // each kind of change can be told apart.
    backend().on("GET", "/recharge/packages",
                 MockReply::envelope(json::array({package(3, 30, 330), package(4, 128, 1280)})));
    coverAndUncover();
    waitFor([&] { return shows("330 金币"); }, "the packages of now");
    EXPECT_TRUE(marked(3)) << "still offered, still chosen";
    EXPECT_FALSE(card(1));
    // 330 and not 300 shows that the package comes from the list read last, not from a copy made
    // when the card was tapped.
    EXPECT_EQ(continueNow()->coins, 330) << "the package as offered now";

    // Released only after the newer list is on screen. Were this older list applied, card 1 would
    // come back and card 4 would go.
    earlier->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_FALSE(card(1)) << "the earlier return's late reply changes nothing";
    EXPECT_TRUE(shows("¥128.00"));
}

} // namespace
