#pragma once

#include <cstdint>
#include <string_view>

// Where a recharge left the user's money, which decides how it reads on every screen.
enum class RechargeOutcome {
    // The coins were credited: money in.
    credited,
    // Still waiting for its payment: no money moved yet.
    waiting,
    // Ended without coins (cancelled, or refunded after all): no money moved.
    closed,
    // A state this client does not know: nothing is claimed about it.
    unknown,
};

// One state of a recharge order or record, the same on the wallet, the records and the centre: its
// number in `status`, the word the records page reads in its place, the words a user reads and
// where it left the money.
struct RechargeState {
    int64_t status = -1;
    std::string_view word;
    std::string_view text;
    RechargeOutcome outcome = RechargeOutcome::unknown;

    // Coins were credited, so the amount reads as money in ("+", green).
    bool movedMoney() const { return outcome == RechargeOutcome::credited; }
};

// The state of a number or of a word; "未知", with nothing claimed, for one the table lacks.
const RechargeState& rechargeState(int64_t status);
const RechargeState& rechargeState(std::string_view word);
