/*
 * Tests the points centre: its first load, exchanging a product, and how it shows an empty shop,
 * failed products and a failed balance. The fixture registers replies for balance, products and
 * history, shows the screen and waits for its two reads. Tests then tap through the view tree and
 * compare the request log with counts taken beforehand, since the log adds up over a test. Gates
 * keep a reply open where the screen has to be examined while it waits.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Navigation/Screens/Points.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Points/PointsRecordsViewController.h"
#include "Views/Points/PointsViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/lists/CollectionView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* centreBalancePath = "/user/balance";
constexpr const char* centreProductsPath = "/points/products";
constexpr const char* exchangePath = "/points/exchange";
constexpr const char* historyPath = "/points/records";

json centreProduct(int64_t id, const char* name, int price, int stock) {
    return {{"id", id}, {"name", name}, {"points_price", price}, {"stock", stock}, {"exchange_count", 3}};
}

// The points are the part that varies; the money fields are fixed filler for the same reply.
json centreBalance(int64_t points) {
    return {{"balance", 88.0}, {"points", points}, {"total_recharge", 100.0}, {"total_spent", 12.0}};
}

class PointsCentreTest : public posttest::PostScreenTest {
protected:
    // The three replies are registered before the screen is shown, because its reads start then.
    // The history gets an empty list so that a test can open it from the centre. The waits are for
    // requests and not for answers, so a reply held by a gate doesn't block here.
    void open(MockReply balance, MockReply products) {
        backend().on("GET", centreBalancePath, std::move(balance));
        backend().on("GET", centreProductsPath, std::move(products));
        backend().on("GET", historyPath, MockReply::envelope(json::array()));
        show(Screens::makePoints());
        waitForRequests("GET", centreProductsPath, 1);
        waitForRequests("GET", centreBalancePath, 1);
    }
    ui::CollectionView* grid() const { return harness->find<ui::CollectionView>(); }
    // Gives -1 without a grid, so a missing grid can't pass for one with 0 items.
    int items() const { return grid() ? grid()->numberOfItems(0) : -1; }
    std::size_t sent(const char* method, const char* path) { return backend().requests(method, path).size(); }
    // Needs the visible empty view, both of its texts and no grid in the tree, so a leftover grid
    // behind the message fails the check.
    bool showsEmptyState() const {
        auto* empty = harness->find<EmptyStateView>();
        return empty && ScreenHarness::isVisible(*empty) && harness->findByText("暂无商品") &&
               harness->findByText("敬请期待更多好物") && !grid();
    }
};

TEST_F(PointsCentreTest, TheFirstDisplayLoadsOnceAndShowsTheCardAndTheGrid) {
    open(MockReply::envelope(centreBalance(680)),
         MockReply::envelope(json::array({centreProduct(1, "限定头像框", 500, 99),
                                          centreProduct(2, "战队徽章 · 金属材质限量版，附赠收藏证书", 1200, 0)})));
    EXPECT_EQ(harness->navigationController()->topViewController()->title(), "积分中心");
    // Gives a duplicate read time to arrive before the exact counts are checked.
    settle();
    EXPECT_EQ(sent("GET", centreBalancePath), 1u) << "one read, not one per lifecycle step";
    EXPECT_EQ(sent("GET", centreProductsPath), 1u);
    for (const auto& request : backend().requests("GET", centreProductsPath)) {
        EXPECT_EQ(request.queryValue("page"), "1");
        EXPECT_EQ(request.queryValue("page_size"), "20");
        EXPECT_EQ(request.queryValue("category"), std::nullopt);
    }
    ASSERT_EQ(items(), 2) << "the first page once";
    for (const char* text : {"我的积分", "680", "积分可兑换精美商品", "积分记录 >", "积分商城", "限定头像框",
                             "500 积分", "库存: 99", "1200 积分", "库存: 0"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_EQ(harness->findAllByText("立即兑换").size(), 1u);
    EXPECT_EQ(harness->findAllByText("已兑完").size(), 1u) << "none in stock is not offered";
    EXPECT_FALSE(harness->findByText("暂无商品"));
    EXPECT_TRUE(harness->snapshot("points/centre.png"));

    // A sold-out product answers the tap with a toast. The later settle gives a wrongly sent
    // exchange time to reach the log before it is counted as 0.
    ASSERT_TRUE(harness->tap("已兑完"));
    harness->advance(0.5);
    EXPECT_FALSE(harness->alert()) << "nothing to confirm";
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"该商品已兑完"}));
    settle();
    EXPECT_EQ(sent("POST", exchangePath), 0u);
}

// Covers cancelling, an accepted exchange, a refused one, and a second attempt while the first is
// still unanswered.
TEST_F(PointsCentreTest, AnExchangeAsksFirstAndOnlyASuccessReloads) {
    open(MockReply::envelope(centreBalance(680)),
         MockReply::envelope(json::array({centreProduct(7, "改名卡", 500, 5)})));
    ASSERT_TRUE(harness->tap("改名卡"));
    harness->advance(0.5);
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确认兑换");
    EXPECT_EQ(alert->message(), "使用 500 积分兑换 \"改名卡\"？");
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    settle();
    EXPECT_EQ(sent("POST", exchangePath), 0u) << "cancelling sends nothing";

    // The two read counts are additional requests expected after the exchange, not totals.
    struct Case {
        const char* name;
        MockReply reply;
        const char* toast;
        std::size_t balanceReads;
        std::size_t productReads;
    };
    const Case cases[] = {
        // The view model reads the balance after the exchange, and the screen the products.
        {"taken", MockReply::envelope(nullptr), "兑换成功", 1, 1},
        {"refused", MockReply::envelope(nullptr, 400, "积分不足"), "积分不足", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the toast of the step before, so that it can't satisfy this case's check.
        Toast::hide();
        backend().on("POST", exchangePath, c.reply);
        // Counts are taken before the tap, so the checks below measure what this exchange adds.
        const std::size_t balances = sent("GET", centreBalancePath);
        const std::size_t products = sent("GET", centreProductsPath);
        const std::size_t exchanges = sent("POST", exchangePath);
        ASSERT_TRUE(harness->tap("改名卡"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("确认兑换"));
        waitForRequests("POST", exchangePath, exchanges + 1);
        EXPECT_EQ(backend().requests("POST", exchangePath).back().json(), (json{{"product_id", 7}, {"quantity", 1}}));
        // The wait accepts more reads than expected, and for the refused case, which adds 0, it is
        // met at once. The exact comparison comes after settling, when an extra read would have
        // been logged.
        waitFor([&] { return sent("GET", centreBalancePath) >= balances + c.balanceReads; }, "the balance");
        settle();
        EXPECT_TRUE(toastShows(c.toast));
        EXPECT_EQ(sent("GET", centreBalancePath), balances + c.balanceReads);
        EXPECT_EQ(sent("GET", centreProductsPath), products + c.productReads);
        EXPECT_EQ(items(), 1);
    }
    EXPECT_FALSE(toastShows("兑换成功")) << "a refusal is not done";

    // While an exchange is on its way a second one is not sent.
    auto answer = std::make_shared<testsupport::MockGate>();
    // Holds the answer so that the first exchange is still on its way when the second is
    // confirmed.
    backend().on("POST", exchangePath, MockReply(MockReply::envelope(nullptr)).heldUntil(answer));
    const std::size_t exchanges = sent("POST", exchangePath);
    // Both rounds go through the alert. In the second round the awaited count has already been
    // reached, so that wait returns at once and the check after the loop looks for an extra
    // request.
    for (int tap = 0; tap < 2; ++tap) {
        ASSERT_TRUE(harness->tap("改名卡"));
        harness->advance(0.5);
        ASSERT_TRUE(harness->chooseAlertAction("确认兑换"));
        waitForRequests("POST", exchangePath, exchanges + 1);
    }
    EXPECT_EQ(sent("POST", exchangePath), exchanges + 1);
    answer->open();
    waitFor([&] { return toastShows("兑换成功"); }, "the answer");
    // Checked again after the answer, so a second exchange that was merely put off until then
    // would be noticed. The accepted and the refused case sent one each, which makes this one the
    // third.
    EXPECT_EQ(sent("POST", exchangePath), exchanges + 1);
}

TEST_F(PointsCentreTest, NoProductsShowTheEmptyStateAFailureTheErrorAndARefreshNeverLeavesCellsBehind) {
    open(MockReply::envelope(centreBalance(0)), MockReply::envelope(json::array()));
    EXPECT_TRUE(showsEmptyState());
    EXPECT_TRUE(harness->findByText("0"));
    EXPECT_TRUE(harness->snapshot("points/centre-empty.png"));

    // Back from the history, the screen loads again: the old products go at once, and after the
    // failure is told the emptied grid says that it failed, not that the shop is empty.
    navigation.reset();
    open(MockReply::envelope(centreBalance(680)),
         MockReply::envelope(
             json::array({centreProduct(1, "限定头像框", 500, 99), centreProduct(2, "改名卡", 300, 9)})));
    ASSERT_EQ(items(), 2);
    // Keeps the pointer to this grid so that the same one can be asked for its count right after
    // the return, without searching the tree again.
    ui::CollectionView* productGrid = grid();
    ASSERT_TRUE(harness->tap("积分记录 >"));
    harness->advance(0.6);
    ASSERT_TRUE(dynamic_cast<PointsRecordsViewController*>(harness->navigationController()->topViewController()));
    EXPECT_EQ(harness->navigationController()->topViewController()->title(), "积分记录");

    // The failure is held back so that the emptied grid can be checked before the answer arrives.
    auto failure = std::make_shared<testsupport::MockGate>();
    backend().on("GET", centreProductsPath,
                 MockReply(MockReply::envelope(nullptr, 500, "服务器维护中")).heldUntil(failure));
    // Counted before going back, because the return itself starts the new read.
    const std::size_t products = sent("GET", centreProductsPath);
    harness->navigationController()->popViewController(false);
    // Asked directly after the pop, before the reply is released. The grid has to report 0 as soon
    // as the list is emptied, or it would ask for cells whose products are gone.
    EXPECT_EQ(productGrid->numberOfItems(0), 0) << "the grid asks for nothing the emptied list lacks";
    waitForRequests("GET", centreProductsPath, products + 1);
    EXPECT_EQ(productGrid->numberOfItems(0), 0);
    failure->open();
    waitFor(
        [&] {
            auto* error = harness->find<ErrorView>();
            return error && ScreenHarness::isVisible(*error);
        },
        "the failure");
    settle();
    EXPECT_FALSE(showsEmptyState());
    EXPECT_TRUE(harness->toastTexts().empty()) << "the error view says it, once";
    // The balance succeeded again, so its figure stays on the card beside the products' error.
    EXPECT_TRUE(harness->findByText("680"));
}

// A balance that fails says so in its toast; the grid keeps its own answer, here an empty shop.
TEST_F(PointsCentreTest, ABalanceThatFailsLeavesTheGridItsOwnAnswer) {
    auto gate = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(nullptr, 500, "余额服务繁忙").heldUntil(gate), MockReply::envelope(json::array()));
    // The products have answered while the balance is still held, so the empty state doesn't wait
    // for the balance.
    EXPECT_TRUE(showsEmptyState());
    gate->open();
    waitFor([&] { return toastShows("余额服务繁忙"); }, "the balance's failure, after the products");
    EXPECT_TRUE(showsEmptyState()) << "the products loaded: the shop is empty, not failed";
    // Accepts either no error view or one that is in the tree but hidden.
    auto* error = harness->find<ErrorView>();
    EXPECT_FALSE(error && ScreenHarness::isVisible(*error));
    EXPECT_TRUE(harness->findByText("--")) << "the balance is not known";
}

} // namespace
