/*
 * Checks the creator's daily revenue list: how each day's figures are written, the empty list, and
 * which failures offer a retry. The list is reached by tapping the dashboard's action, so two
 * replies are needed, one for the dashboard's GET and one for the list's POST. The setup helper
 * can fail fatally, and its callers check for that before they go on. Later visits go back to the
 * dashboard and tap the action again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Navigation/Screens/Me.h"
#include "Views/Common/LoadingView.h"
#include "Views/Creator/CreatorRevenueDetailViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "support/FeedScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;

constexpr const char* revenuePath = "/dashboard/revenue";
constexpr const char* detailPath = "/dashboard/revenue/detail";

json day(const char* date, double revenue, int orders, double average, double refunds) {
    return {{"date", date},
            {"revenue", revenue},
            {"orders", orders},
            {"avg_order_value", average},
            {"refund_rate", refunds}};
}

// The creator's revenue detail, opened from the dashboard's "收益明细" as the user reaches it.
class CreatorRevenueDetailTest : public testsupport::FeedScreenTest {
protected:
    // Both replies are registered before anything is shown. A failed ASSERT returns from this
    // helper only, not from the test that called it.
    void open(MockReply detail) {
        backend().on("GET", revenuePath, MockReply::envelope({{"available_balance", 1}}));
        backend().on("POST", detailPath, std::move(detail));
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(Screens::makeCreatorDashboard(), false);
        harness->advance(0.1);
        waitForRequests("GET", revenuePath, 1);
        ui::Button* action = harness->find<ui::Button>(
            [](const ui::Button& b) { return b.accessibilityLabel() == std::string("收益明细"); });
        ASSERT_TRUE(action);
        harness->scrollTo(action);
        ASSERT_TRUE(harness->tap(action));
        harness->advance(0.5);
        ASSERT_TRUE(dynamic_cast<CreatorRevenueDetailViewController*>(navigation->topViewController()));
        waitForRequests("POST", detailPath, 1);
        harness->advance(0.1);
    }
    // Reads section 0 only. Without a table on screen the result is empty, the same as for a table
    // with no rows.
    std::vector<std::vector<std::string>> shownRows() {
        std::vector<std::vector<std::string>> rows;
        auto* table = harness->find<ui::TableView>();
        if (!table) return rows;
        for (int row = 0; row < table->numberOfRows(0); ++row) rows.push_back(rowTexts(*table, row));
        return rows;
    }
};

TEST_F(CreatorRevenueDetailTest, EachDayWithItsFiguresAsTheServerListsThem) {
    // The second day covers the edges: an empty date becomes "--", 12345.678 is rounded to
    // ¥12345.68, and 12000 orders are written in ten-thousands as 1.2万. In the first day a refund
    // rate of 2.44 is cut to one decimal, 2.4%.
    open(
        MockReply::envelope(json::array({day("2026-01-02", 301.5, 13, 23.19, 2.44), day("", 12345.678, 12000, 0, 0)})));
    // Stops here if the helper gave up, since the list may then not be on top.
    if (HasFatalFailure()) return;
    EXPECT_EQ(navigation->topViewController()->title(), "收益明细");
    EXPECT_EQ(backend().requests("POST", detailPath).back().json(), json({{"type", "daily"}}));
    EXPECT_EQ(shownRows(), (std::vector<std::vector<std::string>>{
                               {"2026-01-02  收益 ¥301.50", "订单数 13 · 客单价 ¥23.19 · 退款率 2.4%"},
                               {"--  收益 ¥12345.68", "订单数 1.2万 · 客单价 ¥0.00 · 退款率 0.0%"},
                           }));
    EXPECT_FALSE(harness->find<LoadingView>());
    harness->expectLegibleLayout("creator-revenue-detail");
    EXPECT_TRUE(harness->snapshot("creator/revenue-detail.png"));
}

TEST_F(CreatorRevenueDetailTest, NoDaysSaySoAndAFailureSaysWhyWithARetryWhereOneCanHelp) {
    open(MockReply::envelope(json::array()));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(harness->shows("暂无收益明细"));

    // Used in turn by the next three requests: a refusal, a server fault, and one day for the
    // retry.
    backend().on("POST", detailPath,
                 std::vector<MockReply>{MockReply::envelope(nullptr, 1001, "请先成为创作者", 403),
                                        MockReply::envelope(nullptr, 500, "服务繁忙"),
                                        MockReply::envelope(json::array({day("2026-01-01", 1, 1, 1, 0)}))});
    // Expects the list on top of the dashboard. The count passed in is the total since the
    // requests were last cleared.
    const auto reopen = [&](std::size_t requests) {
        navigation->popViewController(false);
        harness->advance(0.5);
        ui::Button* action = harness->find<ui::Button>(
            [](const ui::Button& b) { return b.accessibilityLabel() == std::string("收益明细"); });
        ASSERT_TRUE(action);
        ASSERT_TRUE(harness->tap(action));
        harness->advance(0.5);
        waitForRequests("POST", detailPath, requests);
        harness->advance(0.1);
    };
    // Forgets the POST of the first visit, so that the counts below start from 1.
    backend().clearRequests();
    reopen(1);
    EXPECT_TRUE(harness->shows("请先成为创作者")) << "the list's place says why";
    EXPECT_FALSE(harness->shows("重试")) << "the server said no: asking again gets the same answer";
    EXPECT_FALSE(harness->findByText("暂无收益明细")) << "a failure is no empty list";
    EXPECT_FALSE(harness->find<LoadingView>());
    EXPECT_TRUE(harness->snapshot("creator/revenue-detail-failed.png"));

    reopen(2);
    EXPECT_TRUE(harness->shows("服务繁忙"));
    ASSERT_TRUE(harness->tap("重试")) << "a fault of the server may pass";
    // The retry is the third request after the two visits, and it receives the reply with one day.
    waitForRequests("POST", detailPath, 3);
    harness->advance(0.1);
    EXPECT_EQ(shownRows().size(), 1u);
}

} // namespace
