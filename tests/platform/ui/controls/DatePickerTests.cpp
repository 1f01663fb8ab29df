/*
 * Checks how a wheel-style date picker limits its date, what turning one wheel does to the others,
 * and how drags and taps become turns. The fixture fixes the clock and the time zone, so the
 * starting date and its text do not depend on the machine, and it counts ValueChanged reports in
 * changes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/controls/DatePicker.h"

namespace {

using testsupport::ControlTestFixture;
using Field = ui::DatePicker::Field;

// 2026-01-31 08:30 in Shanghai.
constexpr double jan31 = 1769819400;

class DatePickerTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // The zone and the clock must be set before the picker is made, because it starts at the
        // current date.
        core::TimeZone::setCurrent(core::TimeZone::named("Asia/Shanghai"));
        core::Date::setWallClock([] { return jan31; });
        picker = add(std::make_shared<ui::DatePicker>(), {0, 400, 390, ui::DatePicker::defaultHeight});
        picker->setDatePickerMode(ui::DatePickerMode::Date);
        picker->setPreferredDatePickerStyle(ui::DatePickerStyle::Wheels);
        picker->addAction([this](ui::Control&) { ++changes; }, ui::ControlEvent::ValueChanged);
    }
    void TearDown() override {
        // Both settings are global, so they are cleared here; otherwise later tests would see the
        // fixed date.
        core::Date::setWallClock(nullptr);
        core::TimeZone::setCurrent(std::nullopt);
        ControlTestFixture::TearDown();
    }
    // Joins the three wheel texts, which carry their own unit signs, as in 2026年1月31日.
    std::string shown() const {
        return picker->text(Field::Year) + picker->text(Field::Month) + picker->text(Field::Day);
    }
    std::shared_ptr<ui::DatePicker> picker;
    int changes = 0;
};

TEST_F(DatePickerTests, StartsNowAndKeepsWithinItsBoundsFromCode) {
    EXPECT_EQ(picker->date().timeIntervalSince1970, jan31);
    EXPECT_EQ(shown(), "2026年1月31日");
    EXPECT_EQ(picker->fields(), (std::vector<Field>{Field::Year, Field::Month, Field::Day}));
    EXPECT_EQ(picker->datePickerStyle(), ui::DatePickerStyle::Wheels);

    picker->setMaximumDate(core::Date{jan31});
    // 40 days past the maximum, so the picker falls back to the maximum itself.
    picker->setDate(core::Date{jan31 + 86400 * 40});
    EXPECT_EQ(picker->date().timeIntervalSince1970, jan31);
    picker->setMinimumDate(core::Date{jan31 - 86400 * 365});
    // Far below the minimum, which lies 365 days before the start. The picker settles on that day,
    // 2025年1月31日.
    picker->setDate(core::Date{0});
    EXPECT_EQ(shown(), "2025年1月31日");
    EXPECT_EQ(changes, 0);
}

TEST_F(DatePickerTests, TurningWheelsChangesOneFieldAndReportsOnlyRealChanges) {
    // The steps build on one another, and changes is a running total. A turn of 0 rows leaves both
    // the date and the total alone.
    struct Step {
        Field field;
        int rows;
        const char* expected;
        int changes;
    } steps[] = {
        {Field::Month, 1, "2026年2月28日", 1},  // the day shrinks to fit the month
        {Field::Day, 1, "2026年2月1日", 2},     // days go round within the month
        {Field::Month, -2, "2026年12月1日", 3}, // months go round without touching the year
        {Field::Year, -1, "2025年12月1日", 4},  {Field::Day, 0, "2025年12月1日", 4},
    };
    for (const auto& s : steps) {
        picker->turnWheel(s.field, s.rows);
        EXPECT_EQ(shown(), s.expected);
        EXPECT_EQ(changes, s.changes) << s.expected;
    }
    // The time of day stays; past the latest date the wheel stops there, and no further.
    EXPECT_EQ(static_cast<long>(picker->date().timeIntervalSince1970 - jan31) % 86400, 0);
    picker->setMaximumDate(core::Date{jan31});
    // Three years on from December 2025 is past the maximum, so the date becomes the maximum. That
    // is still a change and counts; the next turn finds it there already and reports nothing.
    picker->turnWheel(Field::Year, 3);
    EXPECT_EQ(picker->date().timeIntervalSince1970, jan31);
    EXPECT_EQ(changes, 5);
    picker->turnWheel(Field::Year, 1);
    EXPECT_EQ(changes, 5);
}

TEST_F(DatePickerTests, DraggingAndTappingTheWheels) {
    // Wheel 2 is the day wheel, after year and month. The dispatcher takes window coordinates,
    // hence the conversion.
    const ui::Rect days = picker->convertRectTo(picker->wheelRect(2), nullptr);
    // Two rows dragged up bring later days into the middle.
    dispatcher->drag({days.midX(), days.midY()}, {days.midX(), days.midY() - 2 * ui::DatePicker::rowHeight});
    // Two days on from the 31st go round to the 2nd while the month stays January.
    EXPECT_EQ(shown(), "2026年1月2日");
    // A tap on the row above the middle turns back one.
    advance(1);
    dispatcher->tap(ui::Point{days.midX(), days.midY() - ui::DatePicker::rowHeight});
    EXPECT_EQ(shown(), "2026年1月1日");
    advance(1);
    dispatcher->tap(ui::Point{days.midX(), days.midY()});
    // One report for the drag, though it passed two rows, and one for the first tap. The tap on
    // the middle row turns nothing.
    EXPECT_EQ(changes, 2);
}

} // namespace
