#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/BannerModels.h"
#include "Models/MembershipModels.h"
#include "Models/WalletModels.h"
#include "Services/NetworkService.h"

// Banner advertisements and feed ads, the membership (packages, status, benefits, subscribing),
// the wallet balance and its recharge, and the points mall with its ledger. Every list is a plain
// array.
namespace NetworkService {

void getBanners(std::string position, Completion<std::vector<BannerAdItem>> completion);
// The home position.
inline void getBanners(Completion<std::vector<BannerAdItem>> completion) { getBanners("home", std::move(completion)); }
void getFeedAds(int page, int pageSize, Completion<std::vector<FeedAdItem>> completion);
// Page 1 of 10.
inline void getFeedAds(Completion<std::vector<FeedAdItem>> completion) { getFeedAds(1, 10, std::move(completion)); }

void getVipPackages(Completion<std::vector<VipPackageItem>> completion);
// Replies with the membership status after the purchase.
void subscribeVip(int64_t packageId, std::string payMethod, Completion<VipStatusItem> completion);
// Paid from the balance.
inline void subscribeVip(int64_t packageId, Completion<VipStatusItem> completion) {
    subscribeVip(packageId, "balance", std::move(completion));
}
void getMyVipStatus(Completion<VipStatusItem> completion);
void getVipBenefits(Completion<std::vector<VipBenefitItem>> completion);

void getBalance(Completion<BalanceInfoItem> completion);
void rechargeBalance(double amount, std::string payMethod, Completion<BalanceInfoItem> completion);
// Paid with "alipay".
inline void rechargeBalance(double amount, Completion<BalanceInfoItem> completion) {
    rechargeBalance(amount, "alipay", std::move(completion));
}

void getPointsProducts(std::optional<std::string> category, int page, int pageSize,
                       Completion<std::vector<PointsProductItem>> completion);
// Page 1 of 20.
inline void getPointsProducts(std::optional<std::string> category,
                              Completion<std::vector<PointsProductItem>> completion) {
    getPointsProducts(std::move(category), 1, 20, std::move(completion));
}
void exchangePointsProduct(int64_t productId, int quantity, Completion<bool> completion);
// One unit.
inline void exchangePointsProduct(int64_t productId, Completion<bool> completion) {
    exchangePointsProduct(productId, 1, std::move(completion));
}
void getPointsRecords(std::optional<std::string> type, int page, int pageSize,
                      Completion<std::vector<PointsRecordItem>> completion);
// Page 1 of 20.
inline void getPointsRecords(std::optional<std::string> type, Completion<std::vector<PointsRecordItem>> completion) {
    getPointsRecords(std::move(type), 1, 20, std::move(completion));
}

} // namespace NetworkService
