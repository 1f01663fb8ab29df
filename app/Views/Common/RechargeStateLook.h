#pragma once

#include "Models/RechargeState.h"
#include "platform/ui/drawing/Color.h"

// The colour a recharge's state is drawn in, on the wallet's rows and the records' dots alike:
// green for coins credited, orange while its payment is awaited, grey for one that ended without
// coins or is not known.
const ui::Color& rechargeStateColor(RechargeOutcome outcome);
