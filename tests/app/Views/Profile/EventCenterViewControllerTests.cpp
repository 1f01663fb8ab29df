/*
 * Drives the event centre screen against a mock back end and checks its filtered rows, its row
 * texts and colours, its navigation and its pull to refresh. Events are not fetched: `open` shows
 * the screen, puts the events straight into its view model and asks it to load, and the tests then
 * read the labels and buttons that result. The two row helpers, `shownTitles` and `inRow`, scroll
 * to a row and tie a found view to its cell by walking up its superviews. The current time zone is
 * process-wide state, set to UTC before a test and put back after it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "ViewModels/EventCenterViewModel.h"
#include "Views/Common/CornerBadge.h"
#include "Views/Common/NeonButton.h"
#include "Views/Profile/EventCenterViewController.h"
#include "Views/Profile/EventDetailViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "support/PostScreenTest.h"

namespace {

using testsupport::ScreenHarness;

// The text must match the format, as the parsed result is dereferenced unchecked. It is read as
// GMT and the fixture shows times in UTC, so "2026-03-05 14:30" comes back on screen as "03-05
// 14:30" on a machine in any zone.
core::Date utcTime(const char* text) {
    core::DateFormatter formatter("yyyy-MM-dd HH:mm", core::Locale::posix());
    formatter.setTimeZone(core::TimeZone::gmt());
    return *formatter.parse(text);
}

// Start and end times stay unset here; a test that needs them fills them in afterwards. Leaving
// out `type` gives an event with no type at all, not one of type 0.
EventItem centreEvent(int64_t id, const char* title, int64_t status, std::optional<int64_t> type = std::nullopt) {
    EventItem event;
    event.id = id;
    event.title = title;
    event.status = status;
    event.type = type;
    event.description = std::string(title) + "的介绍";
    return event;
}

class EventCentreTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        core::TimeZone::setCurrent(core::TimeZone::named("UTC"));
    }
    void TearDown() override {
        // Clears the zone before the base class tears down; left set, it would carry over into
        // later tests in the same process.
        core::TimeZone::setCurrent(std::nullopt);
        PostScreenTest::TearDown();
    }
    // The event centre with `events` put into its view model, as its owner would.
    void open(std::vector<EventItem> events) {
        screen = std::make_shared<EventCenterViewController>();
        show(screen);
        // The screen is shown first, so its view model is filled while the screen is already up,
        // and the rows appear through the update that `loadEvents` sets off. Setting `events`
        // alone is not relied on to redraw anything.
        screen->model().events = std::move(events);
        screen->model().loadEvents();
        harness->advance(0.1);
    }
    ui::TableView* table() const { return harness->find<ui::TableView>(); }
    void switchTo(int segment) {
        auto* control = harness->find<ui::SegmentedControl>();
        control->setSelectedSegmentIndex(segment);
        // The index is set in code, so the event is sent by hand to run the screen's handler as a
        // touch would.
        control->sendActions(ui::ControlEvent::ValueChanged);
        harness->layout();
    }
    // Gathers titles in row order. A title is recognised by its 18 point font, so changing that
    // size in the cell, or giving another label in the row the same size, breaks these
    // expectations.
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (int row = 0; row < table()->numberOfRows(0); ++row) {
            table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
            harness->layout();
            auto cell = table()->cellForRowAt({0, row});
            // The harness searches the whole screen, so a label counts only if the cell is among
            // its ancestors. `up` is not null inside the loop, so a row without a cell simply adds
            // no title.
            for (ui::Label* label : harness->findAll<ui::Label>())
                for (const ui::View* up = label; up; up = up->superview())
                    if (up == cell.get() && label->font().pointSize() == 18) titles.push_back(label->text());
        }
        return titles;
    }
    // Finds the first matching view inside one row, or null when the row has none, which lets a
    // test also check that something is absent. The search is by ancestor, so the same text in a
    // neighbouring row does not match.
    template <class T>
    T* inRow(int row, const std::function<bool(const T&)>& matches) const {
        table()->scrollToRow({0, row}, ui::TableViewScrollPosition::None, false);
        harness->layout();
        auto cell = table()->cellForRowAt({0, row});
        for (T* found : harness->findAll<T>(matches))
            for (const ui::View* up = found; up; up = up->superview())
                if (up == cell.get()) return found;
        return nullptr;
    }

    std::shared_ptr<EventCenterViewController> screen;
};

TEST_F(EventCentreTest, SegmentsFilterByStateInTheViewModelsOrder) {
    open({centreEvent(1, "进行中的赛事", 1, 1), centreEvent(2, "即将开始的促销", 0, 3),
          centreEvent(3, "已结束的活动", 2, 2), centreEvent(4, "状态未知的活动", 7)});
    struct Case {
        int segment;
        std::vector<std::string> titles;
    };
    // Status 1 is under way, 0 upcoming and 2 over. Status 7 is none of these and is filed with
    // the upcoming ones, so segment 2 holds events 2 and 4, in the order they were given.
    const Case cases[] = {
        {0, {"进行中的赛事", "即将开始的促销", "已结束的活动", "状态未知的活动"}},
        {1, {"进行中的赛事"}},
        {2, {"即将开始的促销", "状态未知的活动"}},
        {3, {"已结束的活动"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        switchTo(c.segment);
        EXPECT_EQ(shownTitles(), c.titles);
    }
    // The loop ends on segment 3 and the helper has scrolled the table, so both are put back
    // before the picture is taken.
    switchTo(0);
    table()->scrollToRow({0, 0}, ui::TableViewScrollPosition::Top, false);
    harness->layout();
    EXPECT_TRUE(harness->snapshot("events/centre.png"));
    EXPECT_EQ(backend().requestCount(), 0u) << "the event centre sends nothing";
}

TEST_F(EventCentreTest, RowsShowStateTypeDatesAndJoinButton) {
    EventItem startOnly = centreEvent(1, "只有开始", 0);
    startOnly.startTime = utcTime("2026-03-05 14:30");
    EventItem both = centreEvent(2, "起止都有", 1, 1);
    both.startTime = utcTime("2026-03-05 14:30");
    both.endTime = utcTime("2026-03-07 20:00");
    // The third event has type 9, which is no known type, and the first has none; both are
    // expected to read "普通活动".
    open({startOnly, both, centreEvent(3, "没有时间", 2, 9)});
    struct Case {
        const char* dates;
        const char* type;
        const char* state;
        const ui::Color& colour;
        const char* join;
        bool canJoin;
    };
    // One entry per event above, matched by index. With a start only, the line ends in "开始"; with
    // both times it is a range; with neither it says the time is undecided. A finished event keeps
    // its button, but disabled.
    const Case cases[] = {
        {"03-05 14:30 开始", "  普通活动  ", "即将开始", AppColors::warning(), "预约报名", true},
        {"03-05 14:30 - 03-07 20:00", "  赛事活动  ", "进行中", AppColors::success(), "立即参与", true},
        {"时间待定", "  普通活动  ", "已结束", AppColors::textTertiary(), "已结束", false},
    };
    for (int row = 0; row < 3; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(row);
        EXPECT_TRUE(inRow<ui::Label>(row, [&](const ui::Label& l) { return l.text() == c.dates; }));
        auto* type = inRow<ui::Label>(row, [&](const ui::Label& l) { return l.text() == c.type; });
        ASSERT_TRUE(type);
        // The two spaces on each side of the type are part of its text, and even a short type must
        // be at least 60 wide.
        EXPECT_GE(type->frame().width(), 60);
        auto* state = inRow<ui::Label>(row, [&](const ui::Label& l) { return l.text() == c.state; });
        ASSERT_TRUE(state);
        EXPECT_EQ(state->textColor(), c.colour);
        auto* join = inRow<NeonButton>(row, [](const NeonButton&) { return true; });
        ASSERT_TRUE(join);
        EXPECT_EQ(join->title(ui::ControlState::Normal), c.join);
        EXPECT_EQ(ScreenHarness::isEnabled(*join), c.canJoin);
        EXPECT_TRUE(inRow<ui::Label>(row, [](const ui::Label& l) { return l.text() == "0人参与"; }));
        EXPECT_FALSE(inRow<CornerBadge>(row, [](const CornerBadge&) { return true; })) << "no event is hot";
    }
    // The first event's button is enabled, so the tap does reach it; what is checked is that
    // neither a toast nor a new screen follows.
    ASSERT_TRUE(harness->tap(inRow<NeonButton>(0, [](const NeonButton&) { return true; })));
    harness->advance(0.5);
    EXPECT_TRUE(harness->toastTexts().empty()) << "joining is answered no";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(EventCentreTest, ARowOpensItsOwnEventAndAPullEnds) {
    open({centreEvent(1, "进行中", 1), centreEvent(2, "第一场结束", 2), centreEvent(3, "即将开始", 0),
          centreEvent(4, "第二场结束", 2)});
    // The filtered list and the full list now differ in their indexes: "第二场结束" is row 1 here but
    // index 3 in the model. Looking row 1 up in the full list would open "第一场结束" instead, which
    // the title check below would catch.
    switchTo(3);
    ASSERT_TRUE(harness->tap(harness->findByText("第二场结束")));
    harness->advance(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto* detail = dynamic_cast<EventDetailViewController*>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "第二场结束");
    navigation->popViewController(false);
    harness->advance(0.5);

    harness->pullToRefresh(*table());
    harness->advance(0.5);
    EXPECT_FALSE(table()->refreshControl()->isRefreshing()) << "the update ends the pull";
    EXPECT_EQ(table()->numberOfRows(0), 0) << "a refresh empties the list";
    // No rows could also mean that the filter matched nothing, so the model itself is checked as
    // well.
    EXPECT_TRUE(screen->model().events.empty());
    EXPECT_EQ(backend().requestCount(), 0u);
}

} // namespace
