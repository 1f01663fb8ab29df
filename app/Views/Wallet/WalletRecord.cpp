/*
 * Turns a recharge record into a row for the wallet's list and gives each kind of row its symbol,
 * its colour and its answer to whether money moved. walletRecord settles the kind from the
 * recharge's status; the other three functions look at the kind alone, so a row can be drawn
 * without its recharge record.
 */
#include "Views/Wallet/WalletRecord.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Models/OrderStatus.h"
#include "Models/RechargeModels.h"
#include "Models/RechargeState.h"
#include "Views/Common/RechargeStateLook.h"

namespace Wallet {

// The switch names each kind and has no default, so a compiler can warn when a new kind is added
// without a symbol. The return after it serves a value outside the enumeration.
std::string icon(WalletRecordType type) {
    switch (type) {
    case WalletRecordType::recharge: return "arrow.down.circle.fill";
    case WalletRecordType::spend: return "arrow.up.circle.fill";
    case WalletRecordType::income: return "plus.circle.fill";
    case WalletRecordType::withdraw: return "banknote.fill";
    case WalletRecordType::pending: return "clock.fill";
    case WalletRecordType::cancelled: return "xmark.circle.fill";
    case WalletRecordType::refunded: return "minus.circle.fill";
    case WalletRecordType::unknown: return "questionmark.circle.fill";
    }
    return "arrow.down.circle.fill";
}

ui::Color color(WalletRecordType type) {
    switch (type) {
    case WalletRecordType::recharge:
    case WalletRecordType::income: return AppColors::success();
    case WalletRecordType::spend:
    case WalletRecordType::withdraw: return AppColors::danger();
    // The kinds that stand for a recharge state take their colour from rechargeStateColor, so a
    // change of colour there reaches these rows too.
    case WalletRecordType::pending: return rechargeStateColor(RechargeOutcome::waiting);
    case WalletRecordType::cancelled:
    case WalletRecordType::refunded: return rechargeStateColor(RechargeOutcome::closed);
    case WalletRecordType::unknown: return rechargeStateColor(RechargeOutcome::unknown);
    }
    return AppColors::success();
}

bool movesMoney(WalletRecordType type) {
    switch (type) {
    case WalletRecordType::recharge:
    case WalletRecordType::spend:
    case WalletRecordType::income:
    case WalletRecordType::withdraw: return true;
    case WalletRecordType::pending:
    case WalletRecordType::cancelled:
    case WalletRecordType::refunded:
    case WalletRecordType::unknown: break;
    }
    return false;
}

WalletRecordItem walletRecord(const RechargeRecordItem& record) {
    const RechargeState& state = rechargeState(record.status);
    std::string title = paymentMethodDisplayName(record.paymentMethod) + " 充值";
    WalletRecordType type = WalletRecordType::recharge;
    // Whether money moved is asked first. The switch below only tells apart the states that moved
    // none, so a credited recharge keeps the kind and the plain title set above.
    if (!state.movedMoney()) {
        title += " · " + std::string(state.text);
        switch (record.status) {
        case RechargeStatus::awaitingPayment: type = WalletRecordType::pending; break;
        case RechargeStatus::cancelled: type = WalletRecordType::cancelled; break;
        case RechargeStatus::refunded: type = WalletRecordType::refunded; break;
        // Any other status that moved no money ends here, so a row is still made for it.
        default: type = WalletRecordType::unknown; break;
        }
    }
    return WalletRecordItem{
        .id = record.id,
        .type = type,
        .title = std::move(title),
        .amount = record.amount,
        .balanceAfter = record.amount,
        .createdAt = record.createdAt,
    };
}

} // namespace Wallet
