#include "Views/Wallet/WalletRecord.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Models/OrderStatus.h"
#include "Models/RechargeModels.h"

namespace Wallet {

std::string icon(WalletRecordType type) {
    switch (type) {
    case WalletRecordType::recharge: return "arrow.down.circle.fill";
    case WalletRecordType::spend: return "arrow.up.circle.fill";
    case WalletRecordType::income: return "plus.circle.fill";
    case WalletRecordType::withdraw: return "banknote.fill";
    case WalletRecordType::pending: return "clock.fill";
    case WalletRecordType::cancelled: return "xmark.circle.fill";
    }
    return "arrow.down.circle.fill";
}

ui::Color color(WalletRecordType type) {
    switch (type) {
    case WalletRecordType::recharge:
    case WalletRecordType::income: return AppColors::success();
    case WalletRecordType::spend:
    case WalletRecordType::withdraw: return AppColors::danger();
    case WalletRecordType::pending: return AppColors::warning();
    case WalletRecordType::cancelled: return AppColors::textTertiary();
    }
    return AppColors::success();
}

bool movesMoney(WalletRecordType type) {
    return type != WalletRecordType::pending && type != WalletRecordType::cancelled;
}

WalletRecordItem walletRecord(const RechargeRecordItem& record) {
    WalletRecordType type = WalletRecordType::spend;
    std::string title = paymentMethodDisplayName(record.paymentMethod) + " 充值";
    switch (record.status) {
    case RechargeStatus::paid:
    case RechargeStatus::completed: type = WalletRecordType::recharge; break;
    case RechargeStatus::awaitingPayment:
        type = WalletRecordType::pending;
        title += " · " + rechargeStatusText(record.status);
        break;
    case RechargeStatus::cancelled:
        type = WalletRecordType::cancelled;
        title += " · " + rechargeStatusText(record.status);
        break;
    default: break;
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
