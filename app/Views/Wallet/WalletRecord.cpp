#include "Views/Wallet/WalletRecord.h"

#include "Constants/AppColors.h"
#include "Models/RechargeModels.h"

namespace Wallet {

std::string icon(WalletRecordType type)
{
    switch (type) {
    case WalletRecordType::recharge:
        return "arrow.down.circle.fill";
    case WalletRecordType::spend:
        return "arrow.up.circle.fill";
    case WalletRecordType::income:
        return "plus.circle.fill";
    case WalletRecordType::withdraw:
        return "banknote.fill";
    }
    return "arrow.down.circle.fill";
}

ui::Color color(WalletRecordType type)
{
    switch (type) {
    case WalletRecordType::recharge:
    case WalletRecordType::income:
        return AppColors::success();
    case WalletRecordType::spend:
    case WalletRecordType::withdraw:
        return AppColors::danger();
    }
    return AppColors::success();
}

WalletRecordItem walletRecord(const RechargeRecordItem& record)
{
    const bool paid = record.status == 1 || record.status == 2;
    return WalletRecordItem{
        .id = record.id,
        .type = paid ? WalletRecordType::recharge : WalletRecordType::spend,
        .title = record.paymentMethod + " 充值",
        .amount = record.amount,
        .balanceAfter = record.amount,
        .createdAt = record.createdAt,
    };
}

} // namespace Wallet
