#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonProgressView.h"
#include "Views/Task/TaskCenterViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

json centreTask(int64_t id, const char* title, int progress, int target, bool completed, bool claimed)
{
    return {{"id", id},         {"title", title},   {"description", "说明"},       {"points", 10 * id},
            {"progress", progress}, {"target", target}, {"is_completed", completed}, {"is_claimed", claimed}};
}

json centreStatus(bool checkedIn, int streak, int total, int earned = 0)
{
    return {{"checked_in", checkedIn}, {"consecutive_days", streak}, {"points_earned", earned}, {"total_points", total}};
}

class TaskCentreTest : public posttest::PostScreenTest {
protected:
    void open(MockReply daily, MockReply growth, MockReply status)
    {
        backend().on("GET", "/task/daily", std::move(daily));
        backend().on("GET", "/task/growth", std::move(growth));
        backend().on("GET", "/user/check-in/status", std::move(status));
        show(std::make_shared<TaskCenterViewController>());
        waitForRequests("GET", "/task/daily", 1);
        waitForRequests("GET", "/task/growth", 1);
        waitForRequests("GET", "/user/check-in/status", 1);
    }
    NeonButton* button(const std::string& title) const
    {
        return harness->find<NeonButton>(
            [&](const NeonButton& b) { return b.title(ui::ControlState::Normal) == title; });
    }
    NeonProgressView* levelBar() const
    {
        // The level bar is the one outside the task rows.
        return harness->find<NeonProgressView>([](const NeonProgressView& bar) {
            for (const ui::View* up = &bar; up; up = up->superview())
                if (dynamic_cast<const ui::TableViewCell*>(up))
                    return false;
            return true;
        });
    }
    std::size_t markedDays() const
    {
        return harness->findAll<ui::ImageView>([](const ui::ImageView& image) {
                   return ScreenHarness::symbolName(image) == "checkmark.circle.fill";
               }).size();
    }
    // The action button of the row showing `title`.
    NeonButton* rowButton(const std::string& title) const
    {
        for (ui::TableViewCell* cell : harness->findAll<ui::TableViewCell>()) {
            bool holds = false;
            for (ui::View* label : harness->findAllByText(title))
                for (const ui::View* up = label; up; up = up->superview())
                    holds = holds || up == cell;
            if (holds)
                for (NeonButton* found : harness->findAll<NeonButton>())
                    for (const ui::View* up = found; up; up = up->superview())
                        if (up == cell)
                            return found;
        }
        return nullptr;
    }
};

TEST_F(TaskCentreTest, BeforeAnyReplyTheCardsAreEmpty)
{
    const MockReply slow = MockReply::envelope(json::array()).withDelay(2000);
    backend().on("GET", "/task/daily", slow);
    backend().on("GET", "/task/growth", slow);
    backend().on("GET", "/user/check-in/status", MockReply::envelope(centreStatus(false, 0, 0)).withDelay(2000));
    show(std::make_shared<TaskCenterViewController>());
    EXPECT_TRUE(harness->findByText("我的积分"));
    EXPECT_FALSE(harness->findContainingText("LV."));
    EXPECT_EQ(markedDays(), 0u);
    for (const char* day : {"日", "一", "二", "三", "四", "五", "六"})
        EXPECT_TRUE(harness->findByText(day)) << day;
    ASSERT_TRUE(button("立即签到 +10"));
    EXPECT_TRUE(ScreenHarness::isEnabled(*button("立即签到 +10")));
    EXPECT_TRUE(harness->findContainingText("加载中")) << "the tasks load under the overlay";
}

TEST_F(TaskCentreTest, TheCardTheWeekAndEveryTaskShow)
{
    const json daily = json::array({centreTask(1, "每日签到", 1, 1, true, true),
                                    centreTask(2, "发布一篇帖子", 1, 1, true, false),
                                    centreTask(3, "点赞5次", 2, 5, false, false),
                                    centreTask(4, "分享一次", 0, 0, false, false),
                                    centreTask(5, "观看直播", 3, 3, false, true)});
    open(MockReply::envelope(daily), MockReply::envelope(json::array({centreTask(6, "完善个人资料", 0, 1, false, false)})),
         MockReply::envelope(centreStatus(false, 3, 750)));
    EXPECT_TRUE(harness->findByText("750"));
    EXPECT_TRUE(harness->findByText("LV.2 · 下一等级还需 250 积分"));
    ASSERT_TRUE(levelBar());
    EXPECT_DOUBLE_EQ(levelBar()->progress(), 0.75);
    EXPECT_EQ(markedDays(), 3u);
    EXPECT_TRUE(toastShows("操作成功"));
    EXPECT_FALSE(harness->findContainingText("加载中"));

    struct Case {
        const char* title;
        const char* button;
        bool enabled;
        const char* count;
        double fraction;
    };
    const Case cases[] = {
        {"每日签到", "已领取", false, "1/1", 1.0},    {"发布一篇帖子", "领取", true, "1/1", 1.0},
        {"点赞5次", "去完成", false, "2/5", 0.4},     {"分享一次", "去完成", false, "0/0", 0.0},
        {"观看直播", "已领取", false, "3/3", 1.0},    {"完善个人资料", "去完成", false, "0/1", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ui::View* title = harness->findByText(c.title);
        ASSERT_TRUE(title) << "every task can be reached";
        harness->scrollTo(title);
        NeonButton* action = rowButton(c.title);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->title(ui::ControlState::Normal), c.button);
        EXPECT_EQ(ScreenHarness::isEnabled(*action), c.enabled);
        ui::View* cell = action->superview();
        while (cell && !dynamic_cast<ui::TableViewCell*>(cell))
            cell = cell->superview();
        NeonProgressView* bar = nullptr;
        for (NeonProgressView* found : harness->findAll<NeonProgressView>())
            for (const ui::View* up = found; up; up = up->superview())
                bar = up == cell ? found : bar;
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->progress(), c.fraction);
    }
    auto* page = harness->find<ui::ScrollView>(
        [](const ui::ScrollView& scroll) { return dynamic_cast<const ui::TableView*>(&scroll) == nullptr; });
    ASSERT_TRUE(page);
    harness->scrollTo(*page, {0, 0});
    harness->advance(3);
    EXPECT_TRUE(harness->snapshot("task/centre.png"));
}

TEST_F(TaskCentreTest, CheckingInAndClaimingShowWhatTheyEarned)
{
    open(MockReply::envelope(json::array({centreTask(2, "发布一篇帖子", 1, 1, true, false)})),
         MockReply::envelope(json::array()), MockReply::envelope(centreStatus(false, 2, 100)));
    backend().on("POST", "/user/check-in", MockReply::envelope(centreStatus(true, 3, 120, 20)).withDelay(100));
    ASSERT_TRUE(harness->tap(button("立即签到 +10")));
    ASSERT_TRUE(harness->tap(button("立即签到 +10"))) << "again while the first is on its way";
    waitForRequests("POST", "/user/check-in", 1);
    waitFor([&] { return button("今日已签到") != nullptr; }, "the checked-in button");
    EXPECT_EQ(backend().requests("POST", "/user/check-in").size(), 1u);
    EXPECT_TRUE(toastShows("签到成功！获得 20 积分"));
    EXPECT_FALSE(ScreenHarness::isEnabled(*button("今日已签到")));
    EXPECT_TRUE(harness->findByText("120"));
    EXPECT_EQ(markedDays(), 3u);

    backend().on("POST", "/task/{id}/claim",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "任务还未完成"),
                                        MockReply::envelope({{"id", 1}, {"user_id", 10001}, {"change_type", "earn"},
                                                             {"change_amount", 20}, {"balance", 140},
                                                             {"created_at", "2026-12-14 10:00:00"}})});
    harness->scrollTo(harness->findByText("发布一篇帖子"));
    ASSERT_TRUE(harness->tap(rowButton("发布一篇帖子")));
    waitForRequests("POST", "/task/{id}/claim", 1);
    EXPECT_TRUE(toastShows("任务还未完成"));
    harness->advance(3);
    ASSERT_TRUE(harness->tap(rowButton("发布一篇帖子")));
    waitForRequests("POST", "/task/{id}/claim", 2);
    EXPECT_EQ(backend().requests("POST", "/task/{id}/claim").back().path, "/task/2/claim");
    EXPECT_TRUE(toastShows("领取成功！获得 20 积分"));
    EXPECT_EQ(rowButton("发布一篇帖子")->title(ui::ControlState::Normal), "领取") << "the lists are not reloaded";
}

TEST_F(TaskCentreTest, WithoutAStatusTheCardStartsAtTheFirstLevel)
{
    open(MockReply::envelope(json::array()), MockReply::envelope(nullptr, 500, "维护中"),
         MockReply::envelope(nullptr, 400, "请先登录"));
    EXPECT_TRUE(harness->findByText("0"));
    EXPECT_TRUE(harness->findByText("LV.1 · 下一等级还需 500 积分"));
    ASSERT_TRUE(levelBar());
    EXPECT_DOUBLE_EQ(levelBar()->progress(), 0.0);
    ASSERT_TRUE(button("立即签到 +10"));
    EXPECT_TRUE(ScreenHarness::isEnabled(*button("立即签到 +10")));
}

} // namespace
