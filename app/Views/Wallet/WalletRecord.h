#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/ui/drawing/Color.h"

struct RechargeRecordItem;

namespace Wallet {

// The kind of a wallet row, which gives it its symbol and colour. The wallet makes recharge, spend,
// pending and cancelled rows from the recharge history; income and withdraw have their looks for
// other sources. A pending or cancelled recharge moved no money: it is neither money in nor out.
enum class WalletRecordType { recharge, spend, income, withdraw, pending, cancelled };

// The system symbol of a kind.
std::string icon(WalletRecordType type);
// The colour of a kind's symbol: green for money in, red for money out, orange for a recharge
// still waiting for its payment and grey for a cancelled one.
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

// The row of a recharge record: a recharge when the record is paid or completed (status 1 or 2),
// pending while it waits for its payment (0), cancelled (3), else a spend; titled with the payment
// method's name and " 充值", and the state after it for a pending or cancelled one; the amount as
// it stands (a record carries no balance, so the amount stands in for it too).
WalletRecordItem walletRecord(const RechargeRecordItem& record);

} // namespace Wallet
