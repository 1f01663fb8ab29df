#include "Views/Match/MatchCentreColors.h"

namespace MatchCentre {

ui::Color redText()
{
    return ui::Color::dynamic(ui::Color::systemRed(), ui::Color::fromHex(0xFF6961));
}

} // namespace MatchCentre
