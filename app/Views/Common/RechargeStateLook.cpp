/*
 * Maps a recharge outcome to its colour; closed and unknown leave the switch and share the
 * tertiary text colour after it.
 */
#include "Views/Common/RechargeStateLook.h"

#include "Constants/AppColors.h"

const ui::Color& rechargeStateColor(RechargeOutcome outcome) {
    switch (outcome) {
    case RechargeOutcome::credited: return AppColors::success();
    case RechargeOutcome::waiting: return AppColors::warning();
    case RechargeOutcome::closed:
    case RechargeOutcome::unknown: break;
    }
    return AppColors::textTertiary();
}
