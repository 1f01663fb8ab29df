/*
 * Pairs two fixed reds in one dynamic colour, light appearance first.
 */
#include "Views/Match/MatchCentreColors.h"

namespace MatchCentre {

ui::Color redText() { return ui::Color::dynamic(ui::Color::fromHex(0xD70015), ui::Color::fromHex(0xFF6961)); }

} // namespace MatchCentre
