/*
 * Opens the recharge centre against a mock back end and checks what it makes of balance, amounts
 * and payment methods. The fixture registers a reply for each of the three GET routes, pushes the
 * screen and waits until the requests are in and the loading overlay is gone. The tests then read
 * the grid's cells, the method rows and the confirm button, whose title names the chosen price and
 * method and so stands for the state of both choices. Replies must be registered before the step
 * that makes the screen load. Later tests swap the replies to see what a pull or a return to the
 * screen changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Constants/AppColors.h"
#include "RechargeFixture.h"
#include "Views/Recharge/CoinPackageCell.h"
#include "Views/Recharge/RechargeViewController.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using namespace rechargetest;

// The recharge centre with its three loads answered as given.
class RechargeCentreTest : public RechargeScreenTest {
protected:
    // The replies go in before the push, so the screen's first requests find them. The wait needs
    // both halves: the count can reach 3 before the answers are drawn, and a missing overlay alone
    // would also hold before the loads begin.
    void open(MockReply balance, MockReply amounts, MockReply methods) {
        backend().on("GET", "/user/balance", std::move(balance));
        backend().on("GET", "/recharge/amounts", std::move(amounts));
        backend().on("GET", "/recharge/payment-methods", std::move(methods));
        push(std::make_shared<RechargeViewController>());
        waitFor([&] { return backend().requestCount() >= 3 && !harness->find<LoadingView>(); }, "the three loads");
    }
    // All three loads succeed here. The default balance of 100 yuan reads as "10,000" coins on the
    // page.
    void openWith(const json& amounts, const json& methods, double balance = 100) {
        open(MockReply::envelope(samples::balance(balance)), MockReply::envelope(amounts),
             MockReply::envelope(methods));
    }
    // Rows are found by identifier, for example "recharge.method.2", because a row's text can
    // carry a suffix after the method's name.
    ui::View* methodRow(int64_t id) const { return harness->findById("recharge.method." + std::to_string(id)); }
    ui::CollectionView* grid() const { return harness->find<ui::CollectionView>(); }
    // The texts of the grid's cells, in order.
    std::vector<std::vector<std::string>> cellTexts() const {
        std::vector<std::vector<std::string>> cells;
        for (int item = 0; item < grid()->numberOfItems(0); ++item)
            cells.push_back(textsIn(grid()->cellForItemAt({0, item}).get()));
        return cells;
    }
    // Finds the button by how its title begins, since the rest changes with the choices. "请先选择"
    // begins the title while a choice is missing, "确认支付" once price and method are known. With no
    // such button the result is an empty string, so a comparison fails instead of a null pointer
    // being read.
    std::string confirmTitle() const {
        auto* button = harness->find<ui::Button>([](const ui::Button& b) {
            auto title = ScreenHarness::text(b);
            return title && (title->starts_with("确认支付") || title->starts_with("请先选择"));
        });
        return button ? *ScreenHarness::text(*button) : "";
    }
    // Looks the button up again by its present title on each call, so the result stays right after
    // the title changes. Callers dereference it, so the button must be on screen.
    ui::Button* confirmButton() const {
        return harness->find<ui::Button>([&](const ui::Button& b) { return ScreenHarness::text(b) == confirmTitle(); });
    }
    // Taps the row of method 2 (not the store's) and lets the alert come up.
    void tapOtherMethod() {
        // A failed ASSERT ends this helper but not the test that called it, which is why the
        // caller checks for the alert itself.
        ASSERT_TRUE(harness->tap(methodRow(2)));
        harness->advance(0.5);
    }
    // The cell is found by its price text, so the price must be written as the cell shows it, with
    // two decimals. The layout pass brings the confirm title up to date before it is read.
    void tapAmount(const std::string& price) {
        ASSERT_TRUE(harness->tap(price));
        harness->layout();
    }
};

TEST_F(RechargeCentreTest, TheDefaultMethodAndTheRows) {
    // What a row must look like: `marked` stands for the filled tick, `dimmed` for a method that
    // is turned off.
    struct Row {
        int64_t id;
        std::string text;
        const char* icon;
        bool marked;
        bool dimmed;
    };
    // `confirmAfterTap` is the title once the amount is tapped, with no method tapped. It shows
    // which method the screen chose by itself.
    struct Case {
        const char* name;
        json methods;
        std::vector<Row> rows;
        const char* confirmAfterTap;
    };
    // Apple Pay is chosen even when it is listed second, and an empty list gives a single Apple
    // Pay row with id 1. With methods 3, 4 and 5, where 4 is disabled, no row bears the tick, yet
    // the confirm title names Alipay, the first one listed. Methods outside the store carry
    // "(请前往网页端充值)" after their name, a disabled one "(暂不可用)".
    const Case cases[] = {
        {"App Store only",
         json::array({samples::method(1, "Apple Pay")}),
         {{1, "Apple Pay", "applelogo", true, false}},
         "确认支付 ¥6.00(Apple Pay)"},
        {"支付宝 before Apple Pay",
         json::array({samples::method(2, "支付宝"), samples::method(1, "Apple Pay")}),
         {{2, "支付宝(请前往网页端充值)", "c.circle", false, false}, {1, "Apple Pay", "applelogo", true, false}},
         "确认支付 ¥6.00(Apple Pay)"},
        {"alipay by its code, and a disabled store method",
         json::array(
             {samples::method(3, "Alipay"), samples::method(4, "Apple 月卡", false), samples::method(5, "WeChat")}),
         {{3, "Alipay(请前往网页端充值)", "c.circle", false, false},
          {4, "Apple 月卡(暂不可用)", "applelogo", false, true},
          {5, "WeChat(请前往网页端充值)", "message.circle", false, false}},
         "确认支付 ¥6.00(Alipay)"},
        {"an empty list", json::array(), {{1, "Apple Pay", "applelogo", true, false}}, "确认支付 ¥6.00(Apple Pay)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count again at zero, so the wait for three requests in open() is met by this
        // case's loads and not by those of the case before.
        backend().clearRequests();
        openWith(json::array({samples::amount(1, 6)}), c.methods);
        // The method may already be chosen at this point, but the button stays off until an amount
        // is chosen as well.
        EXPECT_EQ(confirmTitle(), "请先选择金额与支付方式") << "no amount is chosen by the load";
        EXPECT_FALSE(ScreenHarness::isEnabled(*confirmButton()));
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.text);
            ui::View* view = methodRow(row.id);
            ASSERT_TRUE(view);
            EXPECT_EQ(textsIn(view), std::vector<std::string>{row.text});
            // The row's symbols come in a fixed order, the method's icon and then the mark. Other
            // tests rely on this when they read the mark with back().
            EXPECT_EQ(symbolsIn(view),
                      (std::vector<std::string>{row.icon, row.marked ? "checkmark.circle.fill" : "circle"}));
            EXPECT_DOUBLE_EQ(view->alpha(), row.dimmed ? 0.4 : 1.0);
            EXPECT_EQ(view->isUserInteractionEnabled(), !row.dimmed);
            // The label is found by its full text, suffix included, and its colour is read through
            // the cast to Label.
            auto* name = dynamic_cast<ui::Label*>(harness->findByText(row.text));
            // A way turned off is dimmed as a whole: its name in the plain colour still reads then.
            EXPECT_EQ(name->textColor(),
                      row.marked || row.dimmed ? AppColors::textPrimary() : AppColors::textTertiary());
        }
        // The tap supplies the one missing choice, so the title changes to price and method and
        // the button turns on.
        tapAmount("¥6.00");
        EXPECT_EQ(confirmTitle(), c.confirmAfterTap);
        EXPECT_TRUE(ScreenHarness::isEnabled(*confirmButton()));
        EXPECT_DOUBLE_EQ(confirmButton()->alpha(), 1.0);
        // The page is popped before the next case, so that lookups there meet that case's page
        // alone.
        goBack();
    }
}

TEST_F(RechargeCentreTest, AmountCellsShowCoinsPriceAndBonus) {
    openWith(json::array({samples::amount(1, 6), samples::amount(2, 6.99), samples::amount(3, 0.5, 2.7),
                          samples::amount(4, 30, 3.5), samples::amount(5, 0)}),
             json::array({samples::method(1, "Apple Pay")}), 12345.6);
    // Coins count whole yuan at 100 each, with 1 as the least: 6.99 gives 600 just as 6 does, and
    // 0.5 gives 1. The bonus also loses its fraction, 2.7 becoming "送2" and 3.5 "送3", and a
    // package without one has no third text.
    EXPECT_EQ(cellTexts(), (std::vector<std::vector<std::string>>{
                               {"600", "¥6.00"}, {"600", "¥6.99"}, {"1", "¥0.50", "送2"}, {"3000", "¥30.00", "送3"}}))
        << "an amount of 0 is left out while others are above it; prices to the cent";
    // Unlike a package, the balance keeps its cents: 12345.6 yuan becomes 1,234,560 coins, not
    // 1,234,500.
    EXPECT_TRUE(shows("1,234,560")) << "the balance in the coins the grid sells, 100 a yuan, grouped";
    // The cells for ¥6.00 and ¥6.99 both read 600 coins, so the price is what tells them apart, in
    // the tap and in the title.
    tapAmount("¥6.99");
    EXPECT_EQ(confirmTitle(), "确认支付 ¥6.99(Apple Pay)");
    tapAmount("¥30.00");
    EXPECT_EQ(confirmTitle(), "确认支付 ¥30.00(Apple Pay)");
    EXPECT_TRUE(harness->snapshot("recharge/centre.png"));
    goBack();

    SCOPED_TRACE("only amounts of 0 or less: all shown");
    // With no amount above 0 the filter would leave the grid empty, so here the amounts stay.
    openWith(json::array({samples::amount(1, 0), samples::amount(2, -5)}), json::array());
    // 0 and -5 yuan both come out at the least value of 1 coin, while the price is printed as it
    // was sent.
    EXPECT_EQ(cellTexts(), (std::vector<std::vector<std::string>>{{"1", "¥0.00"}, {"1", "¥-5.00"}}));
}

TEST_F(RechargeCentreTest, FiguresNoIntegerHoldsDoNotFail) {
    // The package is filled in the order id, coins, price in yuan, bonus coins.
    struct Case {
        Recharge::CoinPackage package;
        std::vector<std::string> texts;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Converting NaN, an infinity or a double beyond the range of int64_t to an integer is
    // undefined in C++, so the helpers must settle such values before the cast. NaN ends at 1 coin
    // and no bonus; infinity and 1e20 end at the largest int64_t, 9223372036854775807. The price
    // reads "¥--" when it is not finite, but 1e20 is finite and is printed in full. A bonus of
    // minus infinity shows no bonus text.
    const Case cases[] = {
        {{1, Recharge::coinsForAmount(nan), nan, Recharge::bonusCoins(nan)}, {"1", "¥--"}},
        {{2, Recharge::coinsForAmount(inf), inf, Recharge::bonusCoins(inf)},
         {"9223372036854775807", "¥--", "送9223372036854775807"}},
        {{3, Recharge::coinsForAmount(1e20), 1e20, Recharge::bonusCoins(-inf)},
         {"9223372036854775807", "¥100000000000000000000.00"}},
    };
    for (const Case& c : cases) {
        // The cell is configured and shown on its own, without the recharge screen, so these
        // figures reach it directly and not by way of JSON, which has no NaN or infinity.
        auto cell = std::make_shared<Recharge::CoinPackageCell>();
        cell->configure(c.package, false);
        harness->show(cell);
        EXPECT_EQ(textsIn(cell.get()), c.texts);
    }
    // Adding a bonus of 5 to the largest int64_t would overflow, which is undefined for signed
    // integers, so the sum stops at the maximum.
    EXPECT_EQ((Recharge::CoinPackage{1, std::numeric_limits<int64_t>::max(), 0, 5}).totalCoins(),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ((Recharge::CoinPackage{1, 600, 6, 60}).totalCoins(), 660);
    // A balance in yuan holds its cents in coins (0.29 is 28.999... hundredths in binary).
    EXPECT_EQ(Recharge::coinsInBalance(0.29), 29);
    // A negative balance keeps its sign and its fraction: -12.5 yuan is -1250 coins, with no lower
    // limit of 1 as packages have.
    EXPECT_EQ(Recharge::coinsInBalance(-12.5), -1250);
    EXPECT_EQ(Recharge::coinsInBalance(1e20), std::numeric_limits<int64_t>::max());
    // The lower limit is the negated maximum, one above the smallest int64_t, so the result can be
    // negated without overflow.
    EXPECT_EQ(Recharge::coinsInBalance(-1e20), -std::numeric_limits<int64_t>::max());
}

// Tapping a method that is not the store's raises an alert instead of choosing it. The two answers
// to the alert are tried in turn, then the address behind the second one.
TEST_F(RechargeCentreTest, AnotherMethodExplainsAndOffersTheWebRechargeCentre) {
    openWith(json::array({samples::amount(1, 6)}),
             json::array({samples::method(1, "Apple Pay"), samples::method(2, "支付宝")}));
    tapOtherMethod();
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(),
              "根据 App Store 规则,iOS App 内仅支持 Apple Pay。\n如需使用其他支付渠道,请前往网页端充值中心操作。");
    ASSERT_TRUE(harness->chooseAlertAction("知道了"));
    // "知道了" just closes the alert; no address is opened.
    EXPECT_TRUE(harness->openedURLs().empty());
    EXPECT_EQ(symbolsIn(methodRow(1)).back(), "checkmark.circle.fill") << "the choice stays";

    tapOtherMethod();
    ASSERT_TRUE(harness->chooseAlertAction("打开网页"));
    // The address is built from the back end's origin, without the API path of its base URL.
    EXPECT_EQ(harness->openedURLs(), std::vector<std::string>{backend().origin() + "/cs/recharge"});

    struct Case {
        const char* base;
        const char* address;
    };
    const Case cases[] = {
        {"https://api.quenvaro.example/api/v1", "https://api.quenvaro.example/cs/recharge"},
        {"http://127.0.0.1:8080/api/v1/api/v1", "http://127.0.0.1:8080/cs/recharge"},
        {"ftp://files.example/api/v1", "ftp://files.example/cs/recharge"},
    };
    for (const Case& c : cases) EXPECT_EQ(RechargeViewController::externalRechargeAddress(c.base), c.address);
    // Set while the page is already up, so the address must be worked out from the base URL in
    // force when the alert is answered.
    NetworkService::setBaseURLOverride("ftp://files.example/api/v1");
    tapOtherMethod();
    ASSERT_TRUE(harness->chooseAlertAction("打开网页"));
    // The override is static, outside the screen and the fixture, so it goes back to the mock back
    // end before the checks, whatever they find.
    NetworkService::setBaseURLOverride(backend().baseURL());
    // The list keeps the address opened earlier in this test, so a count of 1 means that the ftp
    // one added nothing.
    EXPECT_EQ(harness->openedURLs().size(), 1u) << "only http and https open";
    EXPECT_TRUE(toastShows("无法打开充值网页"));
}

// Each failure is told as its own. Amounts that could not be had leave nothing to buy: the failure
// and its retry take the page's place, and say it alone; methods that could not be read say so.
TEST_F(RechargeCentreTest, EachFailureIsToldAsItsOwn) {
    struct Case {
        const char* name;
        bool balanceFails, amountsFail, methodsFail, noAmounts;
        const char* toast; // none where the failure page says it
        // What the card shows, over that many method rows; none for the failure page.
        const char* balanceText;
        std::size_t rows;
        const char* notice; // under the amounts' heading while none shows
    };
    // Amounts that fail outweigh the rest: the failure page comes and no toast does. If the
    // balance fails, the toast's opening words depend on whether there is an amount to buy, while
    // the reason after the colon is the reply's own message. Methods that fail leave no row at
    // all, unlike an empty list, which gives the Apple Pay row.
    const Case cases[] = {
        {"the amounts fail: the failure page", false, true, false, false, nullptr, nullptr, 0, nullptr},
        {"the balance fails: unknown, not 0", true, false, false, false, "金币余额加载失败:余额维护中", "--", 1,
         nullptr},
        {"the balance fails, no amount is on offer", true, false, false, true, "充值功能暂时不可用:余额维护中", "--", 1,
         "暂无可选的充值金额"},
        {"the methods fail", false, false, true, false, "支付方式加载失败:方式维护中", "10,000", 0, nullptr},
        {"all fail: the failure page", true, true, true, false, nullptr, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes down the last case's toast and gives it a second to go, since the checks below
        // count the toasts on screen.
        Toast::hide();
        harness->advance(1);
        backend().clearRequests();
        // A failing reply carries no data, just the message that the toast repeats after its
        // colon.
        auto failure = [](const char* message) { return MockReply::envelope(nullptr, 400, message, 400); };
        const json amounts = c.noAmounts ? json::array() : json::array({samples::amount(1, 6)});
        open(c.balanceFails ? failure("余额维护中") : MockReply::envelope(samples::balance(100)),
             c.amountsFail ? failure("金额维护中") : MockReply::envelope(amounts),
             c.methodsFail ? failure("方式维护中")
                           : MockReply::envelope(json::array({samples::method(1, "Apple Pay")})));
        if (c.toast) {
            EXPECT_TRUE(toastShows(c.toast)) << testing::PrintToString(harness->toastTexts());
            EXPECT_EQ(harness->toastTexts().size(), 1u) << "one toast a load";
        } else {
            EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
        }
        // A null `balanceText` marks the cases in which the failure page stands in for the card.
        if (c.balanceText) {
            EXPECT_TRUE(shows(c.balanceText));
            EXPECT_FALSE(shows("重试"));
        } else {
            EXPECT_TRUE(shows("充值功能暂时不可用"));
            EXPECT_TRUE(shows("重试")) << "the failure page, with a retry";
        }
        // No amount is tapped in this test, so the confirm button names no method and the matches
        // come from the method rows alone.
        EXPECT_EQ(harness->findAllContainingText("Apple Pay").size(), c.rows);
        EXPECT_FALSE(shows("充值金额加载失败，下拉刷新重试")) << "no pull-to-retry words";
        EXPECT_EQ(shows("暂无可选的充值金额"), c.notice != nullptr);
        EXPECT_FALSE(harness->find<LoadingView>()) << "the overlay ends on every outcome";
        // This must match a whole text, not a part of one, because "10,000" is on screen when just
        // the methods fail.
        EXPECT_FALSE(shows("0")) << "no real-looking zero for a balance not known";
        goBack();
    }
}

TEST_F(RechargeCentreTest, APullLoadsAgainAndKeepsTheChoicesStillOnOffer) {
    // The replies are used in order: the first load gets the failure, the pull gets 250 yuan. The
    // other two routes have one reply that answers both loads.
    backend().on("GET", "/user/balance",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "余额维护中", 400),
                                        MockReply::envelope(samples::balance(250))});
    backend().on("GET", "/recharge/amounts",
                 MockReply::envelope(json::array({samples::amount(1, 6), samples::amount(2, 30)})));
    backend().on("GET", "/recharge/payment-methods",
                 MockReply::envelope(json::array({samples::method(1, "Apple Pay"), samples::method(4, "Apple 月卡")})));
    push(std::make_shared<RechargeViewController>());
    // The same wait as in open(), written out because the balance route takes a list of replies
    // here.
    waitFor([&] { return backend().requestCount() >= 3 && !harness->find<LoadingView>(); }, "the three loads");
    EXPECT_TRUE(shows("--"));
    EXPECT_TRUE(toastShows("金币余额加载失败:余额维护中"));
    // Neither this amount nor method 4 is the first of its list, so a refresh that fell back to
    // the first entries would show in the title.
    tapAmount("¥30.00");
    ASSERT_TRUE(harness->tap(methodRow(4)));
    harness->layout();
    EXPECT_EQ(confirmTitle(), "确认支付 ¥30.00(Apple 月卡)");
    EXPECT_TRUE(harness->snapshot("recharge/centre-balance-unknown.png"));

    // The grid is a scroll view too, so it is ruled out by type to reach the page's own scroll
    // view, which holds the refresh control.
    auto* page = harness->find<ui::ScrollView>(
        [](const ui::ScrollView& s) { return !dynamic_cast<const ui::CollectionView*>(&s); });
    ASSERT_TRUE(page && page->refreshControl());
    harness->pullToRefresh(*page);
    EXPECT_FALSE(harness->find<LoadingView>()) << "the pull shows the load";
    // Three requests from the first load and three from the pull make six. The count tells that
    // they were made, not that their answers are drawn, hence settle() after it.
    waitFor([&] { return backend().requestCount() >= 6; }, "the loads again");
    settle();
    // 250 yuan at 100 coins each; this takes the place of the "--" left by the failed first load.
    EXPECT_TRUE(shows("25,000")) << "a pull reads the balance again";
    EXPECT_FALSE(page->refreshControl()->isRefreshing());
    EXPECT_EQ(confirmTitle(), "确认支付 ¥30.00(Apple 月卡)") << "the choices stand";
    EXPECT_EQ(symbolsIn(methodRow(4)).back(), "checkmark.circle.fill");
}

// Back on the centre (from the web recharge centre or a screen above), the balance, the amounts and
// the methods are read again quietly: the page and its choices stay meanwhile, the answers replace
// them, and the replies of an earlier return, held until after, change nothing.
TEST_F(RechargeCentreTest, ShownAgainTheCentreIsReadAgainQuietly) {
    const json methods = json::array({samples::method(1, "Apple Pay")});
    openWith(json::array({samples::amount(1, 6), samples::amount(2, 30)}), methods);
    tapAmount("¥30.00");
    ASSERT_EQ(confirmTitle(), "确认支付 ¥30.00(Apple Pay)");

    // One gate holds all three replies, so the whole answer to the first return can be let through
    // at a chosen moment.
    auto gate = std::make_shared<testsupport::MockGate>();
    // The held replies repeat the old figures, 100 yuan and two amounts. If they were applied
    // late, the page would visibly go back.
    backend().on("GET", "/user/balance", MockReply::envelope(samples::balance(100)).heldUntil(gate));
    backend().on("GET", "/recharge/amounts",
                 MockReply::envelope(json::array({samples::amount(1, 6), samples::amount(2, 30)})).heldUntil(gate));
    backend().on("GET", "/recharge/payment-methods", MockReply::envelope(methods).heldUntil(gate));
    coverAndUncover();
    // The first return's requests must have met the held replies before the routes are given new
    // ones below; otherwise they could be answered with the newer figures and nothing would be
    // left to arrive late.
    ASSERT_TRUE(backend().waitForHeldReplies(3)) << "shown again, the page is read again";
    EXPECT_FALSE(harness->find<LoadingView>()) << "quietly";
    EXPECT_TRUE(shows("10,000"));
    EXPECT_EQ(grid()->numberOfItems(0), 2);

    // What the back end says once a recharge went through on the web.
    backend().on("GET", "/user/balance", MockReply::envelope(samples::balance(250)));
    // A third amount makes the new answer differ from the held one in the grid as well as in the
    // balance.
    backend().on(
        "GET", "/recharge/amounts",
        MockReply::envelope(json::array({samples::amount(1, 6), samples::amount(2, 30), samples::amount(3, 68)})));
    backend().on("GET", "/recharge/payment-methods", MockReply::envelope(methods));
    coverAndUncover();
    // Waits for the contents and not for a number of requests, because the replies of the first
    // return are still held.
    waitFor([&] { return shows("25,000") && grid()->numberOfItems(0) == 3; }, "the centre of now");
    EXPECT_EQ(confirmTitle(), "确认支付 ¥30.00(Apple Pay)") << "the choice stands";

    // Opened once the newer answers are on screen, which puts the older replies last in time.
    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_TRUE(shows("25,000")) << "the earlier return's late replies change nothing";
    EXPECT_FALSE(shows("10,000"));
    EXPECT_EQ(grid()->numberOfItems(0), 3);
    EXPECT_TRUE(harness->toastTexts().empty());
    EXPECT_FALSE(harness->find<LoadingView>());
}

} // namespace
