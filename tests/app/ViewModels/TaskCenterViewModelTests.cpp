/*
 * Checks TaskCenterViewModel: points and levels, the week row, task lists, check-in, reward claims
 * and overlapping loads. `taskProgress()` and `weeklyCalendar()` are worked out from the check-in
 * status and today's date, so some tests set `checkInStatus` directly while others let mock
 * replies fill it. The fixture fixes the clock and the time zone, since the week row depends on
 * both. Gates hold replies back to force a given order of arrival. The shared `log` records
 * callbacks and completions in the order they come.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ViewModels/TaskCenterViewModel.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "ViewModelTest.h"

namespace {

using nlohmann::json;
using viewmodeltest::MockReply;

// A task as the back end sends it, with fixed points and progress, for tests that look only at
// which tasks arrived.
json taskJson(int64_t id, const char* title) {
    return {{"id", id}, {"title", title}, {"points", 10}, {"progress", 0}, {"target", 1}};
}

// A check-in or status reply; both routes answer in this shape. The points earned come before the
// total here, the other way round from `checkInState`.
json checkInJson(bool checkedIn, int streak, int earned, int total) {
    return {
        {"checked_in", checkedIn}, {"consecutive_days", streak}, {"points_earned", earned}, {"total_points", total}};
}

// A status to put straight into the model without a request. The total comes before the points
// earned, which default to 0.
CheckInResponseItem checkInState(bool checkedIn, int64_t streak, int64_t total, int64_t earned = 0) {
    CheckInResponseItem state;
    state.checkedIn = checkedIn;
    state.consecutiveDays = streak;
    state.totalPoints = total;
    state.pointsEarned = earned;
    return state;
}

TaskItem namedTask(int64_t id, const char* title, bool completed = false) {
    TaskItem task;
    task.id = id;
    task.title = title;
    task.isCompleted = completed;
    return task;
}

std::vector<std::string> titles(const std::vector<TaskItem>& tasks) {
    std::vector<std::string> found;
    for (const TaskItem& task : tasks) found.push_back(task.title);
    return found;
}

// Today is a Thursday, 17 December 2026, in UTC, unless a case sets another day.
class TaskCenterViewModelTest : public viewmodeltest::ViewModelTest<TaskCenterViewModel> {
protected:
    // The base set-up runs first, then the zone and the day are fixed, so a test starts from the
    // same date whatever machine it runs on.
    void SetUp() override {
        viewmodeltest::ViewModelTest<TaskCenterViewModel>::SetUp();
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
        setToday("2026-12-17");
    }
    // The clock and the zone are set through static calls and outlive the test object, so both are
    // put back here; otherwise they would carry over into later tests.
    void TearDown() override {
        core::Date::setWallClock(nullptr);
        core::TimeZone::setCurrent(std::nullopt);
        viewmodeltest::ViewModelTest<TaskCenterViewModel>::TearDown();
    }
    // Sets the clock to noon UTC of `day`, given as yyyy-MM-dd, well away from either midnight.
    // The result of `parse` is used unchecked, so the text must be a valid date. The lambda keeps
    // its own copy of `now`, which makes time stand still until the next call.
    static void setToday(const std::string& day) {
        core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
        formatter.setTimeZone(core::TimeZone::gmt());
        const double now = formatter.parse(day + " 12:00")->timeIntervalSince1970;
        core::Date::setWallClock([now] { return now; });
    }
};

// The week row's marks, Sunday to Saturday, as text: "x" for a marked day, "." for the others.
std::string weekRow(const std::array<bool, 7>& marks) {
    std::string row;
    for (bool mark : marks) row += mark ? 'x' : '.';
    return row;
}

TEST_F(TaskCenterViewModelTest, LevelsAndWeekMarksFollowTheStatus) {
    // Without a status `canCheckInToday` is false, just as it is after a check-in; `checkInKnown`
    // is what tells the two apart. The reward is already known.
    TaskProgress none = model->taskProgress();
    EXPECT_FALSE(none.totalPoints) << "no total is known before a status";
    EXPECT_FALSE(none.checkInKnown);
    EXPECT_FALSE(none.canCheckInToday) << "nor whether today is checked in";
    EXPECT_EQ(none.todayCheckInReward, 10);
    EXPECT_EQ(model->weeklyCalendar(), (std::array<bool, 7>{}));

    struct Level {
        int64_t total;
        int64_t level;
        int64_t next;
    };
    // A level spans 500 points: the level is total / 500 + 1 and the next one starts at level *
    // 500. So 499 gives 0 + 1 = 1 and 500, 500 gives 2 and 1000, and 1234 gives 2 + 1 = 3 and
    // 1500.
    for (const Level& c : {Level{499, 1, 500}, Level{500, 2, 1000}, Level{1234, 3, 1500}}) {
        SCOPED_TRACE(c.total);
        model->checkInStatus = checkInState(false, 0, c.total);
        const TaskProgress progress = model->taskProgress();
        EXPECT_EQ(progress.totalPoints, c.total);
        EXPECT_EQ(progress.currentLevel, c.level);
        EXPECT_EQ(progress.nextLevelPoints, c.next);
        EXPECT_TRUE(progress.checkInKnown);
        EXPECT_TRUE(progress.canCheckInToday);
    }

    constexpr int64_t maximum = std::numeric_limits<int64_t>::max();
    constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
    // Both ends of the range. The largest value lies 307 above a multiple of 500, so taking 100
    // off leaves the level the same, and the next multiple would be 193 past what an int64_t
    // holds; the result is capped there instead of overflowing. Totals of 0 and below give level
    // 1.
    const Level extremes[] = {
        {0, 1, 500},
        {-1, 1, 500},
        {minimum, 1, 500},
        {maximum, maximum / 500 + 1, maximum},
        {maximum - 100, maximum / 500 + 1, maximum},
    };
    for (const Level& c : extremes) {
        SCOPED_TRACE(c.total);
        model->checkInStatus = checkInState(false, 0, c.total);
        const TaskProgress progress = model->taskProgress();
        EXPECT_EQ(progress.totalPoints, c.total);
        EXPECT_EQ(progress.currentLevel, c.level) << "a total below 0 is still level 1";
        EXPECT_EQ(progress.nextLevelPoints, c.next) << "past the range it stops at the range's end";
    }

    // This check-in paid 30 and left a total of 80, yet the reward shown stays 10: it is not taken
    // from `pointsEarned`.
    model->checkInStatus = checkInState(true, 1, 80, 30);
    EXPECT_FALSE(model->taskProgress().canCheckInToday);
    EXPECT_EQ(model->taskProgress().todayCheckInReward, 10) << "whatever the check-in paid";
}

// The week row marks the days of this week that the streak covers, on whatever day of the week
// today is: the streak ends today once today is checked in, else yesterday, and runs back as many
// days as it counts. No day after today is ever marked; a streak that ended last week marks none.
TEST_F(TaskCenterViewModelTest, TheWeekMarksTheDaysTheStreakCoversUpToToday) {
    struct Week {
        const char* today;
        int weekday; // of today, 0 for Sunday
        bool checkedIn;
        int64_t streak;
        const char* row;
    };
    // Examples: on Sunday the 13th, not yet checked in, a streak of 6 ends on Saturday of last
    // week and marks nothing. On Friday 1 January a streak of 40 ends on Thursday and began long
    // before Sunday, so it is cut to the five days from Sunday to Thursday. A streak of 0 or less
    // marks nothing even when today is checked in.
    const Week cases[] = {
        // Thursday: checked in from the 11th to yesterday, the 16th, and not yet today.
        {"2026-12-17", 4, false, 6, "xxxx..."},
        {"2026-12-17", 4, true, 7, "xxxxx.."},
        {"2026-12-17", 4, true, 1, "....x.."},
        {"2026-12-17", 4, false, 0, "......."},
        {"2026-12-17", 4, true, -2, "......."},
        {"2026-12-13", 0, false, 6, "......."},
        {"2026-12-13", 0, true, 3, "x......"},
        {"2026-12-14", 1, false, 2, "x......"},
        {"2026-12-16", 3, true, 2, "..xx..."},
        {"2026-12-18", 5, true, 3, "...xxx."},
        {"2026-12-19", 6, false, 3, "...xxx."},
        {"2026-12-19", 6, true, 12, "xxxxxxx"},
        // A week across the turn of a month and of a year.
        {"2026-12-31", 4, true, 2, "...xx.."},
        {"2027-01-01", 5, false, 40, "xxxxx.."},
    };
    EXPECT_EQ(weekRow(model->weeklyCalendar()), ".......") << "no day is marked before the status is known";
    for (const Week& c : cases) {
        SCOPED_TRACE(std::string(c.today) + (c.checkedIn ? ", checked in, streak " : ", streak ") +
                     std::to_string(c.streak));
        setToday(c.today);
        model->checkInStatus = checkInState(c.checkedIn, c.streak, 0);
        const std::string row = weekRow(model->weeklyCalendar());
        EXPECT_EQ(row, c.row);
        // The search starts just after today's place. On a Saturday that is position 7, the end of
        // the string, where `find` simply reports no match.
        EXPECT_EQ(row.find('x', static_cast<std::size_t>(c.weekday) + 1), std::string::npos) << "a day after today";
    }
}

TEST_F(TaskCenterViewModelTest, TheTaskLoadSucceedsOnlyWhenBothListsArrived) {
    struct Case {
        const char* name;
        MockReply daily;
        MockReply growth;
        std::vector<std::string> dailyAfter;
        std::vector<std::string> growthAfter;
        std::vector<std::string> log;
    };
    const MockReply broken = MockReply::envelope(nullptr, 500, "维护中");
    const std::vector<std::string> succeeded{"loading", "loaded", "success", "update"};
    // The update follows even after an error, because one of the two lists may have arrived and
    // changed. Two failures still give a single error entry.
    const std::vector<std::string> failed{"loading", "loaded", "error 维护中", "update"};
    // Each list stands on its own: one that arrives is stored even if the other fails, and one
    // that fails keeps its old tasks. In "daily fails" the growth reply is an empty list, which is
    // a success and so clears the old growth task.
    const Case cases[] = {
        {"both",
         MockReply::envelope(json::array({taskJson(1, "签到")})),
         MockReply::envelope(json::array({taskJson(2, "资料")})),
         {"签到"},
         {"资料"},
         succeeded},
        {"growth fails", MockReply::envelope(json::array({taskJson(3, "发帖")})), broken, {"发帖"}, {"旧成长"}, failed},
        {"daily fails", broken, MockReply::envelope(json::array()), {"旧每日"}, {}, failed},
        {"both fail", broken, broken, {"旧每日"}, {"旧成长"}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are filled again for each case, so that a kept list can be told from one that
        // was replaced or emptied.
        model->dailyTasks = {namedTask(9, "旧每日")};
        model->growthTasks = {namedTask(8, "旧成长")};
        backend().on("GET", "/task/daily", c.daily);
        backend().on("GET", "/task/growth", c.growth);
        log.clear();
        model->loadTasks();
        ASSERT_TRUE(waitForLog(4, 0.2)) << testing::PrintToString(log);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(titles(model->dailyTasks), c.dailyAfter);
        EXPECT_EQ(titles(model->growthTasks), c.growthAfter);
    }
}

TEST_F(TaskCenterViewModelTest, CheckInAndClaimAnswerBeforeTheirCallbacks) {
    // The claims below name this task by its id, 703, and the last check of the test reads its
    // `isClaimed` flag.
    model->dailyTasks = {namedTask(703, "点赞5次", true)};
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        MockReply reply;
        bool claim;
        std::vector<std::string> expected;
    };
    // The cases share one model and must keep this order: each refusal follows a success whose
    // result it has to leave in place. None of these calls logs "loading" or "success"; the
    // completion comes first, then either "update" or the error.
    const Case cases[] = {
        {"check-in",
         "POST",
         "/user/check-in",
         MockReply::envelope(checkInJson(true, 4, 20, 620)),
         false,
         {"answer yes 20", "update"}},
        {"refused check-in",
         "POST",
         "/user/check-in",
         MockReply::envelope(nullptr, 400, "今天已经签到过了"),
         false,
         {"answer no 0", "error 今天已经签到过了"}},
        {"claim",
         "POST",
         "/task/{id}/claim",
         MockReply::envelope({{"id", 1},
                              {"user_id", 10001},
                              {"change_type", "earn"},
                              {"change_amount", 10},
                              {"balance", 630},
                              {"created_at", "2026-12-14 10:00:00"}}),
         true,
         {"answer yes", "update"}},
        {"refused claim",
         "POST",
         "/task/{id}/claim",
         MockReply::envelope(nullptr, 400, "奖励已领取"),
         true,
         {"answer no", "error 奖励已领取"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().on(c.method, c.path, c.reply);
        log.clear();
        // The refused claim runs when the task is already marked as claimed, and the model still
        // sends it: the error text it reports comes from the back end.
        if (c.claim) model->claimTaskReward(703, [this](bool ok) { log.push_back(ok ? "answer yes" : "answer no"); });
        else
            model->checkIn([this](bool ok, int64_t earned) {
                log.push_back((ok ? "answer yes " : "answer no ") + std::to_string(earned));
            });
        ASSERT_TRUE(waitForLog(c.expected.size(), 0.2)) << testing::PrintToString(log);
        EXPECT_EQ(log, c.expected);
    }
    EXPECT_EQ(backend().requests("POST", "/task/{id}/claim").back().path, "/task/703/claim");
    ASSERT_TRUE(model->checkInStatus) << "a refused check-in keeps the last status";
    // The claim's balance does not overwrite the status. `checkInStatus` keeps the 620 of the
    // check-in, while `taskProgress()` prefers the newer 630.
    EXPECT_EQ(model->checkInStatus->totalPoints, 620);
    EXPECT_EQ(model->taskProgress().totalPoints, 630) << "the balance the claim answered with";
    // A streak of 4 that includes Thursday the 17th covers the 14th to the 17th, places 1 to 4, so
    // Wednesday at place 3 is marked.
    EXPECT_EQ(model->weeklyCalendar()[3], true);
    EXPECT_TRUE(model->dailyTasks.front().isClaimed) << "a claimed task offers no second claim";
}

// A claim answered while a status read is out may come after what that read saw: its total stands
// over the read's, while the read's flag and streak are taken. A read started after it tells the
// total again.
TEST_F(TaskCenterViewModelTest, AClaimsTotalStandsOverAStatusReadThatWasOutMeanwhile) {
    model->dailyTasks = {namedTask(703, "点赞5次", true)};
    auto gate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/user/check-in/status", MockReply::envelope(checkInJson(true, 5, 0, 600)).heldUntil(gate));
    backend().on("POST", "/task/{id}/claim",
                 MockReply::envelope({{"id", 1},
                                      {"user_id", 10001},
                                      {"change_type", "earn"},
                                      {"change_amount", 30},
                                      {"balance", 630},
                                      {"created_at", "2026-12-14 10:00:00"}}));
    model->loadCheckInStatus();
    // The read has to be waiting at the back end before the claim is made, or the two would not
    // overlap.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    model->claimTaskReward(703);
    ASSERT_TRUE(waitForLog(1)) << testing::PrintToString(log);
    EXPECT_EQ(model->taskProgress().totalPoints, 630);
    gate->open();
    // The log is never cleared in this test, so the waits count up: one entry for the claim, a
    // second for the held read, a third for the read after it.
    ASSERT_TRUE(waitForLog(2)) << testing::PrintToString(log);
    EXPECT_EQ(model->taskProgress().totalPoints, 630) << "the read was out when the claim answered";
    EXPECT_FALSE(model->taskProgress().canCheckInToday) << "the rest of the read counts";
    // Place 4 is Thursday, today. It can only be marked by the read's streak of 5 and its
    // checked-in flag, as no status was held before.
    EXPECT_EQ(model->weeklyCalendar()[4], true);

    backend().on("GET", "/user/check-in/status", MockReply::envelope(checkInJson(true, 5, 0, 640)));
    model->loadCheckInStatus();
    ASSERT_TRUE(waitForLog(3)) << testing::PrintToString(log);
    EXPECT_EQ(model->taskProgress().totalPoints, 640) << "a read started after the claim tells the total";
}

// The three reads of a load are one load: it reports once, when all three are in, and a later load
// drops the replies of one still out, whichever of its reads they are.
TEST_F(TaskCenterViewModelTest, ALoadReportsOnceAndALaterOneDropsTheRepliesOfTheOneBefore) {
    auto gate = std::make_shared<testsupport::MockGate>();
    backend().on("GET", "/task/daily", MockReply::envelope(json::array({taskJson(1, "旧的")})).heldUntil(gate));
    backend().on("GET", "/task/growth", MockReply::envelope(json::array({taskJson(2, "旧成长")})).heldUntil(gate));
    backend().on("GET", "/user/check-in/status", MockReply::envelope(checkInJson(false, 1, 0, 10)).heldUntil(gate));
    model->loadData();
    // All three old requests must be in before the routes are changed below; one arriving later
    // would be given a new reply and the test would no longer hold back a full load.
    ASSERT_TRUE(backend().waitForHeldReplies(3));
    backend().on("GET", "/task/daily", MockReply::envelope(json::array({taskJson(3, "新的")})));
    backend().on("GET", "/task/growth", MockReply::envelope(json::array()));
    backend().on("GET", "/user/check-in/status", MockReply::envelope(checkInJson(true, 2, 10, 20)));
    model->loadData();
    ASSERT_TRUE(waitForLog(5)) << testing::PrintToString(log);
    // Each load announces itself, but only the second one finishes: the first adds its "loading"
    // and nothing more.
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loading", "loaded", "success", "update"}));
    // The old replies come in after the new load is complete, the order in which they would
    // overwrite newer data if they were not dropped.
    gate->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->advance(0.1);
    // Each of the three reads is checked against a differing old reply: the daily title, a growth
    // list that would not be empty, and a total of 10 with today not checked in.
    EXPECT_EQ(titles(model->dailyTasks), std::vector<std::string>{"新的"});
    EXPECT_TRUE(model->growthTasks.empty());
    EXPECT_EQ(model->taskProgress().totalPoints, 20);
    EXPECT_FALSE(model->taskProgress().canCheckInToday);
    EXPECT_EQ(log.size(), 5u) << "one load, one outcome: " << testing::PrintToString(log);
}

TEST_F(TaskCenterViewModelTest, AGoneViewModelHearsNothing) {
    auto gate = std::make_shared<testsupport::MockGate>();
    backend().on("POST", "/user/check-in", MockReply::envelope(checkInJson(true, 1, 20, 20)).heldUntil(gate));
    backend().on("GET", "/task/daily", MockReply::envelope(json::array()).heldUntil(gate));
    backend().on("GET", "/task/growth", MockReply::envelope(json::array()).heldUntil(gate));
    backend().on("GET", "/user/check-in/status", MockReply::envelope(checkInJson(false, 0, 0, 0)).heldUntil(gate));
    bool answered = false;
    model->loadData();
    model->checkIn([&](bool, int64_t) { answered = true; });
    // Three reads and one check-in make four requests, and all of them must be out before the
    // model is destroyed.
    ASSERT_TRUE(backend().waitForRequests(4));
    model.reset();
    gate->open();
    // Once the back end has let the reply go, it is on its way and is waited for.
    ASSERT_TRUE(harness->waitUntil([&] { return backend().heldReplyCount() == 0; }));
    ASSERT_TRUE(harness->waitForRepliesOnTheirWay());
    EXPECT_FALSE(answered);
    // "loading" may or may not have been logged before the model went, so both are accepted; an
    // entry caused by a reply is not.
    EXPECT_TRUE(log.empty() || log == std::vector<std::string>{"loading"}) << testing::PrintToString(log);
}

} // namespace
