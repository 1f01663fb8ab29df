#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/ui/controls/Control.h"

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };
enum class DatePickerStyle { Automatic, Wheels, Compact, Inline };

// Picks a date on wheels: one wheel per field (year, month, day for dates; hour, minute for
// times) in the device's time zone. Dragging a wheel up or down, or tapping a row above or below
// the middle, turns it by whole rows; month, day, hour and minute wheels go round within their
// range. The result is kept between the minimum and maximum dates, and valueChanged goes out
// when the user changed the date, never when code sets it.
class DatePicker : public Control {
public:
    static constexpr double rowHeight = 32;
    static constexpr int visibleRows = 5;
    static constexpr double defaultHeight = rowHeight * visibleRows + 56;

    enum class Field { Year, Month, Day, Hour, Minute };

    DatePicker();
    explicit DatePicker(const Rect& frame);
    ~DatePicker() override;

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    DatePickerStyle preferredDatePickerStyle() const { return preferredStyle_; }
    void setPreferredDatePickerStyle(DatePickerStyle style);
    // The style shown: wheels unless another was asked for.
    DatePickerStyle datePickerStyle() const;

    // Starts at the moment the picker was made.
    core::Date date() const { return date_; }
    // Kept within the minimum and maximum; no valueChanged.
    void setDate(core::Date date, bool animated = false);
    std::optional<core::Date> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<core::Date> date);
    std::optional<core::Date> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<core::Date> date);

    // The wheels shown for the mode, left to right, and the row each shows in the middle.
    std::vector<Field> fields() const;
    std::string text(Field field) const;
    Rect wheelRect(std::size_t index) const;
    // Turns one wheel by `rows` as the user would (valueChanged when the date moved).
    void turnWheel(Field field, int rows);

    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

protected:
    bool beginTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    core::Date clamped(core::Date date) const;
    core::Date stepped(Field field, int rows) const;
    std::string rowText(Field field, int rowsFromMiddle) const;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    DatePickerStyle preferredStyle_ = DatePickerStyle::Automatic;
    core::Date date_;
    std::optional<core::Date> minimum_;
    std::optional<core::Date> maximum_;
    std::optional<std::size_t> trackedWheel_;
    Point trackStart_;
};

} // namespace ui
