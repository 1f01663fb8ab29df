/*
 * Opens the event detail screen with hand-made events and checks what it shows for each state,
 * type, time window and missing section. `detailEvent` builds a complete event, a test changes the
 * part it is about, and `open` shows a new screen for it, so one test can go through several cases
 * in a loop. The times are parsed as GMT and the current zone is UTC, which keeps the expected
 * texts the same on any machine.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Constants/AppColors.h"
#include "Views/Common/NeonButton.h"
#include "Views/Profile/EventDetailViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/PostScreenTest.h"

namespace {

using testsupport::ScreenHarness;

// The event has a start, a description and no end, rules or rewards. Tests that need another
// combination overwrite the fields after the call.
EventItem detailEvent(int64_t status, std::optional<int64_t> type) {
    EventItem event;
    event.id = 11;
    event.title = "春季联赛·城市挑战赛第一轮开放报名";
    event.status = status;
    event.type = type;
    event.description = "与全城玩家同场竞技，前三名获得限定称号与积分奖励。";
    core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
    formatter.setTimeZone(core::TimeZone::gmt());
    event.startTime = formatter.parse("2026-03-05 14:30");
    return event;
}

class EventDetailTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    void TearDown() override {
        // The zone is shared by the whole process, so it is cleared before the base class tears
        // down.
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    void open(const EventItem& event) { show(std::make_shared<EventDetailViewController>(event)); }
    NeonButton* joinButton() const { return harness->find<NeonButton>(); }
};

TEST_F(EventDetailTest, TheStateDecidesTheLineAndTheButton) {
    struct Case {
        int64_t status;
        const char* line;
        const ui::Color& colour;
        const char* join;
        bool canJoin;
    };
    // Status 5 is no known state and must look exactly like status 0: upcoming, in the warning
    // colour, with a button that can be pressed. Only status 2 disables the button.
    const Case cases[] = {
        {2, "● 已结束", AppColors::textTertiary(), "活动已结束", false},
        {0, "● 即将开始", AppColors::warning(), "预约报名", true},
        {1, "● 进行中", AppColors::success(), "立即参与", true},
        {5, "● 即将开始", AppColors::warning(), "预约报名", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Type 2 is used in each round and must read "官方活动" whatever the state, so the type and
        // the state are seen not to affect each other.
        open(detailEvent(c.status, 2));
        auto* line = dynamic_cast<ui::Label*>(harness->findByText(c.line));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->textColor(), c.colour);
        ASSERT_TRUE(joinButton());
        EXPECT_EQ(joinButton()->title(ui::ControlState::Normal), c.join);
        EXPECT_EQ(ScreenHarness::isEnabled(*joinButton()), c.canJoin);
        EXPECT_TRUE(harness->findByText("  官方活动  "));
    }
}

TEST_F(EventDetailTest, ShowsTheEventLeavingOutSectionsWithNothingToShowAndSendsNothing) {
    // With no type the event must fall back to "普通活动", the label for an ordinary event.
    open(detailEvent(0, std::nullopt));
    EXPECT_EQ(navigation->topViewController()->title(), "春季联赛·城市挑战赛第一轮开放报名");
    EXPECT_TRUE(harness->findByText("  普通活动  "));
    EXPECT_TRUE(harness->findByText("2026年03月05日 14:30 开始"));
    EXPECT_TRUE(harness->findByText("0人已参与"));
    EXPECT_TRUE(harness->findByText("活动介绍"));
    for (const char* empty : {"活动规则", "活动奖励"})
        EXPECT_FALSE(harness->findByText(empty)) << "an event without " << empty << " shows no empty section";
    EXPECT_TRUE(harness->snapshot("events/detail.png"));

    auto* page = harness->find<ui::ScrollView>();
    ASSERT_TRUE(page);
    // Scrolls to the very end. The offset is the content's height less the visible height, so 900
    // of content in 700 scrolls by 200; content shorter than the page would give a negative
    // offset, which `max` turns into 0.
    harness->scrollTo(*page, {0, std::max(0.0, page->contentSize().height - page->bounds().height())});
    auto* lastSection = harness->findContainingText("前三名获得限定称号");
    ASSERT_TRUE(lastSection);
    // Both frames are taken in window coordinates, since the text scrolls with the page and the
    // two views need not share a parent.
    EXPECT_LT(ScreenHarness::frameInWindow(*lastSection).maxY(), ScreenHarness::frameInWindow(*joinButton()).minY())
        << "the last section can be read above the button";
    ASSERT_TRUE(harness->tap(joinButton()));
    harness->advance(0.5);
    EXPECT_EQ(backend().requestCount(), 0u);

    EventItem bare = detailEvent(1, 1);
    // Without the description the introduction loses its heading too, so none of the three
    // sections is left.
    bare.description.reset();
    open(bare);
    for (const char* empty : {"活动介绍", "活动规则", "活动奖励"}) EXPECT_FALSE(harness->findByText(empty)) << empty;
    EXPECT_TRUE(harness->snapshot("events/detail-bare.png"));
}

TEST_F(EventDetailTest, TheTimeWindowSaysWhatIsKnown) {
    core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
    formatter.setTimeZone(core::TimeZone::gmt());
    struct Case {
        std::optional<std::string> start;
        std::optional<std::string> end;
        const char* window;
    };
    // The four combinations of known and unknown ends. A lone start reads "开始" after the time, a
    // lone end reads "截至" before it, and with neither the window is undecided.
    const Case cases[] = {
        {"2026-03-05 14:30", "2026-03-07 18:00", "2026年03月05日 14:30 - 2026年03月07日 18:00"},
        {"2026-03-05 14:30", std::nullopt, "2026年03月05日 14:30 开始"},
        {std::nullopt, "2026-03-07 18:00", "截至 2026年03月07日 18:00"},
        {std::nullopt, std::nullopt, "时间待定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EventItem event = detailEvent(1, 1);
        // `detailEvent` has already set a start, so it must be overwritten with nothing for the
        // last two cases; otherwise they would show a start after all.
        event.startTime = c.start ? formatter.parse(*c.start) : std::nullopt;
        event.endTime = c.end ? formatter.parse(*c.end) : std::nullopt;
        open(event);
        EXPECT_TRUE(harness->findByText(c.window));
        // Checks that no "--" placeholder stands in for an unknown time.
        EXPECT_FALSE(harness->findContainingText("--"));
    }
}

} // namespace
