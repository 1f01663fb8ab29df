#pragma once

#include "platform/ui/drawing/Color.h"

namespace MatchCentre {

// The system red for text and tinted titles: the system red in the light appearance and, in the
// dark one, the light red that alerts give destructive titles, since the dark system red is a
// fill shade that text on black does not read in.
ui::Color redText();

} // namespace MatchCentre
