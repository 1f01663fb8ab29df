#pragma once

#include "platform/ui/drawing/Color.h"

namespace ui {

// The appearance whose texts read on `fill`: Dark on a colour that is dark in both appearances,
// Light on one light in both, and Unspecified (the surrounding one) on a colour that follows the
// appearance. For system-drawn texts (a bar's title, a list's section titles) over a surface a
// screen colours itself.
UserInterfaceStyle styleReadingOn(const Color& fill);

} // namespace ui
