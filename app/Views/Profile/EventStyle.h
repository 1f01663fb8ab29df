#pragma once

#include <string>

#include "Models/ActivityModels.h"

namespace ui {
class Color;
class Label;
} // namespace ui

// What the event rows and the event detail page share: the colour of a state and the type badge.
namespace EventStyle {

// upcoming in the warning colour, ongoing in the success colour, ended in the tertiary text colour.
const ui::Color& statusColor(EventStatus status);
// The type's name between two spaces on each side, which give the badge its margins.
std::string typeBadgeText(const EventItem& event);
// The badge look: cyan text on cyan at 15 %, rounded, centred, 24 high.
void styleTypeBadge(ui::Label& label);
// The event's time window in `pattern`, in the device's locale and zone: "<start> - <end>";
// "<start> 开始" without an end, "截至 <end>" without a start, and "时间待定" without either.
std::string dateRange(const EventItem& event, const std::string& pattern);

} // namespace EventStyle
