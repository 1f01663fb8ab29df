/*
 * Turns an event's state, type and times into the colours and texts that its views show; the
 * functions keep no state.
 */
#include "Views/Profile/EventStyle.h"

#include "Constants/AppColors.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Label.h"

namespace EventStyle {

const ui::Color& statusColor(EventStatus status) {
    // Upcoming leaves the switch and shares the last return with any value outside the three
    // states.
    switch (status) {
    case EventStatus::ongoing: return AppColors::success();
    case EventStatus::ended: return AppColors::textTertiary();
    case EventStatus::upcoming: break;
    }
    return AppColors::warning();
}

std::string typeBadgeText(const EventItem& event) { return std::string("  ") + displayText(event.eventType()) + "  "; }

void styleTypeBadge(ui::Label& label) {
    label.setTextColor(AppColors::cyberCyan());
    label.setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    label.layer().setCornerRadius(4);
    // Without clipping, the background could show past the rounded corners.
    label.setClipsToBounds(true);
    label.setTextAlignment(ui::TextAlignment::Center);
}

std::string dateRange(const EventItem& event, const std::string& pattern) {
    const core::DateFormatter formatter(pattern);
    // Both ends are tested first, so each line below can take the other end as missing.
    if (event.startTime && event.endTime)
        return formatter.format(*event.startTime) + " - " + formatter.format(*event.endTime);
    if (event.startTime) return formatter.format(*event.startTime) + " 开始";
    if (event.endTime) return "截至 " + formatter.format(*event.endTime);
    return "时间待定";
}

} // namespace EventStyle
