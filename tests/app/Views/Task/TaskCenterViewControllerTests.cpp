/*
 * Runs the task centre against a mock back end and a stopped clock, and checks the points card,
 * the week row, the two task lists and the toasts through the views. The screen makes three reads,
 * for daily tasks, growth tasks and check-in status; open() registers a reply for each, shows the
 * screen and waits for them. A case then checks in, claims or navigates and compares what shows
 * with what the replies said. Request waits count everything recorded so far, so cases that open
 * the screen repeatedly clear the record in between. Gated replies fix the order in which answers
 * arrive.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonProgressView.h"
#include "Views/Task/TaskCenterViewController.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// The points follow from the id, so task 2 is worth 20. Progress and the two flags are passed
// separately, which lets a case send a state that does not add up, such as claimed but not
// completed.
json centreTask(int64_t id, const char* title, int progress, int target, bool completed, bool claimed) {
    return {{"id", id},
            {"title", title},
            {"description", "说明"},
            {"points", 10 * id},
            {"progress", progress},
            {"target", target},
            {"is_completed", completed},
            {"is_claimed", claimed}};
}

// A status read leaves earned at 0; the replies to a check-in pass the points it brought.
json centreStatus(bool checkedIn, int streak, int total, int earned = 0) {
    return {
        {"checked_in", checkedIn}, {"consecutive_days", streak}, {"points_earned", earned}, {"total_points", total}};
}

// Today is a Thursday, 17 December 2026, in UTC, unless a case sets another day.
class TaskCentreTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        posttest::PostScreenTest::SetUp();
        // The days are written as GMT, so the current zone has to be UTC for the week row to see
        // the same today.
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
        setToday("2026-12-17");
    }
    void TearDown() override {
        core::Date::setWallClock(nullptr);
        core::TimeZone::setCurrent(std::nullopt);
        posttest::PostScreenTest::TearDown();
    }
    static void setToday(const std::string& day) {
        core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
        formatter.setTimeZone(core::TimeZone::gmt());
        const double now = formatter.parse(day + " 12:00")->timeIntervalSince1970;
        // The number is copied into the lambda, so the clock stays at noon of that day until the
        // next call.
        core::Date::setWallClock([now] { return now; });
    }
    void open(MockReply daily, MockReply growth, MockReply status) {
        // The replies have to be in place before the screen is shown, since showing it sends the
        // three requests.
        backend().on("GET", "/task/daily", std::move(daily));
        backend().on("GET", "/task/growth", std::move(growth));
        backend().on("GET", "/user/check-in/status", std::move(status));
        show(std::make_shared<TaskCenterViewController>());
        waitForRequests("GET", "/task/daily", 1);
        waitForRequests("GET", "/task/growth", 1);
        waitForRequests("GET", "/user/check-in/status", 1);
    }
    // Null when no button has exactly this title, so the cases also use it to ask whether a button
    // is offered at all.
    NeonButton* button(const std::string& title) const {
        return harness->find<NeonButton>(
            [&](const NeonButton& b) { return b.title(ui::ControlState::Normal) == title; });
    }
    NeonProgressView* levelBar() const {
        // The level bar is the one outside the task rows.
        return harness->find<NeonProgressView>([](const NeonProgressView& bar) {
            // Climbs from the bar through its superviews; meeting a table cell means that the bar
            // belongs to a task.
            for (const ui::View* up = &bar; up; up = up->superview())
                if (dynamic_cast<const ui::TableViewCell*>(up)) return false;
            return true;
        });
    }
    std::vector<ui::ImageView*> checkmarks() const {
        return harness->findAll<ui::ImageView>(
            [](const ui::ImageView& image) { return ScreenHarness::symbolName(image) == "checkmark.circle.fill"; });
    }
    std::size_t markedDays() const { return checkmarks().size(); }
    // The week row's days that carry a check mark, by their labels, Sunday first.
    std::string markedDayLabels() const {
        // Relies on a check mark and its day's label sharing one superview. With Sunday to
        // Wednesday marked the result is "日一二三".
        std::string labels;
        for (ui::ImageView* mark : checkmarks())
            for (const std::shared_ptr<ui::View>& sibling : mark->superview()->subviews())
                if (const auto* label = dynamic_cast<const ui::Label*>(sibling.get())) labels += label->text();
        return labels;
    }
    // The action button of the row showing `title`.
    NeonButton* rowButton(const std::string& title) const {
        // Finds the cell first, as the one that is an ancestor of a label with this title, and
        // then the first button with that same cell above it. Null when no cell holds the title or
        // the cell has no button.
        for (ui::TableViewCell* cell : harness->findAll<ui::TableViewCell>()) {
            bool holds = false;
            for (ui::View* label : harness->findAllByText(title))
                for (const ui::View* up = label; up; up = up->superview()) holds = holds || up == cell;
            if (holds)
                for (NeonButton* found : harness->findAll<NeonButton>())
                    for (const ui::View* up = found; up; up = up->superview())
                        if (up == cell) return found;
        }
        return nullptr;
    }
};

TEST_F(TaskCentreTest, BeforeAnyReplyTheCardsAreEmpty) {
    auto gate = std::make_shared<testsupport::MockGate>();
    // One gate holds the three replies back, so nothing can fill the cards until it opens, and
    // opening it releases them together.
    const MockReply held = MockReply::envelope(json::array()).heldUntil(gate);
    backend().on("GET", "/task/daily", held);
    backend().on("GET", "/task/growth", held);
    backend().on("GET", "/user/check-in/status", MockReply::envelope(centreStatus(false, 0, 0)).heldUntil(gate));
    show(std::make_shared<TaskCenterViewController>());
    ASSERT_TRUE(backend().waitForRequests(3));
    EXPECT_TRUE(harness->findByText("我的积分"));
    EXPECT_FALSE(harness->findContainingText("LV."));
    EXPECT_EQ(markedDays(), 0u);
    EXPECT_FALSE(button("立即签到 +10")) << "no check-in offered before the state of today is known";
    EXPECT_TRUE(harness->findContainingText("加载中")) << "the tasks load under the overlay";
    gate->open();
    // The level line needs the total from the status, so its appearance shows that the held
    // replies got through.
    waitFor([&] { return harness->findContainingText("LV.") != nullptr; }, "the level line");
}

TEST_F(TaskCentreTest, TheCardTheWeekAndEveryTaskShow) {
    // Between them the tasks cover the button's states and two odd ones: task 4 has a target of 0,
    // which must give an empty bar and not a division by zero, and task 5 is claimed without being
    // completed, where the claim decides.
    const json daily =
        json::array({centreTask(1, "每日签到", 1, 1, true, true), centreTask(2, "发布一篇帖子", 1, 1, true, false),
                     centreTask(3, "点赞5次", 2, 5, false, false), centreTask(4, "分享一次", 0, 0, false, false),
                     centreTask(5, "观看直播", 3, 3, false, true)});
    open(MockReply::envelope(daily),
         MockReply::envelope(json::array({centreTask(6, "完善个人资料", 0, 1, false, false)})),
         MockReply::envelope(centreStatus(false, 3, 750)));
    EXPECT_TRUE(harness->findByText("750"));
    // A level spans 500 points: 750 / 500 + 1 gives level 2, and the next begins at 1000, 250
    // points away.
    EXPECT_TRUE(harness->findByText("LV.2 · 下一等级还需 250 积分"));
    ASSERT_TRUE(levelBar());
    // The bar measures the total against the next level's threshold, 750 of 1000. The share of the
    // current level alone would be 250 of 500, or 0.5.
    EXPECT_DOUBLE_EQ(levelBar()->progress(), 0.75);
    // Not checked in on this Thursday, the streak of 3 ends yesterday and covers Monday to
    // Wednesday.
    EXPECT_EQ(markedDays(), 3u);
    EXPECT_TRUE(harness->toastTexts().empty()) << "a load that went through says nothing";
    EXPECT_FALSE(harness->findContainingText("加载中"));

    struct Case {
        const char* title;
        const char* button;
        bool enabled;
        const char* count;
        double fraction;
    };
    const Case cases[] = {
        {"每日签到", "已领取", false, "1/1", 1.0}, {"发布一篇帖子", "领取", true, "1/1", 1.0},
        {"点赞5次", "去完成", false, "2/5", 0.4},  {"分享一次", "去完成", false, "0/0", 0.0},
        {"观看直播", "已领取", false, "3/3", 1.0}, {"完善个人资料", "去完成", false, "0/1", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ui::View* title = harness->findByText(c.title);
        ASSERT_TRUE(title) << "every task can be reached";
        // The row is brought into view before its button and bar are looked up.
        harness->scrollTo(title);
        NeonButton* action = rowButton(c.title);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->title(ui::ControlState::Normal), c.button);
        EXPECT_EQ(ScreenHarness::isEnabled(*action), c.enabled);
        // Climbs from the button to its cell, so that the bar picked below is the one in the same
        // row and not the level bar or another task's.
        ui::View* cell = action->superview();
        while (cell && !dynamic_cast<ui::TableViewCell*>(cell)) cell = cell->superview();
        NeonProgressView* bar = nullptr;
        for (NeonProgressView* found : harness->findAll<NeonProgressView>())
            for (const ui::View* up = found; up; up = up->superview()) bar = up == cell ? found : bar;
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->progress(), c.fraction);
    }
    // A table view is a scroll view too, so tables are passed over to reach the page that holds
    // them.
    auto* page = harness->find<ui::ScrollView>(
        [](const ui::ScrollView& scroll) { return dynamic_cast<const ui::TableView*>(&scroll) == nullptr; });
    ASSERT_TRUE(page);
    // The loop leaves the page at the last task; back at the top, the picture does not depend on
    // that.
    harness->scrollTo(*page, {0, 0});
    harness->advance(3);
    EXPECT_TRUE(harness->snapshot("task/centre.png"));
}

// A task whose reply leaves out whether it is completed or claimed is neither: its state left out reads
// "not yet", as a task's record says.
TEST_F(TaskCentreTest, AStateTheReplyLeavesOutIsNotYet) {
    // Three ways to leave a state out: both keys missing, only the claim missing, and both present
    // but null. Null has to read like a missing key and must not make the whole list fail.
    json bothLeftOut = centreTask(1, "邀请好友", 0, 1, false, false);
    bothLeftOut.erase("is_completed");
    bothLeftOut.erase("is_claimed");
    // Completed with the claim left out has to come out as claimable, so the missing key may not
    // be read as claimed.
    json claimLeftOut = centreTask(2, "连续登录", 1, 1, true, false);
    claimLeftOut.erase("is_claimed");
    json bothNull = centreTask(3, "每日分享", 0, 2, false, false);
    bothNull["is_completed"] = nullptr;
    bothNull["is_claimed"] = nullptr;
    open(MockReply::envelope(json::array({bothLeftOut, claimLeftOut, bothNull})), MockReply::envelope(json::array()),
         MockReply::envelope(centreStatus(false, 0, 0)));
    const struct {
        const char* title;
        const char* button;
        bool enabled;
    } cases[] = {{"邀请好友", "去完成", false}, {"连续登录", "领取", true}, {"每日分享", "去完成", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ui::View* title = harness->findByText(c.title);
        ASSERT_TRUE(title);
        harness->scrollTo(title);
        NeonButton* action = rowButton(c.title);
        ASSERT_TRUE(action);
        EXPECT_FALSE(action->isHidden());
        EXPECT_EQ(action->title(ui::ControlState::Normal), c.button);
        EXPECT_EQ(ScreenHarness::isEnabled(*action), c.enabled);
    }
}

// The week row marks the days of this week that the streak covers, up to today and never after it
// (on a Thursday, checked in from Friday to Wednesday and not yet today: Sunday to Wednesday).
TEST_F(TaskCentreTest, TheWeekMarksTheDaysCheckedInUpToToday) {
    struct Case {
        const char* today;
        bool checkedIn;
        int streak;
        std::string marked;
    };
    // The 19th is a Saturday and already checked in, so a streak of 2 covers Friday and Saturday.
    // The 13th is a Sunday not yet checked in: the six days end on the Saturday before and lie
    // wholly in last week, so nothing is marked.
    const Case cases[] = {
        {"2026-12-17", false, 6, "日一二三"},
        {"2026-12-19", true, 2, "五六"},
        {"2026-12-13", false, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        setToday(c.today);
        backend().clearRequests();
        open(MockReply::envelope(json::array()), MockReply::envelope(json::array()),
             MockReply::envelope(centreStatus(c.checkedIn, c.streak, 100)));
        // Waits for the total first, because a week row not yet filled has no marks either and
        // would pass the last case for the wrong reason.
        waitFor([&] { return harness->findByText("100") != nullptr; }, "the status");
        EXPECT_EQ(markedDayLabels(), c.marked);
    }
}

TEST_F(TaskCentreTest, CheckingInAndClaimingShowWhatTheyEarned) {
    open(MockReply::envelope(json::array({centreTask(2, "发布一篇帖子", 1, 1, true, false)})),
         MockReply::envelope(json::array()), MockReply::envelope(centreStatus(false, 2, 100)));
    auto checkInGate = std::make_shared<testsupport::MockGate>();
    // Held back so that the second tap meets a check-in still under way.
    backend().on("POST", "/user/check-in", MockReply::envelope(centreStatus(true, 3, 110, 10)).heldUntil(checkInGate));
    ASSERT_TRUE(harness->tap(button("立即签到 +10")));
    waitForRequests("POST", "/user/check-in", 1);
    ASSERT_TRUE(harness->tap(button("立即签到 +10"))) << "again while the first is on its way";
    harness->waitForRepliesOnTheirWay();
    // Counted here while the first request is held and again after its answer, so a second tap
    // that was only put off would show as well.
    EXPECT_EQ(backend().requests("POST", "/user/check-in").size(), 1u);
    checkInGate->open();
    waitFor([&] { return button("今日已签到") != nullptr; }, "the checked-in button");
    EXPECT_EQ(backend().requests("POST", "/user/check-in").size(), 1u);
    EXPECT_TRUE(toastShows("签到成功！获得 10 积分"));
    EXPECT_FALSE(ScreenHarness::isEnabled(*button("今日已签到")));
    EXPECT_TRUE(harness->findByText("110"));
    // The streak of 3 now includes today: Tuesday, Wednesday and Thursday.
    EXPECT_EQ(markedDays(), 3u);

    // The list answers the claims in turn, the first with a refusal and the second with a success.
    // The route is registered as a pattern, so the real path, with the task's id, is checked
    // separately below.
    backend().on("POST", "/task/{id}/claim",
                 std::vector<MockReply>{MockReply::envelope(nullptr, 400, "任务还未完成"),
                                        MockReply::envelope({{"id", 1},
                                                             {"user_id", 10001},
                                                             {"change_type", "earn"},
                                                             {"change_amount", 20},
                                                             {"balance", 140},
                                                             {"created_at", "2026-12-14 10:00:00"}})});
    harness->scrollTo(harness->findByText("发布一篇帖子"));
    ASSERT_TRUE(harness->tap(rowButton("发布一篇帖子")));
    waitForRequests("POST", "/task/{id}/claim", 1);
    EXPECT_TRUE(toastShows("任务还未完成"));
    EXPECT_EQ(rowButton("发布一篇帖子")->title(ui::ControlState::Normal), "领取")
        << "a refused claim can be tried again";
    EXPECT_TRUE(harness->findByText("暂无任务")) << "the weekly list loaded: a refused claim is no failed load";
    EXPECT_FALSE(harness->findContainingText("任务加载失败"));
    harness->advance(3);
    ASSERT_TRUE(harness->tap(rowButton("发布一篇帖子")));
    waitForRequests("POST", "/task/{id}/claim", 2);
    EXPECT_EQ(backend().requests("POST", "/task/{id}/claim").back().path, "/task/2/claim");
    EXPECT_TRUE(toastShows("领取成功！获得 20 积分"));
    // The total is the balance from the reply and not a sum made on the screen: 110 + 20 would be
    // 130.
    waitFor([&] { return harness->findByText("140") != nullptr; }, "the total the claim answered with");
    EXPECT_TRUE(harness->findByText("LV.1 · 下一等级还需 360 积分"));
    ASSERT_TRUE(levelBar());
    // Still in level 1, the bar shows 140 of the 500 points at which level 2 begins, or 0.28.
    EXPECT_NEAR(levelBar()->progress(), 140.0 / 500, 1e-6);
    NeonButton* claimed = rowButton("发布一篇帖子");
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->title(ui::ControlState::Normal), "已领取") << "a claimed reward is not offered again";
    EXPECT_FALSE(ScreenHarness::isEnabled(*claimed));
    // Whether the tap lands is left unchecked; what matters is that the number of claims stays at
    // two.
    harness->tap(claimed);
    harness->waitForRepliesOnTheirWay();
    EXPECT_EQ(backend().requests("POST", "/task/{id}/claim").size(), 2u);
}

// A check-in completes the daily check-in task on the server: the task shows it at once, as the
// server then lists it (its reward to claim), and shown again the centre still does.
TEST_F(TaskCentreTest, ACheckInShowsTheCheckInTaskAsTheServerHasItThen) {
    open(MockReply::envelope(json::array({centreTask(1, "每日签到", 0, 1, false, false)})),
         MockReply::envelope(json::array()), MockReply::envelope(centreStatus(false, 2, 100)));
    // The count is looked for on the whole screen and only the button within the row. That is
    // enough here because the daily task is the only one listed.
    const auto rowShows = [&](const char* count, const char* button) {
        harness->scrollTo(harness->findByText("每日签到"));
        NeonButton* action = rowButton("每日签到");
        return action && harness->findByText(count) && action->title(ui::ControlState::Normal) == button;
    };
    ASSERT_TRUE(rowShows("0/1", "去完成"));

    // The server's later state is registered for both reads before the tap, so that whatever the
    // screen reads again after the check-in already agrees with it.
    backend().on("GET", "/task/daily",
                 MockReply::envelope(json::array({centreTask(1, "每日签到", 1, 1, true, false)})));
    backend().on("GET", "/user/check-in/status", MockReply::envelope(centreStatus(true, 3, 110)));
    backend().on("POST", "/user/check-in", MockReply::envelope(centreStatus(true, 3, 110, 10)));
    ASSERT_TRUE(harness->tap(button("立即签到 +10")));
    waitFor([&] { return button("今日已签到") != nullptr; }, "the check-in");
    // Awaited separately from the button, since the row's new state comes with the list read after
    // the check-in.
    waitFor([&] { return rowShows("1/1", "领取"); }, "the check-in task as the server has it");
    EXPECT_TRUE(ScreenHarness::isEnabled(*rowButton("每日签到"))) << "its reward can be claimed";
    EXPECT_FALSE(harness->findContainingText("加载中")) << "read again quietly";

    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    settle();
    EXPECT_TRUE(rowShows("1/1", "领取")) << "shown again";
    EXPECT_TRUE(button("今日已签到"));
}

TEST_F(TaskCentreTest, AFailedTaskLoadIsToldUnderItsOwnList) {
    // Both lists can fail with this same message, yet the toast check below expects it exactly
    // once.
    const MockReply broken = MockReply::envelope(nullptr, 500, "任务服务维护中");
    constexpr const char* failedNotice = "任务加载失败，请稍后再试";
    struct Case {
        const char* name;
        MockReply daily;
        MockReply growth;
        std::size_t failedNotices;
        std::size_t emptyNotices;
    };
    // A list that failed and a list that loaded empty carry different notices, and each case
    // counts both. In the last one the two stand on the screen together, one under each list.
    const Case cases[] = {
        {"both lists fail", broken, broken, 2, 0},
        {"the weekly list fails", MockReply::envelope(json::array({centreTask(2, "发布一篇帖子", 0, 1, false, false)})),
         broken, 1, 0},
        {"the weekly list fails, the daily one is empty", MockReply::envelope(json::array()), broken, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A toast left over from the case before would end the wait below too early and be taken
        // for this load's own.
        Toast::hide();
        harness->advance(1);
        open(c.daily, c.growth, MockReply::envelope(centreStatus(false, 0, 40)));
        waitFor([&] { return !harness->findContainingText("加载中") && !harness->toastTexts().empty(); },
                "the end of the load");
        EXPECT_EQ(harness->toastTexts(), std::vector<std::string>{"任务服务维护中"}) << "no success for a failed load";
        EXPECT_TRUE(harness->findByText("40")) << "what did arrive is shown";
        EXPECT_EQ(harness->findAllByText(failedNotice).size(), c.failedNotices);
        EXPECT_EQ(harness->findAllByText("暂无任务").size(), c.emptyNotices);
        // Lets the waits in the next open() count that screen's requests alone.
        backend().clearRequests();
    }
}

// Shown again, the centre is read again quietly; a status read held back until after a check-in
// answered is older than it: it undoes nothing.
TEST_F(TaskCentreTest, ALateStatusNeverUndoesACheckIn) {
    open(MockReply::envelope(json::array()), MockReply::envelope(json::array()),
         MockReply::envelope(centreStatus(false, 2, 100)));
    waitFor([&] { return button("立即签到 +10") != nullptr; }, "the status");
    auto gate = std::make_shared<testsupport::MockGate>();
    // The same old state as at the opening, held so that it can arrive after the check-in.
    backend().on("GET", "/user/check-in/status", MockReply::envelope(centreStatus(false, 2, 100)).heldUntil(gate));
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    // Makes sure the old read is already waiting before a newer status is registered for the same
    // route; otherwise it would be answered with that one.
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the centre is read again";
    EXPECT_FALSE(harness->findContainingText("加载中")) << "quietly";

    backend().on("POST", "/user/check-in", MockReply::envelope(centreStatus(true, 3, 110, 10)));
    // What the back end says once checked in, to the centre read again after the check-in.
    backend().on("GET", "/user/check-in/status", MockReply::envelope(centreStatus(true, 3, 110)));
    ASSERT_TRUE(harness->tap(button("立即签到 +10")));
    waitFor([&] { return button("今日已签到") != nullptr; }, "the check-in");
    EXPECT_TRUE(harness->findByText("110"));
    // Opened only once the check-in shows. If this reply were applied, the total would fall back
    // to 100, the marks to two, and the button would offer the check-in again.
    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->advance(0.5);
    EXPECT_TRUE(button("今日已签到")) << "the earlier read's reply is dropped";
    EXPECT_FALSE(button("立即签到 +10"));
    EXPECT_TRUE(harness->findByText("110"));
    EXPECT_EQ(markedDays(), 3u);
}

TEST_F(TaskCentreTest, HugeAndNegativeTotalsShowWithoutOverflowing) {
    constexpr int64_t maximum = std::numeric_limits<int64_t>::max();
    constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t total;
        std::string level;
    };
    // A total of -120 stays in level 1 and needs 500 + 120 = 620. For the largest total the next
    // threshold would be 9223372036854776000, beyond the type's range, so 0 points are left to go.
    // For the smallest, 500 minus the total exceeds the range, and the distance stops at the
    // largest value.
    const Case cases[] = {
        {0, "LV.1 · 下一等级还需 500 积分"},
        {-120, "LV.1 · 下一等级还需 620 积分"},
        {maximum, "LV." + std::to_string(maximum / 500 + 1) + " · 下一等级还需 0 积分"},
        {minimum, "LV.1 · 下一等级还需 " + std::to_string(maximum) + " 积分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        backend().clearRequests();
        // The status is written out here because centreStatus() takes its total as an int, which
        // cannot hold the two extremes.
        open(MockReply::envelope(json::array()), MockReply::envelope(json::array()),
             MockReply::envelope(
                 {{"checked_in", false}, {"consecutive_days", 0}, {"points_earned", 0}, {"total_points", c.total}}));
        waitFor([&] { return harness->findByText(c.level) != nullptr; }, "the level line");
        EXPECT_TRUE(harness->findByText(std::to_string(c.total)));
    }
}

TEST_F(TaskCentreTest, WithoutAStatusTheTotalIsNotKnown) {
    // The daily list loads empty, the growth list fails and the status is refused, so none of the
    // three replies carries a total.
    open(MockReply::envelope(json::array()), MockReply::envelope(nullptr, 500, "维护中"),
         MockReply::envelope(nullptr, 400, "请先登录"));
    EXPECT_EQ(harness->findAllByText("--").size(), 2u) << "the total and the level line";
    // A plain 0 would pass for a real total; the dashes say that it is not known.
    EXPECT_FALSE(harness->findByText("0"));
    EXPECT_FALSE(harness->findContainingText("LV."));
    // The bar stays on the screen without a total, but empty.
    ASSERT_TRUE(levelBar());
    EXPECT_DOUBLE_EQ(levelBar()->progress(), 0.0);
    EXPECT_FALSE(button("立即签到 +10")) << "a state not known is no \"not checked in yet\"";
    EXPECT_EQ(markedDays(), 0u);
    EXPECT_TRUE(harness->findByText("签到状态加载失败，请稍后再试"));
}

} // namespace
