#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/ui/drawing/Color.h"

struct RechargeRecordItem;

namespace Wallet {

// The kind of a wallet row, which gives it its symbol and colour. The wallet makes recharge, pending,
// cancelled, refunded and unknown rows from the recharge history, by the recharge's state; spend,
// income and withdraw have their looks for other sources. Only a recharge whose coins were
// credited moved money: the others are neither money in nor out.
enum class WalletRecordType { recharge, spend, income, withdraw, pending, cancelled, refunded, unknown };

// The system symbol of a kind.
std::string icon(WalletRecordType type);
// The colour of a kind's symbol: green for money in, red for money out, and for a recharge that
// moved no money the colour of its state (orange while its payment is awaited, else grey).
ui::Color color(WalletRecordType type);
// Whether rows of the kind moved money, and so show their amount signed as money in or out.
bool movesMoney(WalletRecordType type);

// One row of the wallet's list.
struct WalletRecordItem {
    int64_t id = 0;
    WalletRecordType type = WalletRecordType::recharge;
    std::string title;
    // Its sign decides the "+" and the colour of the figure.
    double amount = 0;
    // Not shown.
    double balanceAfter = 0;
    std::optional<core::Date> createdAt;
};

// The row of a recharge record, by its state: a recharge when its coins were credited (paid or
// completed), else pending, cancelled, refunded or unknown, never money out; titled with the
// payment method's name and " 充值", and the state's words after it when no money moved; the amount
// as it stands (a record carries no balance, so the amount stands in for it too).
WalletRecordItem walletRecord(const RechargeRecordItem& record);

} // namespace Wallet
