#pragma once

#include <string>

namespace ui {
class Color;
class SegmentedControl;
class TextField;
} // namespace ui

// What the tournament screens share in their look.
namespace TournamentStyle {

// The status segments: on the surface colour, the selected one filled with the deep brand blue
// under white, the others in the secondary text colour.
void styleSegments(ui::SegmentedControl& segments);
// A one-line input: 14-point text on `fill`, rounded by 8, a blank margin of 12 points at the
// leading edge and the placeholder in the tertiary text colour, legible on the dark fills.
void styleField(ui::TextField& field, const std::string& placeholder, const ui::Color& fill);

} // namespace TournamentStyle
