/*
 * Drives the task centre and the check-in screen through a test harness, with a mock backend
 * supplying the replies, and compares what is drawn with stored snapshots. The fixture pins time
 * zone and wall clock before a screen is shown, so that what depends on the date comes out the
 * same on each run. A test then either registers replies and waits for the requests to arrive, or
 * sends the requests where no backend listens and waits until the retries have run out. Replies
 * and the base URL have to be in place before the controller is shown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Services/NetworkService.h"
#include "Views/Task/CheckInViewController.h"
#include "Views/Task/TaskCenterViewController.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"
#include "support/PostScreenTest.h"
#include "support/StateSnapshots.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::snapshotState;
using testsupport::waitThroughRetries;

// Forty characters, as a long task title reads.
constexpr const char* stateLongTitle = "连续七天在直播间为喜欢的主播送出礼物并发表不少于五十字的优质评论获得额外奖励";

// Completion is derived from the figures, so a row can't contradict itself: 3 of 7 is open, 1 of 1
// is completed. Nothing is claimed, which leaves a completed task with its reward still to
// collect.
json stateTask(int64_t id, const char* title, int64_t points, int progress, int target) {
    return {{"id", id},
            {"title", title},
            {"description", std::string(title) + "，完成后可领取积分奖励"},
            {"points", points},
            {"progress", progress},
            {"target", target},
            {"is_completed", progress >= target},
            {"is_claimed", false}};
}

// The task centre and the check-in month in the states users meet.
class TaskStatesTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        // The base goes first here and last in TearDown, so the pinned clock and zone lie wholly
        // within the life of the base fixture.
        PostScreenTest::SetUp();
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
        core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
        formatter.setTimeZone(core::TimeZone::gmt());
        // The text is read as GMT and the current zone is UTC, so the screens see noon on 15
        // August 2026, far from either midnight.
        const double now = formatter.parse("2026-08-15 12:00")->timeIntervalSince1970;
        core::Date::setWallClock([now] { return now; });
    }
    void TearDown() override {
        // Clock and zone are static settings that outlive the fixture; left in place they would
        // reach whichever test runs next in the process.
        core::Date::setWallClock(nullptr);
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    void goOffline() { NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1"); }
    // The three replies are registered before the screen is shown, so a request made while it
    // loads already finds its answer. The waits then make sure that both lists and the status have
    // been asked for before the caller looks at the page.
    void openCentre(MockReply daily, MockReply growth, MockReply status) {
        backend().on("GET", "/task/daily", std::move(daily));
        backend().on("GET", "/task/growth", std::move(growth));
        backend().on("GET", "/user/check-in/status", std::move(status));
        show(std::make_shared<TaskCenterViewController>());
        waitForRequests("GET", "/task/daily", 1);
        waitForRequests("GET", "/task/growth", 1);
        waitForRequests("GET", "/user/check-in/status", 1);
    }
};

TEST_F(TaskStatesTest, CentreWithNoTasks) {
    // Empty arrays are successful replies, unlike the offline case below: the daily and the growth
    // list must each show the empty text, hence two matches.
    openCentre(MockReply::envelope(json::array()), MockReply::envelope(json::array()),
               MockReply::envelope(
                   {{"checked_in", false}, {"consecutive_days", 0}, {"points_earned", 0}, {"total_points", 0}}));
    EXPECT_EQ(harness->findAllByText("暂无任务").size(), 2u) << "each empty list says so under its heading";
    EXPECT_TRUE(snapshotState(*harness, "task/centre-empty", true));
}

TEST_F(TaskStatesTest, CentreOffline) {
    goOffline();
    show(std::make_shared<TaskCenterViewController>());
    // Both halves are needed: the retry button alone could appear while another part of the page
    // was still loading.
    EXPECT_TRUE(waitThroughRetries(*harness, [&] {
        return harness->shows("重试") && !harness->findContainingText("加载中");
    })) << "nothing could be had: the failure and its retry in the page's place, and nothing waits for ever";
    EXPECT_TRUE(harness->toastTexts().empty()) << "the failure page says it, once";
    harness->advance(0.3);
    EXPECT_FALSE(harness->findByText("暂无任务")) << "not an empty list";
    EXPECT_TRUE(snapshotState(*harness, "task/centre-offline", true));
}

TEST_F(TaskStatesTest, CentreWithLongTitlesAndTenDigitFigures) {
    // 9999999999 points and a total of 9876543210 don't fit in 32 bits, so a narrower integer on
    // the way to the label would show up in the picture. The growth task stands nine short of its
    // target, 1234567890 of 1234567899, and so is drawn as unfinished with nearly full progress.
    openCentre(MockReply::envelope(
                   json::array({stateTask(1, stateLongTitle, 9999999999, 3, 7), stateTask(2, "每日签到", 20, 1, 1)})),
               MockReply::envelope(json::array({stateTask(3, stateLongTitle, 1234567890, 1234567890, 1234567899)})),
               MockReply::envelope({{"checked_in", true},
                                    {"consecutive_days", 1234567890},
                                    {"points_earned", 20},
                                    {"total_points", 9876543210}}));
    EXPECT_TRUE(snapshotState(*harness, "task/centre-long", true));
}

TEST_F(TaskStatesTest, CheckInOfflineAndLong) {
    goOffline();
    show(std::make_shared<CheckInViewController>());
    // The status's failure puts the failure and its retry in the page's place, rather than a month
    // without marks. The repeats run out on the clock.
    for (int second = 0; second < 10; ++second) {
        // Waiting for quiet before each one-second step lets an attempt that is under way fail
        // first, so that the delay before the next one is counted from there.
        EXPECT_TRUE(harness->waitUntilQuiet());
        harness->advance(1);
    }
    EXPECT_TRUE(harness->waitUntilQuiet());
    EXPECT_TRUE(harness->shows("签到状态加载失败，请稍后再试"));
    EXPECT_TRUE(harness->shows("重试"));
    EXPECT_TRUE(snapshotState(*harness, "task/check-in-offline", true));

    // The second half needs the mock backend again, and a fresh navigation stack so that the
    // failed page isn't left underneath.
    NetworkService::setBaseURLOverride(backend().baseURL());
    navigation.reset();
    // This screen asks a different path from the centre's /user/check-in/status. The marked days
    // stop at the 14th and the clock stands on the 15th, which agrees with today not being checked
    // in.
    backend().on("GET", "/task/check-in/status",
                 MockReply::envelope({{"checked_in_dates", json::array({1, 2, 3, 14})},
                                      {"current_streak", 1234567890},
                                      {"is_checked_in_today", false},
                                      {"reward_rules", std::string("每日签到可获得 20 积分；") + stateLongTitle}}));
    show(std::make_shared<CheckInViewController>());
    waitForRequests("GET", "/task/check-in/status", 1);
    EXPECT_TRUE(snapshotState(*harness, "task/check-in-long", true));
}

} // namespace
