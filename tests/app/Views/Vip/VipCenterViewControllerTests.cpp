/*
 * Checks the membership centre: its card, its figures, the rows that lead on to other pages, and
 * how it reloads when the user comes back. open() sets replies for the status, the balance and the
 * coupons, pushes the centre and waits until the three requests are out. A later backend().on()
 * for the same path changes what the next load gets, and the tests use this to play a retry, a
 * return or a purchase. Texts found on screen show the result, and the back end's request log
 * shows how often the centre asked.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Navigation/Screens/Me.h"
#include "Views/Vip/VipBenefitDetailViewController.h"
#include "Views/Vip/VipCenterViewController.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* statusPath = "/vip/status";
constexpr const char* balancePath = "/user/balance";
constexpr const char* couponsPath = "/trade/coupons";

// A status as the back end sends it: the given fields over the figures every status carries.
json statusRecord(json fields) {
    // The given fields win over the two zeros, since update replaces keys that are already there
    // and adds the rest.
    json status = {{"total_days", 0}, {"remaining_days", 0}};
    status.update(fields);
    return status;
}

// The default of 120 points is what the card test looks for as "120".
json balanceRecord(double balance, int64_t points = 120) {
    return {{"balance", balance}, {"points", points}, {"total_recharge", 100.0}, {"total_spent", 20.0}};
}

// The used flag is sent as 1 or 0 and not as a boolean. The default end lies far ahead, so that
// the flag alone decides unless a test gives another date.
json coupon(int64_t id, bool used, const char* end = "2099-12-31 23:59:59") {
    return {{"id", id},          {"name", "满100减10"}, {"discount_type", "amount"}, {"discount_value", 10},
            {"min_amount", 100}, {"end_time", end},     {"is_used", used ? 1 : 0}};
}

// Two coupons that can still be used, one used and one past its end.
const json sampleCoupons =
    json::array({coupon(1, false), coupon(2, true), coupon(3, false, "2020-01-01 00:00:00"), coupon(4, false)});

// The centre pushed above a plain first screen, its two loads answered as given.
class VipCenterTest : public posttest::PostScreenTest {
protected:
    // The log is cleared before the push, so the three requests waited for belong to this load.
    // The replies have to be set before the push too, because the centre asks as soon as it
    // appears. The coupons default to the sample list, of which two can still be used.
    void open(MockReply status, MockReply balance, MockReply coupons = MockReply::envelope(sampleCoupons)) {
        backend().clearRequests();
        backend().on("GET", statusPath, std::move(status));
        backend().on("GET", balancePath, std::move(balance));
        backend().on("GET", couponsPath, std::move(coupons));
        if (!navigation) show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeVipCenter(), false);
        harness->advance(0.1);
        waitFor([&] { return backend().requestCount() >= 3; }, "the status, the balance and the coupons");
        settle();
    }
    // Back to the first screen, below the centre.
    void leave() {
        navigation->popToRootViewController(false);
        harness->advance(0.5);
    }
    // Goes back one level, from a page opened over the centre to the centre itself, where leave()
    // goes down to the first screen.
    void goBack() {
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    std::string topTitle() const { return navigation->topViewController()->title(); }
    ui::TableView* list() const { return harness->find<ui::TableView>(); }
    // Brings the row into sight and taps it.
    bool tapRow(ui::IndexPath indexPath) {
        // The row is scrolled into sight and laid out before its cell is asked for, so that the
        // tap finds it in its final place. The result says whether the tap landed; the time added
        // after it lets a page or an alert appear.
        list()->scrollToRow(indexPath, ui::TableView::ScrollPosition::Middle, false);
        harness->layout();
        const bool tapped = harness->tap(list()->cellForRowAt(indexPath).get());
        harness->advance(0.5);
        return tapped;
    }
};

TEST_F(VipCenterTest, TheCardShowsTheLevelTheServiceStateAndTheEndDate) {
    struct Case {
        const char* name;
        json status;
        double balance;
        const char* level;
        const char* state;
        const char* endDate; // empty: no date line
        const char* balanceText;
    };
    // The level gets its name just for a member: the lapsed one of level 2 reads "普通用户" but keeps
    // the date. Levels 0 and 6 have no name of their own and read "普通用户" even while the service is
    // active. A flag of 1 counts as true, the text "yes" does not. The date loses its time, so
    // "2026-12-31 12:00:00" becomes "2026-12-31", and balances get two decimals and no grouping,
    // so 1234.5 becomes "¥1234.50".
    const Case cases[] = {
        {"not a member", {{"is_vip", false}, {"level", 0}}, 0, "普通用户", "未开通会员", "", "¥0.00"},
        {"a lapsed member keeps the date",
         {{"is_vip", false}, {"level", 2}, {"end_at", "2025-06-30 12:00:00"}},
         88.8,
         "普通用户",
         "未开通会员",
         "到期: 2025-06-30",
         "¥88.80"},
        {"level 3 until the end of 2026",
         {{"is_vip", true}, {"level", 3}, {"end_at", "2026-12-31 12:00:00"}},
         1234.5,
         "钻石会员",
         "会员服务中",
         "到期: 2026-12-31",
         "¥1234.50"},
        {"a member of level 0", {{"is_vip", true}, {"level", 0}}, 0, "普通用户", "会员服务中", "", "¥0.00"},
        {"a member of level 6", {{"is_vip", 1}, {"level", 6}}, 0, "普通用户", "会员服务中", "", "¥0.00"},
        // The flag left out, null or of another kind means no membership.
        {"the flag left out", {{"level", 3}}, 0, "普通用户", "未开通会员", "", "¥0.00"},
        {"the flag null", {{"is_vip", nullptr}, {"level", 3}}, 0, "普通用户", "未开通会员", "", "¥0.00"},
        {"the flag as text", {{"is_vip", "yes"}, {"level", 3}}, 0, "普通用户", "未开通会员", "", "¥0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(statusRecord(c.status)), MockReply::envelope(balanceRecord(c.balance)));
        EXPECT_EQ(topTitle(), "会员中心");
        EXPECT_TRUE(harness->findByText("会员中心")) << "the card's title";
        EXPECT_TRUE(harness->findByText(c.level));
        EXPECT_TRUE(harness->findByText(c.state));
        // An empty text in the table means no date line, and then the word "到期" must not appear
        // anywhere on the page.
        if (*c.endDate) EXPECT_TRUE(harness->findByText(c.endDate));
        else EXPECT_FALSE(harness->findContainingText("到期"));
        EXPECT_TRUE(harness->findByText(c.balanceText));
        EXPECT_TRUE(harness->findByText("120")) << "the points the balance reply carries";
        // Of the four sample coupons, number 2 is used and number 3 ended in 2020, which leaves 1
        // and 4.
        EXPECT_TRUE(harness->findByText("2张")) << "the coupons that can still be used";
        EXPECT_TRUE(harness->toastTexts().empty());
        leave();
    }
}

// A status that could not be had is no membership state: no "普通用户" or "未开通会员", but the
// failure's words and a retry in the list's place; no membership is offered to buy or renew until
// the page knows the one the user has.
TEST_F(VipCenterTest, AFailedStatusSaysWhyWithARetryInTheListsPlace) {
    // Just the status fails here; the balance arrives, so the failure page is put down to the
    // status alone.
    open(MockReply::envelope(nullptr, 1001, "会员服务繁忙"), MockReply::envelope(balanceRecord(88.8)));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, with no toast again";
    for (const char* untouched : {"普通用户", "未开通会员", "会员服务中"})
        EXPECT_FALSE(harness->findByText(untouched)) << untouched;
    EXPECT_FALSE(harness->findContainingText("到期"));
    EXPECT_TRUE(harness->shows("会员服务繁忙"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_FALSE(harness->shows("立即开通/续费会员"));
    EXPECT_EQ(backend().requests("GET", statusPath).size(), 1u) << "no retry of its own";
    EXPECT_TRUE(testsupport::snapshotState(*harness, "vip-centre/failed", true));

    // The good reply is set before the tap, so that the retry gets it.
    backend().on("GET", statusPath, MockReply::envelope(statusRecord({{"is_vip", true}, {"level", 3}})));
    ASSERT_TRUE(harness->tap("重试"));
    // The log still holds the failed request, so the retry makes it two.
    waitFor([&] { return backend().requests("GET", statusPath).size() == 2; }, "the retry");
    settle();
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_TRUE(harness->findByText("钻石会员"));
    EXPECT_TRUE(harness->findByText("¥88.80"));
    EXPECT_TRUE(harness->shows("立即开通/续费会员")) << "offered again once the status is known";
}

// The first load's status, held back, comes after the one read on the way back: it is older and
// changes nothing. A figure that fails while the status is still on its way says nothing of it.
TEST_F(VipCenterTest, ALateReplyOfAnEarlierLoadNeverUndoesANewerStatus) {
    // The gate holds back the reply and not the request, so open() still sees its three requests
    // and returns.
    auto gate = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(statusRecord({{"is_vip", false}, {"level", 0}})).heldUntil(gate),
         MockReply::envelope(nullptr, 500, "余额服务繁忙"));
    EXPECT_TRUE(toastShows("余额服务繁忙"));
    EXPECT_FALSE(harness->findContainingText("会员状态加载失败")) << "the balance failed, not the status";

    // These replies are for the second load; the one at the gate still says that there is no
    // membership.
    backend().on(
        "GET", statusPath,
        MockReply::envelope(statusRecord({{"is_vip", true}, {"level", 2}, {"end_at", "2027-03-15 23:59:59"}})));
    backend().on("GET", balancePath, MockReply::envelope(balanceRecord(80.1, 320)));
    // Covering the centre with a plain screen and going back is what makes it load again.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    goBack();
    // The newer status has to be on screen before the gate opens, or the two replies could arrive
    // in either order and the test would prove nothing.
    waitFor([&] { return harness->findByText("会员服务中") != nullptr; }, "the status read on the way back");
    EXPECT_TRUE(harness->findByText("黄金会员"));

    gate->open();
    // The late reply gets time to arrive and to be handled; without this wait the checks below
    // could pass before it had any chance to do harm.
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->advance(0.5);
    EXPECT_TRUE(harness->findByText("会员服务中")) << "the earlier load's late reply is dropped";
    EXPECT_FALSE(harness->findByText("未开通会员"));
    EXPECT_TRUE(harness->findByText("到期: 2027-03-15"));
}

TEST_F(VipCenterTest, BenefitsAndFunctionsOpenTheirPages) {
    // Set for the gifts page, which the second function row opens.
    backend().on("GET", "/user/gifts", MockReply::envelope(json::array()));
    open(MockReply::envelope(statusRecord({{"is_vip", true}, {"level", 3}, {"end_at", "2026-12-31 12:00:00"}})),
         MockReply::envelope(balanceRecord(10)));
    ASSERT_TRUE(list());
    // Section 0 holds the six benefits and section 1 the three functions. The third function opens
    // an alert and not a page, so the loop over functions below stops after two.
    EXPECT_EQ(list()->numberOfRows(0), 6);
    EXPECT_EQ(list()->numberOfRows(1), 3);
    EXPECT_TRUE(harness->findByText("会员权益"));
    EXPECT_TRUE(harness->snapshot("vip/centre.png"));

    struct Benefit {
        const char* title;
        const char* description;
        const char* icon;
    };
    // The position in this table is the row that gets tapped, so its order has to match the list
    // on screen.
    const Benefit benefits[] = {
        {"专属礼包", "每月免费领取豪华礼包", "gift.circle.fill"},
        {"积分加成", "最高3倍积分获取", "dollarsign.circle.fill"},
        {"购物折扣", "专享95折优惠", "cart.badge.minus"},
        {"专属客服", "7x24小时优先响应", "headphones.circle.fill"},
        {"优惠券", "每月专属优惠券", "ticket.fill"},
        {"专属标识", "尊贵会员身份标识", "sparkles"},
    };
    for (int row = 0; row < 6; ++row) {
        const Benefit& b = benefits[row];
        SCOPED_TRACE(b.title);
        ASSERT_TRUE(tapRow({0, row}));
        auto* detail = dynamic_cast<VipBenefitDetailViewController*>(navigation->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->title(), b.title);
        EXPECT_TRUE(harness->findByText(b.description));
        auto* icon = harness->find<ui::ImageView>([](const ui::ImageView& v) { return v.frame().width() == 80; });
        ASSERT_TRUE(icon);
        EXPECT_EQ(ScreenHarness::symbolName(*icon), b.icon);
        // Each return starts another load of the centre, and these are added up at the end of the
        // test.
        goBack();
    }

    struct Function {
        const char* row;
        const char* opens;
    };
    const Function functions[] = {{"会员记录", "我的会员"}, {"领取礼包", "我的礼包"}};
    for (int row = 0; row < 2; ++row) {
        const Function& f = functions[row];
        SCOPED_TRACE(f.row);
        ASSERT_TRUE(tapRow({1, row}));
        // The three are the first screen, the centre and the page just opened.
        EXPECT_EQ(navigation->viewControllers().size(), 3u);
        EXPECT_EQ(topTitle(), f.opens);
        goBack();
    }

    // One load on opening, six after the benefits and two after the functions make nine. The
    // comparison is for equality, so a return that loads twice would overshoot and fail as well.
    waitFor([&] { return backend().requests("GET", balancePath).size() == 1 + 6 + 2; }, "a load on every return");
    ASSERT_TRUE(harness->tap("立即开通/续费会员"));
    harness->advance(0.5);
    EXPECT_EQ(topTitle(), "会员套餐");
}

// A coupon whose reply leaves out whether it is used (or sends null) is one the user can still use.
TEST_F(VipCenterTest, ACouponWithoutItsUsedStateCountsAsOneToUse) {
    // The two coupons differ in form: one has no such key at all, the other has the key with a
    // null value.
    json leftOut = coupon(5, false);
    leftOut.erase("is_used");
    json null = coupon(6, false);
    null["is_used"] = nullptr;
    json coupons = sampleCoupons;
    coupons.push_back(leftOut);
    coupons.push_back(null);
    open(MockReply::envelope(statusRecord({{"is_vip", false}, {"level", 0}})), MockReply::envelope(balanceRecord(0)),
         MockReply::envelope(coupons));
    // The two usable sample coupons and these two make four.
    EXPECT_TRUE(harness->findByText("4张"));
    // Nor may one incomplete coupon turn the whole count into an unknown one.
    EXPECT_FALSE(harness->findByText("--"));
}

TEST_F(VipCenterTest, FiguresNotKnownShowAsUnknown) {
    open(MockReply::envelope(statusRecord({{"is_vip", false}, {"level", 0}})),
         MockReply::envelope(nullptr, 500, "余额服务繁忙"), MockReply::envelope(nullptr, 500, "优惠券服务繁忙"));
    // The balance reply carries both the balance and the points, so its failure accounts for two
    // of the three and the coupons for the third.
    EXPECT_EQ(harness->findAllByText("--").size(), 3u) << "balance, points and coupons: unknown, not 0";
    EXPECT_FALSE(harness->findByText("¥0.00"));
    EXPECT_FALSE(harness->findByText("0张"));
    // Two loads fail, yet a single toast is up.
    EXPECT_EQ(harness->toastTexts().size(), 1u) << "the failure is shown";
}

TEST_F(VipCenterTest, BackFromABoughtPackageTheCentreShowsTheNewStateAndTheToast) {
    // The one package on sale: level 2 for 19.9, which the user's balance of 100 covers.
    backend().on("GET", "/vip/packages",
                 MockReply::envelope(json::array({{{"id", 2},
                                                   {"name", "黄金季卡"},
                                                   {"level", 2},
                                                   {"price", 19.9},
                                                   {"duration_days", 90},
                                                   {"points_bonus", 0},
                                                   {"is_popular", false}}})));
    backend().on(
        "POST", "/vip/subscribe",
        MockReply::envelope(statusRecord({{"is_vip", true}, {"level", 2}, {"end_at", "2027-03-15 23:59:59"}})));
    open(MockReply::envelope(statusRecord({{"is_vip", false}, {"level", 0}})),
         MockReply::envelope(balanceRecord(100, 120)));
    // What the back end answers once the package is bought.
    backend().on(
        "GET", statusPath,
        MockReply::envelope(statusRecord({{"is_vip", true}, {"level", 2}, {"end_at", "2027-03-15 23:59:59"}})));
    // Set after open(), which registers the old state under the same paths and would otherwise
    // replace these. The balance fits the price, 100 - 19.9 = 80.1, and the points go from 120 to
    // 320, so each figure shows whether it was read anew.
    backend().on("GET", balancePath, MockReply::envelope(balanceRecord(80.1, 320)));
    // The old state is checked first, so that the new one further down is known to be a change.
    EXPECT_TRUE(harness->findByText("未开通会员"));
    EXPECT_TRUE(harness->findByText("¥100.00"));

    ASSERT_TRUE(harness->tap("立即开通/续费会员"));
    harness->advance(0.5);
    ASSERT_EQ(topTitle(), "会员套餐");
    waitFor([&] { return harness->findByText("黄金季卡") != nullptr; }, "the packages");
    auto* packages = harness->find<ui::TableView>();
    ASSERT_TRUE(packages);
    // Buying takes three steps: choose the package, tap "立即开通", then confirm in the alert.
    ASSERT_TRUE(harness->tap(packages->cellForRowAt({0, 0}).get()));
    harness->advance(0.3);
    ASSERT_TRUE(harness->tap("立即开通"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("确认"));
    // The test does not pop anything itself; the purchase has to lead back to the centre on its
    // own.
    waitFor([&] { return topTitle() == "会员中心"; }, "the way back");
    harness->advance(0.5);
    // Status and balance come in separate replies, so the wait is for both of them.
    waitFor([&] { return harness->findByText("会员服务中") && harness->findByText("¥80.10"); }, "the new state");
    EXPECT_TRUE(harness->findByText("黄金会员"));
    EXPECT_TRUE(harness->findByText("到期: 2027-03-15"));
    EXPECT_TRUE(harness->findByText("320"));
    EXPECT_TRUE(toastShows("开通成功")) << "where the user landed";
}

TEST_F(VipCenterTest, TheExplanationOffersThePackages) {
    open(MockReply::envelope(statusRecord({{"is_vip", false}, {"level", 0}})), MockReply::envelope(balanceRecord(0)));
    // The third function row explains the membership in an alert over the centre.
    ASSERT_TRUE(tapRow({1, 2}));
    ui::AlertController* alert = harness->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "会员说明");
    // The message is compared as a whole, so a change to its wording or line breaks has to be made
    // here too.
    EXPECT_EQ(alert->message(),
              "开通Quenvaro会员后可享受以下权益:\n· 专属礼包:每月免费领取豪华礼包\n· 积分加成:最高 3 倍积分获取\n"
              "· 购物折扣:商城专享 95 折优惠\n· 专属客服:7×24 小时优先响应\n· 专属优惠券:每月发放会员优惠券\n"
              "· 身份标识:尊贵会员专属头像框与昵称标");
    ASSERT_EQ(alert->actions().size(), 2u);
    // The order of the actions is fixed as well: the packages first, the dismissal second with the
    // cancel style.
    EXPECT_EQ(alert->actions()[0]->title(), "查看套餐");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);
    EXPECT_EQ(alert->actions()[1]->title(), "我知道了");
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    ASSERT_TRUE(harness->chooseAlertAction("我知道了"));
    // Dismissing the alert leaves the stack as it was, with the first screen and the centre.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(topTitle(), "会员中心");

    // The first choice closed the alert, so the row is tapped again to try the other one.
    ASSERT_TRUE(tapRow({1, 2}));
    ASSERT_TRUE(harness->chooseAlertAction("查看套餐"));
    harness->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(topTitle(), "会员套餐");
}

} // namespace
