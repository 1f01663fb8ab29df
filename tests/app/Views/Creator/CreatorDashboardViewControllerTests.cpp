/*
 * Checks the creator dashboard against canned replies to its revenue request: the figures, the
 * trend chart, the withdrawal records, failures, repeated reads and the screens its actions open.
 * A test registers a reply, pushes the dashboard above a plain root screen and waits until the
 * request is counted and the loading overlay is gone. Tests that look at the time before the
 * answer hold the reply behind a gate and open it later. The request count runs on through a test,
 * so each further load waits for a higher number.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Me.h"
#include "Services/NetworkService.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* revenuePath = "/dashboard/revenue";

// No withdrawal by default; the withdrawals test writes its own amounts over this 0.
json month(const char* name, double revenue) { return {{"month", name}, {"revenue", revenue}, {"withdrawn", 0}}; }

// Only the balance and the trend vary; the other figures are fixed, so tests can expect ¥18600.00,
// ¥4320.50 and ¥9000.00. A null trend leaves the key out of the reply, while an empty array is
// sent as an empty list, and the two are tested as separate cases.
json revenue(double balance, json trend = nullptr) {
    json reply = {{"total_revenue", 18600},
                  {"monthly_revenue", 4320.5},
                  {"withdrawn_amount", 9000},
                  {"available_balance", balance},
                  {"is_creator", true}};
    if (!trend.is_null()) reply["revenue_trend"] = std::move(trend);
    return reply;
}

// The dashboard pushed above a plain first screen, as the Me tab pushes it.
class CreatorDashboardTest : public posttest::PostScreenTest {
protected:
    void open(MockReply reply) {
        backend().on("GET", revenuePath, std::move(reply));
        openAsAnswered();
    }
    // The reply must be registered already. The plain root below the dashboard makes a stack of 2,
    // which later checks of the stack's size count from.
    void openAsAnswered() {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeCreatorDashboard(), false);
        harness->advance(0.1);
        waitForLoad(1);
    }
    // Takes the total number of revenue requests so far, not the number of new ones. Both
    // conditions matter: before the request goes out the overlay may not be up yet, and once it is
    // counted the answer may still be on its way.
    void waitForLoad(std::size_t requests) {
        waitFor(
            [&] { return backend().requests("GET", revenuePath).size() >= requests && !harness->find<LoadingView>(); },
            "the revenue");
        settle();
        harness->advance(0.1);
        harness->layout();
    }
    // The chart is dereferenced unchecked, so the dashboard must be on screen.
    ui::View& chart() const { return *harness->findById("creatorDashboard.trend"); }
    // The month labels under the bars, left to right.
    std::vector<std::string> monthLabels() const {
        std::vector<std::string> texts;
        collectLabels(chart(), texts);
        return texts;
    }
    // Walks depth first in subview order, so the result is left to right only if the chart adds
    // its labels that way. Every label below the chart is taken, including the notice that stands
    // in for an empty chart.
    static void collectLabels(const ui::View& root, std::vector<std::string>& texts) {
        if (auto* label = dynamic_cast<const ui::Label*>(&root)) texts.push_back(label->text());
        for (const auto& child : root.subviews()) collectLabels(*child, texts);
    }
    ui::ScrollView& page() const { return *harness->find<ui::ScrollView>(); }
    // Matches the accessibility label and not the drawn text; null when no button carries it.
    ui::Button* action(const std::string& title) const {
        return harness->find<ui::Button>([&](const ui::Button& b) { return b.accessibilityLabel() == title; });
    }
    std::string topTitle() const { return navigation->topViewController()->title(); }
};

TEST_F(CreatorDashboardTest, FiguresAndTheChartComeFromTheReply) {
    // The gate holds the reply back, so the page can be examined while it still knows nothing.
    auto answered = std::make_shared<testsupport::MockGate>();
    backend().on("GET", revenuePath,
                 MockReply::envelope(
                     revenue(1234.5, json::array({month("2025-03", 900), month("2025-04", 5000), month("2025-08", 0),
                                                  month("2025-09", 2650), month("2025-10", 3010), month("2025-11", 100),
                                                  month("2025-12", 3980), month("2026-01", 4320.5)})))
                     .heldUntil(answered));
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(Screens::makeCreatorDashboard(), false);
    harness->advance(0.1);
    ASSERT_TRUE(backend().waitForRequests(1));
    EXPECT_TRUE(harness->find<LoadingView>()) << "the overlay covers the first load";
    EXPECT_TRUE(harness->findAllByText("¥0.00").empty()) << "no figure is shown before the server told it";
    EXPECT_GE(harness->findAllByText("--").size(), 4u) << "the balance and the three totals are not known yet";
    EXPECT_TRUE(monthLabels().empty()) << "the chart is empty before the first reply";

    answered->open();
    waitForLoad(1);
    EXPECT_EQ(topTitle(), "创作者收益后台");
    for (const char* text : {"¥1234.50", "¥18600.00", "¥4320.50", "¥9000.00", "总收益", "本月收益", "已提现"})
        EXPECT_TRUE(harness->findByText(text)) << text;
    EXPECT_TRUE(harness->findAllByText("¥0.00").empty()) << "no source claims a nought the totals contradict";
    // The balance and the three totals are filled by now, so the four dashes left belong to the
    // revenue sources.
    EXPECT_EQ(harness->findAllByText("--").size(), 4u) << "the reply does not split the revenue by source";
    // Eight months are sent; March and April fall out, and each label is the part after the dash,
    // so "2025-08" gives "08".
    EXPECT_EQ(monthLabels(), (std::vector<std::string>{"08", "09", "10", "11", "12", "01"}))
        << "the last six months, in list order";

    // The bars stand on one line; 0 gets the 5 % stub and the tallest is the greatest of the six
    // (5000 of an earlier month does not count).
    std::vector<core::Rect> bars;
    // The bars carry no identifier, so they are found by their gold fill. The test for descendants
    // of the chart keeps out gold views elsewhere on the page.
    for (ui::View* view : harness->findAll([&](const ui::View& v) {
             return v.backgroundColor() == AppColors::accentGold() && v.isDescendant(&chart());
         }))
        bars.push_back(ScreenHarness::frameInWindow(*view));
    ASSERT_EQ(bars.size(), 6u);
    // January 2026, the last bar, has the greatest revenue of the six at 4320.5, so the other
    // heights are measured against it.
    const double tallest = bars[5].height();
    EXPECT_NEAR(bars[0].height(), tallest * 0.05, 0.5) << "no revenue: the stub";
    // September has 2650 of 4320.5, about 61 % of the tallest bar. Had April's 5000 still counted,
    // the tallest would not stand for 4320.5.
    EXPECT_NEAR(bars[1].height(), tallest * 2650 / 4320.5, 0.5);
    for (const core::Rect& bar : bars) {
        EXPECT_DOUBLE_EQ(bar.width(), 24);
        EXPECT_NEAR(bar.maxY(), bars[0].maxY(), 0.01);
    }
    EXPECT_LE(bars[0].minX(), bars[1].minX());
    EXPECT_TRUE(harness->snapshot("creator/dashboard.png"));
    // The record card lies further down, so the page is scrolled before the second picture.
    ASSERT_TRUE(harness->scrollTo(harness->findByText("暂无提现记录")));
    EXPECT_TRUE(harness->snapshot("creator/dashboard-actions.png"));
    EXPECT_TRUE(harness->toastTexts().empty());
}

TEST_F(CreatorDashboardTest, TheTrendAsATable) {
    struct Case {
        const char* name;
        json trend;
        std::vector<std::string> labels;
    };
    // The expected labels include the notice, because it is a label inside the chart. In the third
    // case the 500 of January is the seventh month from the end and drops out. What remains is 0,
    // 0, -3, 0, 0, 0: months exist, so there is no notice, but nothing is above zero, so there are
    // no labels either. In the last case a text without a dash is shown whole, even when it is
    // empty.
    const Case cases[] = {
        {"no months", json::array(), {"暂无收益数据"}},
        {"no trend at all", nullptr, {"暂无收益数据"}},
        {"nothing earned: an empty chart without the notice",
         json::array({month("2025-01", 500), month("2025-02", 0), month("2025-03", 0), month("2025-04", -3),
                      month("2025-05", 0), month("2025-06", 0), month("2025-07", 0)}),
         {}},
        {"short and odd month texts",
         json::array({month("2025-08", 10), month("7", 20), month("", 30)}),
         {"08", "7", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(MockReply::envelope(revenue(5, c.trend)));
        EXPECT_EQ(monthLabels(), c.labels);
        navigation->popViewController(false);
        harness->advance(0.5);
    }
}

TEST_F(CreatorDashboardTest, NegativeAmountsAndAFailureAfterASuccess) {
    // The replies are used in turn: the first load succeeds and the pull that follows fails.
    backend().on("GET", revenuePath,
                 std::vector<MockReply>{MockReply::envelope(revenue(-3, json::array({month("2025-08", 10)}))),
                                        MockReply::envelope(nullptr, 1001, "收益服务繁忙")});
    openAsAnswered();
    // The minus sign stands between the currency sign and the digits.
    EXPECT_TRUE(harness->findByText("¥-3.00"));
    EXPECT_EQ(monthLabels(), (std::vector<std::string>{"08"}));

    harness->pullToRefresh(page());
    EXPECT_FALSE(harness->find<LoadingView>()) << "a pull shows only its own spinner";
    // A pull raises no overlay, so the wait rests on the second request being counted and on the
    // settling after it.
    waitForLoad(2);
    EXPECT_FALSE(page().refreshControl()->isRefreshing());
    // With figures already on the page a failure is told by a toast, whereas a failed first load
    // takes the page's place.
    EXPECT_EQ(harness->toastTexts(), (std::vector<std::string>{"收益服务繁忙"}));
    EXPECT_TRUE(harness->findByText("¥-3.00")) << "the figures of the success stay";
    EXPECT_EQ(monthLabels(), (std::vector<std::string>{"08"}));
}

TEST_F(CreatorDashboardTest, AFailedFirstLoadSaysWhyAndShowsNoZerosItWasNotTold) {
    // The last argument is the HTTP status. This 403 is a refusal and offers no retry; the code
    // 500 used further down does.
    open(MockReply::envelope(nullptr, 1001, "请先成为创作者", 403));
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, with no toast again";
    EXPECT_TRUE(harness->shows("请先成为创作者")) << "the refusal in the page's place";
    EXPECT_FALSE(harness->shows("重试")) << "the server said no: asking again gets the same answer";
    EXPECT_FALSE(harness->shows("¥0.00"));
    // Looks the button up at each call, because it is wanted only after the retry has filled the
    // page.
    const auto withdrawal = [&] { return dynamic_cast<ui::Button*>(harness->findByText("提现")); };
    harness->advance(3);
    EXPECT_TRUE(harness->snapshot("creator/dashboard-no-data.png"));

    // Shown again, it asks again: a fault of the server that may pass offers the retry, and a retry
    // that succeeds brings the figures and the chart.
    backend().on("GET", revenuePath, MockReply::envelope(nullptr, 500, "收益服务繁忙"));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    waitForLoad(2);
    EXPECT_TRUE(harness->shows("收益服务繁忙"));
    backend().on("GET", revenuePath, MockReply::envelope(revenue(12, json::array({month("2025-08", 10)}))));
    ASSERT_TRUE(harness->tap("重试"));
    // The third request: the first load, the read on being shown again, and the retry.
    waitForLoad(3);
    settle();
    EXPECT_FALSE(harness->shows("重试"));
    EXPECT_TRUE(harness->findByText("¥12.00"));
    ASSERT_TRUE(withdrawal());
    EXPECT_TRUE(withdrawal()->isEnabled());
    EXPECT_EQ(harness->findAllByText("--").size(), 4u) << "only the sources, which no reply splits";
    EXPECT_EQ(monthLabels(), (std::vector<std::string>{"08"}));
}

// Shown again, the page is read again quietly, and the answer of the read before it, coming late,
// is dropped.
TEST_F(CreatorDashboardTest, ShownAgainThePageIsReadAgainAndALateEarlierReadIsDropped) {
    auto first = std::make_shared<testsupport::MockGate>();
    backend().on("GET", revenuePath, MockReply::envelope(revenue(1, json::array())).heldUntil(first));
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(Screens::makeCreatorDashboard(), false);
    harness->advance(0.1);
    // The first request must have taken its reply before the next line registers another one.
    // Otherwise it could be answered with 88, and no late answer of 1 would be left to test.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    backend().on("GET", revenuePath, MockReply::envelope(revenue(88, json::array())));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // The second read finishes while the first is still held, so the answers arrive in the reverse
    // order of their requests.
    waitForLoad(2);
    settle();
    EXPECT_TRUE(harness->findByText("¥88.00"));
    // Lets the old answer through now. Were it applied, the balance would fall back from ¥88.00 to
    // ¥1.00.
    first->open();
    settle();
    EXPECT_TRUE(harness->findByText("¥88.00"));
    EXPECT_FALSE(harness->findByText("¥1.00"));
}

TEST_F(CreatorDashboardTest, APullDuringALoadSendsNothing) {
    auto answered = std::make_shared<testsupport::MockGate>();
    backend().on("GET", revenuePath, MockReply::envelope(revenue(7, json::array())).heldUntil(answered));
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(Screens::makeCreatorDashboard(), false);
    harness->advance(0.1);
    ASSERT_TRUE(backend().waitForRequests(1));
    // The spinner turns although no request is sent for it; the load already running has to stop
    // it when it ends.
    harness->pullToRefresh(page());
    EXPECT_TRUE(page().refreshControl()->isRefreshing());
    EXPECT_EQ(harness->findAll<LoadingView>().size(), 1u) << "no second overlay";
    answered->open();
    waitForLoad(1);
    settle();
    EXPECT_EQ(backend().requests("GET", revenuePath).size(), 1u);
    EXPECT_FALSE(page().refreshControl()->isRefreshing()) << "the running load ends the pull";
    EXPECT_TRUE(harness->findByText("¥7.00"));
}

TEST_F(CreatorDashboardTest, EveryActionOpensItsScreen) {
    open(MockReply::envelope(revenue(1)));
    struct Case {
        const char* action;
        const char* title;
    };
    // The revenue detail sends its own request as it opens, so an answer has to be ready.
    backend().on("POST", "/dashboard/revenue/detail", MockReply::envelope(json::array()));
    // Neither opens the user's recharge records: the revenue detail is the creator's own.
    const Case cases[] = {{"收益明细", "收益明细"}, {"兑换积分", "积分中心"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ui::Button* button = action(c.action);
        ASSERT_TRUE(button);
        harness->scrollTo(button);
        ASSERT_TRUE(harness->tap(button));
        harness->advance(0.5);
        // The root, the dashboard and the opened screen. The pop below brings the stack back to 2
        // for the next case.
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        EXPECT_EQ(topTitle(), c.title);
        navigation->popViewController(false);
        harness->advance(0.5);
    }

    // The loop scrolled to its buttons, so the page goes back to the top before the withdrawal
    // button is tapped.
    harness->scrollTo(page(), {0, 0});
    ASSERT_TRUE(harness->tap("提现"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->alert());
    EXPECT_EQ(harness->alert()->title(), "提现功能");
    EXPECT_EQ(harness->alert()->message().value_or(""),
              "提现需完成实名认证并绑定结算银行卡。若已准备好资料,可联系在线客服开通。");
    ASSERT_TRUE(harness->chooseAlertAction("取消"));
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "cancelling only closes the alert";
    ASSERT_TRUE(harness->tap("提现"));
    harness->advance(0.5);
    ASSERT_TRUE(harness->chooseAlertAction("联系客服"));
    harness->advance(0.5);
    EXPECT_EQ(topTitle(), "客服帮助");
}

TEST_F(CreatorDashboardTest, TheWithdrawalsAreTheTrendsMonthsWithOneAndTheirActionShowsThem) {
    json trend = json::array({month("2025-09", 2650), month("2025-10", 3010), month("2025-11", 2890),
                              month("2025-12", 3630), month("2026-01", 4320.5)});
    // Positions 0, 2 and 3 are September, November and December. October and January keep 0 and
    // must not become records.
    trend[0]["withdrawn"] = 2000;
    trend[2]["withdrawn"] = 3000;
    trend[3]["withdrawn"] = 4000.5;
    open(MockReply::envelope(revenue(9600, trend)));
    EXPECT_FALSE(harness->findByText("暂无提现记录")) << "¥9000.00 withdrawn is no empty record";
    ui::Button* records = action("提现记录");
    ASSERT_TRUE(records);
    harness->scrollTo(records);
    ASSERT_TRUE(harness->tap(records));
    harness->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the records are on this page";
    std::vector<std::string> shown;
    // The chart labels months by "12" or "11" alone, so a full "2025-12" comes from the records.
    for (const char* text : {"2025-12", "¥4000.50", "2025-11", "¥3000.00", "2025-09", "¥2000.00"})
        if (harness->shows(text)) shown.push_back(text);
    EXPECT_EQ(shown.size(), 6u) << "the card came into view with the months, latest first";
    // Window coordinates grow downwards, so a smaller value means a higher row. A missing text
    // gives -1 instead of a null dereference.
    const auto top = [&](const char* text) {
        ui::View* found = harness->findByText(text);
        return found ? ScreenHarness::frameInWindow(*found).minY() : -1.0;
    };
    EXPECT_LT(top("2025-12"), top("2025-11"));
    EXPECT_LT(top("2025-11"), top("2025-09"));
    EXPECT_FALSE(harness->findByText("2025-10")) << "a month without a withdrawal is no record";
    EXPECT_TRUE(harness->snapshot("creator/dashboard-withdrawals.png"));
    harness->expectLegibleLayout("creator-withdrawals");
}

TEST_F(CreatorDashboardTest, TheHelpLinkLeavesTheAppOnlyForTheWeb) {
    open(MockReply::envelope(revenue(1)));
    ui::Button* help = action("收益帮助");
    ASSERT_TRUE(help);
    harness->scrollTo(help);
    ASSERT_TRUE(harness->tap(help));
    harness->advance(0.5);
    // The link is built on the server's origin, without the path of the API's base address.
    const std::string expected = backend().origin() + "/cs/help/creator";
    EXPECT_EQ(harness->openedURLs(), (std::vector<std::string>{expected}));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    // With an ftp base address the same tap must add no opened address, so the count stays at 1,
    // and a page of the app is shown instead.
    NetworkService::setBaseURLOverride("ftp://files.example/api/v1");
    ASSERT_TRUE(harness->tap(help));
    harness->advance(0.5);
    EXPECT_EQ(harness->openedURLs().size(), 1u) << "no other scheme leaves the app";
    EXPECT_EQ(topTitle(), "关于我们");
}

} // namespace
