/*
 * Shows and changes a date as a row of wheels, one per calendar or clock field. The single stored
 * value is the date itself: each row's text is worked out on demand by splitting the date into
 * local fields, stepping one of them and joining them again. A touch picks its wheel when tracking
 * begins and turns it only when tracking ends, through the same path that code uses to turn a
 * wheel. Every later change of the date passes through the setter, which applies the limits, while
 * the change event is sent separately by the wheel turn.
 */
#include "platform/ui/controls/DatePicker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/core/TimeZone.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/text/TextLayout.h"

namespace ui {

namespace {

namespace chr = std::chrono;
// Days are counted after the zone's offset has been added, so each has exactly this many seconds
// here, whatever the clocks do.
constexpr double secondsPerDay = 86400;
// A drag shorter than this is a tap on a row.
constexpr double dragThreshold = 6;

// A date's fields as the device's clock shows them.
struct Civil {
    int year, month, day, hour, minute;
    // Keeps the seconds and their fraction, so a date split and joined again does not lose what no
    // wheel shows.
    double secondsInMinute;
};

Civil civil(core::Date date) {
    const double local = date.timeIntervalSince1970 + core::TimeZone::current().secondsFromGMT(date);
    // Rounds down rather than towards zero so that times before 1970 work: a local time of -1
    // gives day -1 and a rest of 86399, which is 23:59 and 59 seconds on the day before.
    const double days = std::floor(local / secondsPerDay);
    const double rest = local - days * secondsPerDay;
    const chr::year_month_day ymd{chr::sys_days{chr::days{static_cast<long>(days)}}};
    const int minutes = static_cast<int>(rest / 60);
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), minutes / 60, minutes % 60, rest - minutes * 60.0};
}

// Expects a day that exists in its month; stepped() shortens the day before calling this.
core::Date fromCivil(const Civil& c) {
    const chr::year_month_day ymd{chr::year{c.year}, chr::month{static_cast<unsigned>(c.month)},
                                  chr::day{static_cast<unsigned>(c.day)}};
    const double days = static_cast<double>(chr::sys_days{ymd}.time_since_epoch().count());
    const double local = days * secondsPerDay + c.hour * 3600.0 + c.minute * 60.0 + c.secondsInMinute;
    // The zone's offset at the result, found from a first guess.
    const auto& zone = core::TimeZone::current();
    // The offset depends on the moment, but only the local time is known. Reading the local time
    // as if it were GMT gives a rough offset, and the moment found with it gives the offset used
    // for the result. With a steady offset of 3600, local 7200 gives a guess of 3600 and a result
    // of 3600.
    const double guess = local - zone.secondsFromGMT(core::Date{local});
    return core::Date{local - zone.secondsFromGMT(core::Date{guess})};
}

int daysInMonth(int year, int month) {
    const chr::year_month_day_last last{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Brings a value into the `count` numbers starting at `low`. Since % keeps the sign of a negative
// left side, count is added before the second %: for months, 13 becomes 1, and 0 becomes -1, then
// 11, then 12.
int wrap(int value, int low, int count) { return low + (((value - low) % count) + count) % count; }

std::string twoDigits(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

} // namespace

DatePicker::DatePicker() : date_(core::Date::now()) { setOpaque(false); }
DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(core::Date::now()) { setOpaque(false); }
DatePicker::~DatePicker() = default;

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void DatePicker::setPreferredDatePickerStyle(DatePickerStyle style) {
    preferredStyle_ = style;
    setNeedsDisplay();
}

DatePickerStyle DatePicker::datePickerStyle() const {
    return preferredStyle_ == DatePickerStyle::Automatic ? DatePickerStyle::Wheels : preferredStyle_;
}

// The order of the two checks does not matter while minimum <= maximum, which the two limit
// setters ensure by moving the other limit when they cross.
core::Date DatePicker::clamped(core::Date date) const {
    if (minimum_ && date < *minimum_) date = *minimum_;
    if (maximum_ && date > *maximum_) date = *maximum_;
    return date;
}

void DatePicker::setDate(core::Date date, bool /*animated*/) {
    date_ = clamped(date);
    setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<core::Date> date) {
    minimum_ = date;
    // An earliest date after the latest one gives way to it.
    if (minimum_ && maximum_ && *minimum_ > *maximum_) maximum_ = minimum_;
    // Sets the current date again to bring it inside the new limits. No event goes out, since only
    // turnWheel() sends one.
    setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<core::Date> date) {
    maximum_ = date;
    if (minimum_ && maximum_ && *maximum_ < *minimum_) minimum_ = maximum_;
    setDate(date_);
}

std::vector<DatePicker::Field> DatePicker::fields() const {
    switch (mode_) {
    case DatePickerMode::Date: return {Field::Year, Field::Month, Field::Day};
    case DatePickerMode::Time:
    case DatePickerMode::CountDownTimer: return {Field::Hour, Field::Minute};
    default: return {Field::Year, Field::Month, Field::Day, Field::Hour, Field::Minute};
    }
}

// The date after moving one field by `rows`, before any limits apply. The fields above it never
// change: December plus one row is January of the same year, and the 30th of a 30-day month plus
// one row is the 1st of that month.
core::Date DatePicker::stepped(Field field, int rows) const {
    Civil c = civil(date_);
    switch (field) {
    case Field::Year: c.year += rows; break;
    case Field::Month: c.month = wrap(c.month + rows, 1, 12); break;
    case Field::Day: c.day = wrap(c.day + rows, 1, daysInMonth(c.year, c.month)); break;
    case Field::Hour: c.hour = wrap(c.hour + rows, 0, 24); break;
    case Field::Minute: c.minute = wrap(c.minute + rows, 0, 60); break;
    }
    // A new year or month can be too short for the old day: 31 January plus one month becomes 28
    // or 29 February, and 29 February 2024 plus one year becomes 28 February 2025. The lost days
    // do not come back when the wheel is turned back.
    c.day = std::min(c.day, daysInMonth(c.year, c.month));
    return fromCivil(c);
}

std::string DatePicker::rowText(Field field, int rowsFromMiddle) const {
    // Neighbouring rows are not clamped, so dates beyond the limits are still shown; choosing one
    // lands on the limit, because turnWheel() goes through setDate().
    const Civil c = civil(rowsFromMiddle == 0 ? date_ : stepped(field, rowsFromMiddle));
    switch (field) {
    case Field::Year: return std::to_string(c.year) + "年";
    case Field::Month: return std::to_string(c.month) + "月";
    case Field::Day: return std::to_string(c.day) + "日";
    case Field::Hour: return twoDigits(c.hour);
    case Field::Minute: return twoDigits(c.minute);
    }
    return {};
}

std::string DatePicker::text(Field field) const { return rowText(field, 0); }

void DatePicker::turnWheel(Field field, int rows) {
    if (rows == 0) return;
    const core::Date before = date_;
    setDate(stepped(field, rows));
    // Compared after clamping, so turning further while already at a limit sends nothing.
    if (date_ != before) sendActions(ControlEvent::ValueChanged);
}

Rect DatePicker::wheelRect(std::size_t index) const {
    const Rect b = bounds();
    // The wheels share the width equally: at 320 wide with five fields each gets 64, and index 2
    // starts 128 from the left edge.
    const double w = b.size.width / static_cast<double>(std::max<std::size_t>(fields().size(), 1));
    return {b.minX() + w * static_cast<double>(index), b.minY(), w, b.size.height};
}

Size DatePicker::intrinsicContentSize() const { return {320, defaultHeight}; }

// Remembers where the touch started and which wheel lies there, as an index into fields(). With no
// wheel under the finger it returns false, which stops the tracking.
bool DatePicker::beginTracking(const Touch& touch, const Event&) {
    trackStart_ = touch.locationIn(this);
    trackedWheel_.reset();
    const auto all = fields();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (wheelRect(i).contains(trackStart_)) trackedWheel_ = i;
    }
    return trackedWheel_.has_value();
}

void DatePicker::endTracking(const Touch* touch, const Event*) {
    const auto wheel = trackedWheel_;
    // Cleared before the early return, so a touch that ends without a turn leaves no wheel behind.
    trackedWheel_.reset();
    if (!touch || !wheel) return;
    const Point end = touch->locationIn(this);
    const double dy = end.y - trackStart_.y;
    int rows;
    // A drag counts from its start and may pass more rows than are visible: 70 points up gives 70
    // / 32, rounded to 2 rows. One of 10 points is no tap, yet rounds to 0 rows and turns nothing.
    if (std::abs(dy) >= dragThreshold) {
        // Dragging up brings later rows into the middle.
        rows = static_cast<int>(std::lround(-dy / rowHeight));
    } else {
        // A tap counts from the middle of the picker instead. At the default height of 216, a tap
        // at the very bottom is 108 below the middle, which rounds to 3 rows and is held to 2, the
        // last row drawn.
        rows = static_cast<int>(std::lround((end.y - bounds().midY()) / rowHeight));
        rows = std::clamp(rows, -visibleRows / 2, visibleRows / 2);
    }
    turnWheel(fields()[*wheel], rows);
}

void DatePicker::draw(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    context.save();
    if (!isEnabled()) context.setAlpha(0.5);
    const Rect band{b.minX() + 8, b.midY() - rowHeight / 2, std::max(0.0, b.size.width - 16), rowHeight};
    context.setFillColor(Color::tertiarySystemFill());
    context.fill(BezierPath::roundedRect(band, 8));
    context.clip(b);
    const auto all = fields();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Rect wheel = wheelRect(i);
        // Integer division drops the fraction on both sides, so five visible rows run from -2 to
        // 2.
        for (int row = -visibleRows / 2; row <= visibleRows / 2; ++row) {
            // Rows fade with distance: the middle has opacity 1, its neighbours 1 - 0.6 / 3 = 0.8
            // and the outer rows 0.6.
            const double distance = std::abs(row) / static_cast<double>(visibleRows / 2 + 1);
            TextAttributes attributes;
            attributes.font = Font::systemFont(row == 0 ? 20 : 18);
            attributes.foregroundColor = Color::label().withAlphaComponent(1 - 0.6 * distance);
            TextLayout layout(AttributedString(rowText(all[i], row), attributes));
            layout.setAlignment(TextAlignment::Center);
            layout.setNumberOfLines(1);
            layout.setWidth(wheel.size.width);
            layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
            const Size s = layout.size();
            const double y = b.midY() + row * rowHeight - s.height / 2;
            layout.draw(context, {wheel.minX(), y, wheel.size.width, s.height});
        }
    }
    context.restore();
}

} // namespace ui
