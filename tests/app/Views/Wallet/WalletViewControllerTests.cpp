/*
 * Checks the wallet screen against a mock back end: the balance card, the record rows, failed
 * loads, pull to refresh, returns from the recharge centre and the action buttons. The tests
 * register replies for the two wallet paths, push the screen above a plain one, wait for the
 * requests and the loading overlay, then read labels, icons, toasts and the navigation stack. A
 * reply registered later on the same path takes over for the requests that follow, which is how
 * retries, pulls and returns get other figures. Where the order of answers matters, a gate holds a
 * reply until the test opens it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Constants/AppColors.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/Toast.h"
#include "Views/Wallet/WalletRecordCell.h"
#include "Views/Wallet/WalletViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/RechargeSamples.h"

namespace {

namespace samples = testsupport::recharge;
using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* balancePath = "/user/balance";
constexpr const char* recordsPath = "/recharge/records";

// The wallet pushed above a plain first screen, its two loads answered as given.
class WalletTest : public posttest::PostScreenTest {
protected:
    // Both replies have to be registered before the push, since the screen starts its loads when
    // it appears. The plain controller underneath gives goBack() somewhere to return to.
    void open(MockReply balance, MockReply records) {
        backend().on("GET", balancePath, std::move(balance));
        backend().on("GET", recordsPath, std::move(records));
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<WalletViewController>(), false);
        harness->advance(0.1);
        waitForLoads(2);
    }
    // For loads that both succeed: an envelope given only its data stands for a success, while the
    // failing replies in the tests add a code and a message.
    void openWith(const json& balance, const json& records) {
        open(MockReply::envelope(balance), MockReply::envelope(records));
    }
    // `requests` is the total since the back end's requests were last cleared, not the number
    // still to come: a first load needs 2 and a reload after it needs 4. Both conditions are
    // needed, because before the requests go out there may be no overlay yet, and once they are
    // out their replies may still be pending.
    void waitForLoads(std::size_t requests) {
        waitFor([&] { return backend().requestCount() >= requests && !harness->find<LoadingView>(); }, "the loads");
        settle();
    }
    ui::TableView* list() const { return harness->find<ui::TableView>(); }
    // Gives null when the cell is of another type, so callers assert on it before use.
    std::shared_ptr<Wallet::WalletRecordCell> row(int index) const {
        return std::dynamic_pointer_cast<Wallet::WalletRecordCell>(list()->cellForRowAt({0, index}));
    }
    // A label of the cell whose text satisfies `wanted`.
    static ui::Label* labelIn(ui::View& root, const std::function<bool(const std::string&)>& wanted) {
        // The view itself is tested before its children and the search goes depth first, so the
        // first match in subview order wins.
        if (auto* label = dynamic_cast<ui::Label*>(&root); label && wanted(label->text())) return label;
        for (const auto& child : root.subviews())
            if (ui::Label* found = labelIn(*child, wanted)) return found;
        return nullptr;
    }
    static ui::ImageView* iconIn(ui::View& root) {
        // Image views without a symbol name are passed over and the search goes on below them, so
        // a plain picture in the cell is not taken for the state icon.
        if (auto* image = dynamic_cast<ui::ImageView*>(&root); image && !ScreenHarness::symbolName(*image).empty())
            return image;
        for (const auto& child : root.subviews())
            if (ui::ImageView* found = iconIn(*child)) return found;
        return nullptr;
    }
    std::string topTitle() const { return navigation->topViewController()->title(); }
    void goBack() {
        navigation->popViewController(false);
        harness->advance(0.5);
    }
};

// The third argument of each record is its state. The expected rows below show 1 and 2 as paid, 0
// as waiting for payment, 3 as cancelled, 4 as refunded and 9 as a state the client does not know.
TEST_F(WalletTest, TheCardAndEveryRowReceived) {
    json records = json::array({
        samples::record(1, 30, 2, "alipay"),
        samples::record(2, 0, 0, "apple"),
        samples::record(3, -12.5, 3, "wechat"),
        samples::record(4, 6.99, 1, "apple"),
        samples::record(5, 68, 0, "wechat"),
        samples::record(6, 128, 2, "alipay"),
        samples::record(7, 30, 4, "alipay"),
        samples::record(8, 30, 9, "wechat"),
    });
    openWith(samples::balance(1234.5, 0), records);
    EXPECT_TRUE(harness->findByText("¥1234.50")) << "to the cent, no grouping";
    EXPECT_TRUE(harness->findByText("0 积分"));
    const auto recordsAsked = backend().requests("GET", recordsPath);
    // The size is asserted, not just expected, because the next lines index the first request. It
    // also shows that opening the page asks for the records once.
    ASSERT_EQ(recordsAsked.size(), 1u);
    EXPECT_EQ(recordsAsked[0].queryValue("page"), "1");
    EXPECT_EQ(recordsAsked[0].queryValue("page_size"), "20");

    // Paid rows are money in; a recharge still waiting for its payment, cancelled, refunded or in a
    // state the client does not know moved no money and says so in words and colour.
    struct Row {
        const char* title;
        const char* amount;
        const ui::Color& amountColour;
        const char* icon;
        const ui::Color& iconColour;
    };
    // Same order as the records above. Only paid rows get a plus sign: 30 in state 2 reads
    // "+30.00", while the same 30 in state 4 reads "30.00". A negative amount keeps its own sign,
    // as -12.5 becomes "-12.50", and the paid rows carry no suffix after the method's name.
    const Row rows[] = {
        {"支付宝 充值", "+30.00", AppColors::success(), "arrow.down.circle.fill", AppColors::success()},
        {"苹果支付 充值 · 待支付", "0.00", AppColors::warning(), "clock.fill", AppColors::warning()},
        {"微信支付 充值 · 已取消", "-12.50", AppColors::textTertiary(), "xmark.circle.fill", AppColors::textTertiary()},
        {"苹果支付 充值", "+6.99", AppColors::success(), "arrow.down.circle.fill", AppColors::success()},
        {"微信支付 充值 · 待支付", "68.00", AppColors::warning(), "clock.fill", AppColors::warning()},
        {"支付宝 充值", "+128.00", AppColors::success(), "arrow.down.circle.fill", AppColors::success()},
        {"支付宝 充值 · 已退款", "30.00", AppColors::textTertiary(), "minus.circle.fill", AppColors::textTertiary()},
        {"微信支付 充值 · 未知", "30.00", AppColors::textTertiary(), "questionmark.circle.fill",
         AppColors::textTertiary()},
    };
    // Stops the test if the counts differ, since the loop uses one index for both the table and
    // the expected rows.
    ASSERT_EQ(list()->numberOfRows(0), static_cast<int>(std::size(rows)));
    for (int index = 0; index < static_cast<int>(std::size(rows)); ++index) {
        SCOPED_TRACE(index);
        auto cell = row(index);
        ASSERT_TRUE(cell);
        const Row& expected = rows[index];
        EXPECT_TRUE(labelIn(*cell, [&](const std::string& t) { return t == expected.title; }));
        // Found by its exact text, so a wrong sign or wrong decimals make the search fail before
        // the colour is compared.
        ui::Label* amount = labelIn(*cell, [&](const std::string& t) { return t == expected.amount; });
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->textColor(), expected.amountColour);
        ui::ImageView* icon = iconIn(*cell);
        ASSERT_TRUE(icon);
        EXPECT_EQ(ScreenHarness::symbolName(*icon), expected.icon);
        EXPECT_EQ(icon->tintColor(), expected.iconColour);
        // The wording depends on how old the record is when the test runs, so both forms are
        // accepted: a text ending in "前" (ago) or "刚刚" (just now).
        EXPECT_TRUE(labelIn(*cell, [](const std::string& t) { return t.ends_with("前") || t == "刚刚"; }))
            << "the time, relative";
    }

    // The table is as tall as its eight rows together, so it has nothing to scroll by itself; the
    // page around it does the scrolling.
    EXPECT_DOUBLE_EQ(list()->bounds().height(), std::size(rows) * WalletViewController::rowHeight)
        << "every row within the page";
    // The last row is the one furthest down, so reaching it shows that the page scrolls to the end
    // of the list.
    ASSERT_TRUE(harness->scrollTo(harness->findByText("微信支付 充值 · 未知")));
    EXPECT_TRUE(ScreenHarness::isVisible(*harness->findByText("微信支付 充值 · 未知")));
    // A table view is a scroll view too, so the predicate leaves tables out to find the page
    // itself. Going back to the top gives the snapshot a fixed position after the scroll above.
    harness->scrollTo(
        *harness->find<ui::ScrollView>([](const ui::ScrollView& s) { return !dynamic_cast<const ui::TableView*>(&s); }),
        {0, 0});
    EXPECT_TRUE(harness->snapshot("wallet/wallet.png"));
    EXPECT_TRUE(harness->toastTexts().empty());

    // The stack holds the plain first screen and the wallet; a third controller would mean that
    // the tap opened something.
    ASSERT_TRUE(harness->tap(row(0).get()));
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a row opens nothing";
}

// Runs four combinations of a failing and a succeeding load. One failure keeps the page with a
// toast that carries the service's message; two failures give the failure page and no toast. What
// could not be read must look different from a zero balance or an empty list.
TEST_F(WalletTest, AnUnknownBalanceOrAnEmptyListAfterAFailureIsShownWithTheFailure) {
    const MockReply balanceFails = MockReply::envelope(nullptr, 1001, "余额服务繁忙");
    const MockReply recordsFail = MockReply::envelope(nullptr, 1002, "记录服务繁忙");
    const json rows = json::array({samples::record(1, 30, 2)});
    struct Case {
        const char* name;
        MockReply balance;
        MockReply records;
        // What the card shows, over that many rows; none when the failure takes the page's place.
        const char* balanceText;
        const char* pointsText;
        int rowCount;
        // What the list's place says when it has no row; none when it has rows.
        const char* notice;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"the balance fails, rows arrive",
         balanceFails,
         MockReply::envelope(rows),
         "--",
         "-- 积分",
         1,
         nullptr,
         {"钱包数据加载失败:余额服务繁忙"}},
        {"the balance arrives, no rows",
         MockReply::envelope(samples::balance(8.5, 120)),
         MockReply::envelope(json::array()),
         "¥8.50",
         "120 积分",
         0,
         "暂无交易记录",
         {}},
        {"the records fail",
         MockReply::envelope(samples::balance(8.5, 120)),
         recordsFail,
         "¥8.50",
         "120 积分",
         0,
         "交易记录加载失败，下拉刷新重试",
         {"钱包数据加载失败:记录服务繁忙"}},
        {"both fail: the failure page says it, alone", balanceFails, recordsFail, nullptr, nullptr, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts waited for below are totals, so without this the requests of the previous
        // case would satisfy them at once.
        backend().clearRequests();
        // The records answer once the balance's reply has been handled, so that it is the first.
        auto balanceShown = std::make_shared<testsupport::MockGate>();
        // A copy, because the cases are const and the gate is set on the reply itself.
        MockReply records = c.records;
        records.heldUntil(balanceShown);
        backend().on("GET", balancePath, c.balance);
        backend().on("GET", recordsPath, records);
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<WalletViewController>(), false);
        harness->advance(0.1);
        // One held reply means that the records request has arrived and is parked. With the
        // balance request seen as well, settle() lets its answer be handled, and only then does
        // the gate let the records through.
        ASSERT_TRUE(backend().waitForHeldReplies(1));
        waitForRequests("GET", balancePath, 1);
        settle();
        balanceShown->open();
        waitForLoads(2);
        EXPECT_EQ(harness->toastTexts(), c.toasts);
        // The toasts have been compared by now; taking them away leaves the checks and the
        // snapshot below with the page alone.
        Toast::hide();
        harness->advance(1);
        // A null balanceText marks the case where the failure page is expected, so pointsText is
        // only read when the card is shown.
        if (c.balanceText) {
            EXPECT_TRUE(harness->shows(c.balanceText));
            EXPECT_TRUE(harness->shows(c.pointsText));
            EXPECT_TRUE(harness->shows("近期交易"));
            EXPECT_FALSE(harness->shows("重试"));
            ASSERT_TRUE(list());
            EXPECT_EQ(list()->numberOfRows(0), c.rowCount);
        } else {
            EXPECT_TRUE(harness->shows("钱包数据加载失败"));
            EXPECT_TRUE(harness->shows("重试")) << "the failure page, with a retry";
            EXPECT_FALSE(harness->shows("近期交易"));
        }
        // Holds in all four cases: a failed balance has to read "--" or give way to the failure
        // page, never fall back to a formatted zero.
        EXPECT_FALSE(harness->findByText("¥0.00")) << "no real-looking zero for what is not known";
        const std::string notice = c.notice ? c.notice : "";
        if (c.notice) {
            EXPECT_TRUE(harness->shows(notice));
        }
        // The words for an empty list are allowed only when the records arrived and were empty.
        // After a failed records load they would tell users that they have no transactions.
        if (notice != "暂无交易记录") {
            EXPECT_FALSE(harness->shows("暂无交易记录")) << "a list not had is not an empty one";
        }
        // The cases are told apart by address, so only the first one, with its unknown balance
        // above a real row, is pictured.
        if (&c == &cases[0]) {
            EXPECT_TRUE(harness->snapshot("wallet/balance-unknown.png"));
        }
        goBack();
        harness->advance(5);
    }
}

// A load that brought nothing puts the failure and its retry in the page's place; the retry reads
// the page again, and what it brings replaces the failure page.
TEST_F(WalletTest, AFailedLoadIsAFailurePageWhoseRetryReadsAgain) {
    // open() waits for requests and the overlay, not for success, so it returns normally with both
    // loads failed.
    open(MockReply::envelope(nullptr, 1001, "余额服务繁忙"), MockReply::envelope(nullptr, 1002, "记录服务繁忙"));
    settle();
    Toast::hide();
    harness->advance(1);
    EXPECT_TRUE(harness->shows("钱包数据加载失败"));
    EXPECT_FALSE(harness->shows("交易记录加载失败，下拉刷新重试")) << "no pull-to-retry words over an empty page";
    EXPECT_TRUE(harness->snapshot("wallet/failed.png"));

    // The new replies must be in place before the tap, or the retry would meet the same failures
    // again.
    backend().on("GET", balancePath, MockReply::envelope(samples::balance(12, 3)));
    backend().on("GET", recordsPath, MockReply::envelope(json::array({samples::record(1, 10, 2)})));
    ASSERT_TRUE(harness->tap("重试"));
    // Two requests from the first load and two from the retry.
    waitForLoads(4);
    EXPECT_TRUE(harness->shows("¥12.00"));
    EXPECT_TRUE(harness->shows("3 积分"));
    EXPECT_EQ(list()->numberOfRows(0), 1);
    EXPECT_FALSE(harness->shows("重试"));
}

// A pull that fails keeps what the page shows and says why, with no failure page over it.
TEST_F(WalletTest, AFailedPullKeepsTheCardAndTheRows) {
    openWith(samples::balance(100, 50), json::array({samples::record(1, 10, 2)}));
    backend().on("GET", balancePath, MockReply::envelope(nullptr, 1001, "余额服务繁忙"));
    backend().on("GET", recordsPath, MockReply::envelope(nullptr, 1002, "记录服务繁忙"));
    auto* page =
        harness->find<ui::ScrollView>([](const ui::ScrollView& s) { return !dynamic_cast<const ui::TableView*>(&s); });
    ASSERT_TRUE(page);
    harness->pullToRefresh(*page);
    // The first records request came from opening the page, so the second one belongs to the pull.
    waitForRequests("GET", recordsPath, 2);
    settle();
    const std::vector<std::string> toasts = harness->toastTexts();
    // Both loads fail, yet only one toast may show. Its ending is not compared, because the two
    // replies are not held in order here and either service's message may be the one reported.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].starts_with("钱包数据加载失败:")) << toasts[0];
    EXPECT_FALSE(page->refreshControl()->isRefreshing());
    EXPECT_TRUE(harness->findByText("¥100.00")) << "what was read stays";
    EXPECT_TRUE(harness->findByText("50 积分"));
    EXPECT_EQ(list()->numberOfRows(0), 1);
    EXPECT_FALSE(harness->findByText("重试"));
}

// Each path gets a list of replies, handed out one per request: the balance fails on the first
// load and gives 40 on the pull, while the records grow from one row to two.
TEST_F(WalletTest, PullingThePageLoadsAgainAndEndsTheSpinner) {
    backend().on("GET", balancePath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 1001, "余额服务繁忙"),
                                        MockReply::envelope(samples::balance(40, 6))});
    backend().on("GET", recordsPath,
                 std::vector<MockReply>{
                     MockReply::envelope(json::array({samples::record(1, 10, 2)})),
                     MockReply::envelope(json::array({samples::record(2, 30, 2), samples::record(1, 10, 2)}))});
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(std::make_shared<WalletViewController>(), false);
    harness->advance(0.1);
    waitForLoads(2);
    EXPECT_EQ(list()->numberOfRows(0), 1);
    EXPECT_TRUE(harness->findByText("--")) << "the balance that failed is unknown";

    auto* page =
        harness->find<ui::ScrollView>([](const ui::ScrollView& s) { return !dynamic_cast<const ui::TableView*>(&s); });
    ASSERT_TRUE(page && page->refreshControl());
    harness->pullToRefresh(*page);
    // Four in total: two requests for opening the page and two for the pull.
    waitForLoads(4);
    EXPECT_TRUE(harness->findByText("¥40.00")) << "a pull reads it again";
    EXPECT_TRUE(harness->findByText("6 积分"));
    EXPECT_EQ(list()->numberOfRows(0), 2);
    EXPECT_FALSE(page->refreshControl()->isRefreshing());
    EXPECT_EQ(backend().requests("GET", recordsPath).back().queryValue("page"), "1") << "never further than page 1";
}

// Back from the recharge centre the wallet shows the balance and the records of now; the reply of
// an earlier return's load, held until after, changes nothing.
TEST_F(WalletTest, BackFromARechargeTheWalletShowsTheNewBalanceAndRecord) {
    // These belong to the recharge centre, which this test opens on its way; empty lists are
    // enough, as only its title is checked.
    backend().on("GET", "/recharge/amounts", MockReply::envelope(json::array()));
    backend().on("GET", "/recharge/payment-methods", MockReply::envelope(json::array()));
    openWith(samples::balance(100, 50), json::array({samples::record(1, 10, 2)}));
    EXPECT_TRUE(harness->findByText("¥100.00"));
    const auto visitRechargeCentre = [&] {
        ASSERT_TRUE(harness->tap(harness->findAllByText("充值").front()));
        harness->advance(0.5);
        ASSERT_EQ(topTitle(), "充值中心");
    };

    visitRechargeCentre();
    // The first return's load still carries the old figures, 100 and one row, and is kept on its
    // way while a second visit and a second return take place.
    auto gate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", balancePath, MockReply::envelope(samples::balance(100, 50)).heldUntil(gate));
    backend().on("GET", recordsPath, MockReply::envelope(json::array({samples::record(1, 10, 2)})).heldUntil(gate));
    goBack();
    ASSERT_TRUE(backend().waitForHeldReplies(2)) << "coming back reads the wallet again";

    // Leaves the wallet again with both old replies still held, so that the next return starts a
    // newer load beside the unfinished one.
    visitRechargeCentre();
    // What the back end says once the recharge went through.
    backend().on("GET", balancePath, MockReply::envelope(samples::balance(130, 50)));
    backend().on("GET", recordsPath,
                 MockReply::envelope(json::array({samples::record(2, 30, 2), samples::record(1, 10, 2)})));
    goBack();
    // Waits for the figures themselves, since the request total also includes the held load and
    // says nothing about which replies have been handled.
    waitFor([&] { return harness->findByText("¥130.00") && list()->numberOfRows(0) == 2; }, "the wallet of now");
    EXPECT_TRUE(harness->findByText("+30.00"));

    // The old replies arrive only now, after the new figures are on screen. If the wallet took
    // them, the card would go back to ¥100.00 and the list to one row, so the checks wait until
    // everything is quiet.
    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_TRUE(harness->findByText("¥130.00")) << "the earlier load's late reply changes nothing";
    EXPECT_EQ(list()->numberOfRows(0), 2);
    EXPECT_FALSE(harness->find<LoadingView>()) << "a return reads quietly, and every load ends";
}

TEST_F(WalletTest, ActionsOpenTheRechargeCentreTheRecordsAndTheHelpPage) {
    backend().on("GET", "/recharge/amounts", MockReply::envelope(json::array()));
    backend().on("GET", "/recharge/payment-methods", MockReply::envelope(json::array()));
    openWith(samples::balance(10), json::array());
    // The loop uses these pointers again after goBack(), which relies on the wallet keeping its
    // views while another page covers it.
    const std::vector<ui::View*> rechargeEntries = harness->findAllByText("充值");
    ASSERT_EQ(rechargeEntries.size(), 2u) << "the card's button and the first action";
    for (ui::View* entry : rechargeEntries) {
        ASSERT_TRUE(harness->tap(entry));
        harness->advance(0.5);
        EXPECT_EQ(topTitle(), "充值中心");
        goBack();
    }
    ASSERT_TRUE(harness->tap("账单"));
    harness->advance(0.5);
    EXPECT_EQ(topTitle(), "充值记录");
    goBack();

    struct Case {
        const char* action;
        const char* title;
        const char* message;
        const char* cancel;
    };
    // Neither action has a page of its own: each explains itself in an alert whose second button
    // leads to customer service. Only the texts and the cancel button's wording differ.
    const Case cases[] = {
        {"提现", "钱包提现", "提现需要完成实名认证并绑定收款账户。请联系客服开通。", "取消"},
        {"银行卡", "银行卡管理", "首次绑定需完成实名认证并进行短信校验。请联系客服指导绑卡流程。", "知道了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(harness->tap(c.action));
        harness->advance(0.5);
        ui::AlertController* alert = harness->alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), c.cancel);
        EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
        EXPECT_EQ(alert->actions()[1]->title(), "联系客服");
        // Each alert is opened twice: cancelling must leave the wallet on top, and the second time
        // the contact button must open the help page.
        ASSERT_TRUE(harness->chooseAlertAction(c.cancel));
        EXPECT_EQ(topTitle(), "我的钱包");

        ASSERT_TRUE(harness->tap(c.action));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("联系客服"));
        harness->advance(0.5);
        EXPECT_EQ(topTitle(), "客服帮助");
        goBack();
    }
}

// An alert's handler can outlive the wallet that made it. Called after the wallet has been popped,
// it must neither crash nor push the help page.
TEST_F(WalletTest, ContactingTheServiceAfterTheWalletClosedDoesNothing) {
    openWith(samples::balance(10), json::array());
    ASSERT_TRUE(harness->tap("提现"));
    harness->advance(0.5);
    // The harness hands out a plain pointer; taking shared ownership keeps the alert and its
    // actions alive after it is dismissed.
    std::shared_ptr<ui::AlertController> alert =
        std::static_pointer_cast<ui::AlertController>(harness->alert()->shared_from_this());
    alert->dismiss(false);
    harness->advance(0.5);
    goBack();
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    std::shared_ptr<ui::AlertAction> contact = alert->action("联系客服");
    ASSERT_TRUE(contact && contact->handler());
    // Called directly, as the dismissed alert no longer has a button to tap.
    contact->handler()(*contact);
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
