#include "Views/Profile/EventStyle.h"

#include "Constants/AppColors.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Label.h"

namespace EventStyle {

const ui::Color& statusColor(EventStatus status)
{
    switch (status) {
    case EventStatus::ongoing: return AppColors::success();
    case EventStatus::ended: return AppColors::textTertiary();
    case EventStatus::upcoming: break;
    }
    return AppColors::warning();
}

std::string typeBadgeText(const EventItem& event)
{
    return std::string("  ") + displayText(event.eventType()) + "  ";
}

void styleTypeBadge(ui::Label& label)
{
    label.setTextColor(AppColors::cyberCyan());
    label.setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    label.layer().setCornerRadius(4);
    label.setClipsToBounds(true);
    label.setTextAlignment(ui::TextAlignment::Center);
}

std::string dateRange(const EventItem& event, const std::string& pattern)
{
    const core::DateFormatter formatter(pattern);
    const auto text = [&](const std::optional<core::Date>& date) { return date ? formatter.format(*date) : "--"; };
    return text(event.startTime) + " - " + text(event.endTime);
}

} // namespace EventStyle
