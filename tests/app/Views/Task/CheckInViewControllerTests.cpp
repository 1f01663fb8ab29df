/*
 * Runs the check-in screen against a mock back end and a stopped clock, and reads the outcome off
 * the views: the month grid, the streak line, the button and the toasts. A case registers its
 * replies, open() shows the screen and waits for its status request, and the case then taps or
 * navigates and looks again. Replies tied to a gate are held back, so that a case can look between
 * a request and its answer or let an old answer arrive last. Clock and time zone are set through
 * static calls, not on the screen, so the fixture sets them before a case and clears them after
 * it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Views/Task/CheckInViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/StackView.h"
#include "support/PostScreenTest.h"

namespace {

using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

constexpr const char* checkInStatusPath = "/task/check-in/status";
constexpr const char* checkInPath = "/task/check-in";

// The days are taken as json so that a case can pass numbers no month has. An empty month is
// passed as json::array(), which stays an array, whereas a default json would be sent as null.
json monthStatus(json days, int streak, bool today, const char* rules = "每日签到可获得 20 积分") {
    return {{"checked_in_dates", std::move(days)},
            {"current_streak", streak},
            {"is_checked_in_today", today},
            {"reward_rules", rules}};
}

// The check-in screen in a navigation stack, with "now" fixed at noon of a given day in UTC.
class CheckInTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        // Goes with setToday(), which reads its text as GMT: in another current zone the same
        // instant could fall on a neighbouring day, above all at 23:59.
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
        setToday("2026-08-15");
    }
    void TearDown() override {
        core::Date::setWallClock(nullptr);
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    void setToday(const std::string& day, const std::string& time = "12:00") {
        core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
        formatter.setTimeZone(core::TimeZone::gmt());
        // The text has to match the pattern, as the parsed value is dereferenced unchecked. The
        // lambda holds its own copy of the number, so the clock stands still until the next
        // setToday(), which a case may call while the screen is open.
        const double now = formatter.parse(day + " " + time)->timeIntervalSince1970;
        core::Date::setWallClock([now] { return now; });
    }
    void open(MockReply status) {
        // Registered before the screen is shown, because showing it sends the request.
        backend().on("GET", checkInStatusPath, std::move(status));
        show(std::make_shared<CheckInViewController>());
        waitForRequests("GET", checkInStatusPath, 1);
    }
    // The week rows of the month grid.
    std::vector<std::shared_ptr<ui::View>> weekRows() const {
        // Without a grid on the screen the cast gives null and the list is empty, so day() then
        // finds nothing instead of failing.
        auto* grid = dynamic_cast<ui::StackView*>(harness->findById("checkIn.grid"));
        return grid ? grid->arrangedSubviews() : std::vector<std::shared_ptr<ui::View>>{};
    }
    // Looks only inside the grid's cells, so the same number elsewhere on the screen does not
    // count. Null means that the month shown has no such day.
    ui::Label* day(int number) const {
        for (const auto& row : weekRows())
            for (const auto& cell : dynamic_cast<ui::StackView&>(*row).arrangedSubviews())
                if (auto* label = dynamic_cast<ui::Label*>(cell.get());
                    label && label->text() == std::to_string(number))
                    return label;
        return nullptr;
    }
    enum class Mark { none, today, checkedIn };
    // The checked-in colour is tested first and today's second; the two are told apart by text
    // colour alone. A day missing from the grid gives none as well, so a case that needs the day
    // to be there also asks day().
    Mark markOf(int number) const {
        ui::Label* label = day(number);
        if (!label) return Mark::none;
        if (label->textColor() == CheckInViewController::checkedInDayColour()) return Mark::checkedIn;
        if (label->textColor() == CheckInViewController::todayColour()) return Mark::today;
        return Mark::none;
    }
    ui::Button* todayButton() const {
        // Either title will do, so null means that the button is absent, whichever state it would
        // be in.
        return harness->find<ui::Button>([](const ui::Button& b) {
            return b.title(ui::ControlState::Normal) == "今日签到" || b.title(ui::ControlState::Normal) == "今日已签到";
        });
    }
};

TEST_F(CheckInTest, TheMonthGridStartsUnderItsOwnWeekday) {
    struct Case {
        const char* today;
        std::size_t rows;
        std::size_t leadingBlanks;
        int lastDay;
    };
    // The rows are the leading blanks plus the days, rounded up to whole weeks: 6 + 31 = 37 cells
    // need 6 rows, 0 + 28 need exactly 4, and 3 + 31 = 34 need 5.
    const Case cases[] = {
        {"2026-08-20", 6, 6, 31}, // 31 days from a Saturday
        {"2026-02-10", 4, 0, 28}, // 28 days from a Sunday
        {"2025-01-31", 5, 3, 31}, // from a Wednesday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        setToday(c.today);
        open(MockReply::envelope(monthStatus(json::array(), 0, false)));
        waitFor([&] { return harness->findByText("连续签到 0 天"); }, "the status");
        const auto rows = weekRows();
        ASSERT_EQ(rows.size(), c.rows);
        for (const auto& row : rows)
            EXPECT_EQ(dynamic_cast<ui::StackView&>(*row).arrangedSubviews().size(), 7u) << "every week has seven cells";
        const auto& first = dynamic_cast<ui::StackView&>(*rows.front()).arrangedSubviews();
        // A blank is a cell that is not a label. The count stops at the first label, which has to
        // be day 1; the assertion below keeps a row made only of blanks from being indexed past
        // its end.
        std::size_t blanks = 0;
        while (blanks < first.size() && !dynamic_cast<ui::Label*>(first[blanks].get())) ++blanks;
        EXPECT_EQ(blanks, c.leadingBlanks);
        ASSERT_LT(blanks, first.size());
        EXPECT_EQ(dynamic_cast<ui::Label&>(*first[blanks]).text(), "1");
        EXPECT_TRUE(day(c.lastDay));
        // The cells after the last day must not run on into the next month's numbers.
        EXPECT_FALSE(day(c.lastDay + 1));
    }
    for (const char* weekday : {"日", "一", "二", "三", "四", "五", "六"})
        EXPECT_TRUE(harness->findByText(weekday)) << weekday;
}

TEST_F(CheckInTest, StatusMarksTheDaysItNamesAndTodayTurnsGreenOnceCheckedIn) {
    auto checkedIn = std::make_shared<testsupport::MockGate>();
    // Held back so that the second tap below falls while the first request is still unanswered.
    backend().on("POST", checkInPath, MockReply::envelope({{"streak", 6}, {"points", 10}}).heldUntil(checkedIn));
    // Of these days only 5 and 9 can be marked: 0, 32 and -3 lie outside August, and the second 5
    // must change nothing.
    open(MockReply::envelope(monthStatus({0, 32, -3, 5, 5, 9}, 5, false, "连续签到 7 天额外奖励 50 积分")));
    waitFor([&] { return harness->findByText("连续签到 5 天"); }, "the status");
    EXPECT_TRUE(harness->findByText("连续签到 7 天额外奖励 50 积分"));
    for (int number = 1; number <= 31; ++number) {
        SCOPED_TRACE(number);
        const Mark expected = number == 5 || number == 9 ? Mark::checkedIn : number == 15 ? Mark::today : Mark::none;
        EXPECT_EQ(markOf(number), expected);
    }
    ASSERT_TRUE(todayButton());
    EXPECT_TRUE(ScreenHarness::isEnabled(*todayButton()));
    EXPECT_TRUE(harness->snapshot("task/check-in.png"));

    // The reload's reply waits until the check-in's own line has been seen: it replaces that line.
    auto reload = std::make_shared<testsupport::MockGate>();
    backend().on("GET", checkInStatusPath, MockReply::envelope(monthStatus({5, 9, 15}, 6, true)).heldUntil(reload));
    ASSERT_TRUE(harness->tap(todayButton()));
    ASSERT_TRUE(harness->tap(todayButton())) << "a second tap while the first is on its way";
    checkedIn->open();
    waitFor([&] { return harness->findByText("连续签到 6 天 +10 积分"); }, "the check-in's line");
    // Counted only after the answer has shown, so a second request sent by the second tap would be
    // seen here.
    EXPECT_EQ(backend().requests("POST", checkInPath).size(), 1u);
    EXPECT_FALSE(ScreenHarness::isEnabled(*todayButton()));
    EXPECT_EQ(todayButton()->title(ui::ControlState::Normal), "今日已签到");
    // The reload is still held at this point, so the mark can only come from the check-in's own
    // answer.
    EXPECT_EQ(markOf(15), Mark::checkedIn) << "today is checked in as soon as the check-in answers";
    reload->open();
    waitForRequests("GET", checkInStatusPath, 2);
    // A status carries no points, so the line without them shows that the reload has replaced the
    // check-in's line.
    waitFor([&] { return harness->findByText("连续签到 6 天"); }, "the status reload's form");
    EXPECT_EQ(markOf(15), Mark::checkedIn);
    EXPECT_FALSE(ScreenHarness::isEnabled(*todayButton()));
}

// A status that could not be had is not a month without check-ins: the failure and its retry take
// the page's place, and no check-in is offered before the status is known. A failed check-in
// leaves the screen as it was.
TEST_F(CheckInTest, FailuresLeaveTheScreenAsItWas) {
    // One field missing is enough to turn the whole reply into a failure, although the days and
    // the streak are there.
    json missingRules = monthStatus({3}, 2, false);
    missingRules.erase("reward_rules");
    auto held = std::make_shared<testsupport::MockGate>();
    open(MockReply::envelope(missingRules).heldUntil(held));
    // Makes sure the request is out and its reply held, so that the next check really looks at the
    // time before the status.
    ASSERT_TRUE(backend().waitForHeldReplies(1));
    // While loading, the button may be missing or disabled. After the failure below it has to be
    // gone.
    EXPECT_FALSE(todayButton() && ScreenHarness::isEnabled(*todayButton())) << "no check-in before the status";
    held->open();
    settle();
    EXPECT_FALSE(harness->findContainingText("连续签到")) << "a status without every field is no status";
    EXPECT_TRUE(harness->shows("签到状态加载失败，请稍后再试"))
        << "a month with no day marked would look like no check-in at all";
    EXPECT_FALSE(todayButton());
    EXPECT_FALSE(harness->shows("15")) << "no month in the failure's place";
    EXPECT_TRUE(harness->snapshot("task/check-in-failed.png"));

    // Replaces the incomplete reply for the same route, so the retry is answered with a full
    // status.
    backend().on("GET", checkInStatusPath, MockReply::envelope(monthStatus({3}, 2, false)));
    ASSERT_TRUE(harness->tap("重试"));
    waitFor([&] { return harness->findByText("连续签到 2 天"); }, "the status on a retry");
    EXPECT_EQ(markOf(3), Mark::checkedIn);
    EXPECT_EQ(markOf(15), Mark::today);
    ASSERT_TRUE(todayButton());
    EXPECT_TRUE(ScreenHarness::isEnabled(*todayButton()));

    backend().on("POST", checkInPath, MockReply::envelope(nullptr, 400, "今天已经签到过了"));
    ASSERT_TRUE(harness->tap(todayButton()));
    waitForRequests("POST", checkInPath, 1);
    waitFor([&] { return toastShows("今天已经签到过了"); }, "the failure's toast");
    EXPECT_TRUE(ScreenHarness::isEnabled(*todayButton()));
    EXPECT_EQ(todayButton()->title(ui::ControlState::Normal), "今日签到");
    // The two are the first load and the retry; a reload after the refused check-in would make
    // three.
    EXPECT_EQ(backend().requests("GET", checkInStatusPath).size(), 2u) << "no reload after a failure";
}

TEST_F(CheckInTest, ATodayAlreadyCheckedInDisablesTheButtonAndAFailedReloadKeepsWhatTheCheckInAnswered) {
    open(MockReply::envelope(monthStatus({14, 15}, 2, true)));
    waitFor([&] { return harness->findByText("连续签到 2 天"); }, "the status");
    ASSERT_TRUE(todayButton());
    EXPECT_FALSE(ScreenHarness::isEnabled(*todayButton()));
    EXPECT_EQ(todayButton()->title(ui::ControlState::Normal), "今日已签到");
    EXPECT_EQ(markOf(15), Mark::checkedIn);

    // Forgets the first screen's requests, so that the wait for one request in open() and the wait
    // for two below count those of the second screen.
    backend().clearRequests();
    navigation.reset();
    open(MockReply::envelope(monthStatus(json::array(), 0, false)));
    waitFor([&] { return harness->findByText("连续签到 0 天"); }, "the status");
    // Registered only after the first status has shown, so the failure meets the reload that
    // follows the check-in and not the opening of the screen.
    backend().on("GET", checkInStatusPath, MockReply::envelope(nullptr, 500, "维护中"));
    backend().on("POST", checkInPath, MockReply::envelope({{"streak", 1}, {"points", 20}}));
    ASSERT_TRUE(harness->tap(todayButton()));
    waitForRequests("GET", checkInStatusPath, 2);
    waitFor([&] { return harness->findByText("连续签到 1 天 +20 积分"); }, "the check-in's line");
    // The line is looked for a second time after settling, to catch a failed reload that would
    // wipe it or put the old streak back.
    settle();
    EXPECT_TRUE(harness->findByText("连续签到 1 天 +20 积分")) << "the reload's failure leaves what is known";
    EXPECT_FALSE(ScreenHarness::isEnabled(*todayButton()));
    EXPECT_EQ(markOf(15), Mark::checkedIn) << "today was checked in";
}

// Shown again, the status is read again quietly; a check-in answered while that read is out drops
// it, so that its older state never undoes the check-in, and the status is read anew after it.
TEST_F(CheckInTest, ShownAgainTheStatusIsReadAgainAndALateReadNeverUndoesACheckIn) {
    open(MockReply::envelope(monthStatus({14}, 1, false)));
    waitFor([&] { return harness->findByText("连续签到 1 天"); }, "the status");
    auto late = std::make_shared<testsupport::MockGate>();
    // The second read gets the state from before the check-in and is held, so that it can be
    // delivered last.
    backend().on("GET", checkInStatusPath, MockReply::envelope(monthStatus({14}, 1, false)).heldUntil(late));
    // Covering the screen and uncovering it makes it appear again, which is what sends the second
    // read.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    harness->advance(0.5);
    navigation->popViewController(false);
    harness->advance(0.5);
    ASSERT_TRUE(backend().waitForHeldReplies(1)) << "shown again, the status is read again";
    EXPECT_TRUE(harness->findByText("连续签到 1 天")) << "what shows stays meanwhile";

    backend().on("POST", checkInPath, MockReply::envelope({{"streak", 2}, {"points", 10}}));
    // The second read already waits with its old reply; this one answers the read sent after the
    // check-in.
    backend().on("GET", checkInStatusPath, MockReply::envelope(monthStatus({14, 15}, 2, true)));
    ASSERT_TRUE(harness->tap(todayButton()));
    // Three reads: on opening, on being shown again, and after the check-in.
    waitForRequests("GET", checkInStatusPath, 3);
    waitFor([&] { return harness->findByText("连续签到 2 天"); }, "the status read after the check-in");
    // Let go only once the newer status shows. If it were applied, the line would fall back to 1
    // day and the mark on the 15th would go.
    late->open();
    EXPECT_TRUE(harness->waitUntilQuiet());
    harness->layout();
    EXPECT_TRUE(harness->findByText("连续签到 2 天")) << "the late reply of the read before it changes nothing";
    EXPECT_EQ(markOf(15), Mark::checkedIn);
    EXPECT_EQ(todayButton()->title(ui::ControlState::Normal), "今日已签到");
    EXPECT_FALSE(ScreenHarness::isEnabled(*todayButton()));
}

// Left open past midnight at a month's end, the screen shows one month: the one whose days it
// marks. A status read then (the screen shown again) or a check-in made then turns the grid to the
// new month, with its days, not the old month's with the new one's days marked in it.
TEST_F(CheckInTest, LeftOpenPastAMonthsEndTheGridTurnsWithItsDays) {
    struct Case {
        const char* name;
        json january;
        bool checksIn;
        json february;
        Mark firstOfFebruary;
    };
    // In the first case the 31st is already checked in and February has no days yet, so the 1st is
    // merely today. In the second the check-in itself is made on the 1st, so that day is marked as
    // checked in.
    const Case cases[] = {
        {"shown again after midnight", monthStatus({30, 31}, 2, true), false, monthStatus(json::array(), 2, false),
         Mark::today},
        {"a check-in after midnight", monthStatus({30}, 1, false), true, monthStatus({1}, 1, true), Mark::checkedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearRequests();
        navigation.reset();
        setToday("2026-01-31", "23:59");
        open(MockReply::envelope(c.january));
        // Only the common part of the line is awaited, because the two cases begin with different
        // streaks, 2 and 1.
        waitFor([&] { return todayButton() && harness->findContainingText("连续签到"); }, "January's status");
        ASSERT_TRUE(day(31));
        EXPECT_EQ(markOf(30), Mark::checkedIn);

        // Moves the clock alone. The open screen is not told, so it has to notice the new month
        // when it next reads or checks in.
        setToday("2026-02-01", "00:01");
        // The status read after the check-in waits until what the check-in answered has been seen.
        auto statusAfter = std::make_shared<testsupport::MockGate>();
        backend().on("GET", checkInStatusPath,
                     c.checksIn ? MockReply::envelope(c.february).heldUntil(statusAfter)
                                : MockReply::envelope(c.february));
        if (c.checksIn) {
            backend().on("POST", checkInPath, MockReply::envelope({{"streak", 1}, {"points", 10}}));
            ASSERT_TRUE(harness->tap(todayButton()));
            waitFor([&] { return harness->findByText("连续签到 1 天 +10 积分"); }, "the check-in's line");
            EXPECT_FALSE(day(29)) << "the check-in turns the grid to February at once";
            EXPECT_EQ(markOf(1), Mark::checkedIn);
            // February has no 30th, so none comes from the missing cell: January's mark went with
            // its grid.
            EXPECT_EQ(markOf(30), Mark::none);
            statusAfter->open();
        } else {
            navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
            harness->advance(0.5);
            navigation->popViewController(false);
            harness->advance(0.5);
        }
        waitForRequests("GET", checkInStatusPath, 2);
        harness->layout();
        // Asked together with the missing 29th: a grid that was empty or gone would lack that day
        // too.
        EXPECT_TRUE(day(28));
        EXPECT_FALSE(day(29)) << "February 2026 has 28 days";
        EXPECT_EQ(markOf(1), c.firstOfFebruary);
        for (int number = 2; number <= 28; ++number) EXPECT_EQ(markOf(number), Mark::none) << number;
    }
}

} // namespace
