/*
 * Looks up a recharge state by number or by word in one constant table, with a shared fallback for
 * anything not found. The references returned point to constants that live as long as the program,
 * so callers may keep them.
 */
#include "Models/RechargeState.h"

#include <algorithm>
#include <array>

#include "Models/OrderStatus.h"

namespace {

// Numbers and words must each stay unique, as a search stops at the first match.
constexpr std::array<RechargeState, 5> rechargeStates{{
    {RechargeStatus::awaitingPayment, "pending", "待支付", RechargeOutcome::waiting},
    {RechargeStatus::paid, "paid", "已支付", RechargeOutcome::credited},
    {RechargeStatus::completed, "success", "已完成", RechargeOutcome::credited},
    {RechargeStatus::cancelled, "cancelled", "已取消", RechargeOutcome::closed},
    {RechargeStatus::refunded, "refunded", "已退款", RechargeOutcome::closed},
}};

constexpr RechargeState unknownRechargeState{-1, "", "未知", RechargeOutcome::unknown};

} // namespace

const RechargeState& rechargeState(int64_t status) {
    const auto found = std::ranges::find(rechargeStates, status, &RechargeState::status);
    return found == rechargeStates.end() ? unknownRechargeState : *found;
}

// The match is exact: "paid" finds its row, "Paid" gives the unknown state.
const RechargeState& rechargeState(std::string_view word) {
    const auto found = std::ranges::find(rechargeStates, word, &RechargeState::word);
    return found == rechargeStates.end() ? unknownRechargeState : *found;
}
