#pragma once

namespace ui {
class View;
}

namespace Profile {

// The look every card of the Me tab shares: the card surface, rounded 16, a 1-point border.
void applyCardLook(ui::View& card);

} // namespace Profile
