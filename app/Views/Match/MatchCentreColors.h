#pragma once

#include "platform/ui/drawing/Color.h"

namespace MatchCentre {

// The red for text and tinted titles: in the light appearance a deep red that small text on white
// reads in, and in the dark one the light red that alerts give destructive titles, since the dark
// system red is a fill shade that text on black does not read in.
ui::Color redText();

} // namespace MatchCentre
