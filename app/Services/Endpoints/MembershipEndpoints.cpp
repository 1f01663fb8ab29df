/*
 * Sends the requests for advertisements, membership, balance and the points mall, and turns each
 * reply into model items for the caller's completion. Replies are read by a reader per model, with
 * listOf around it for arrays; exchangePointsProduct alone reports just a bool. Nothing is stored
 * between calls, so each getter asks the server again.
 */
#include "Services/Endpoints/MembershipEndpoints.h"

#include "Services/Network/OptionalParams.h"

namespace NetworkService {

void getBanners(std::string position, Completion<std::vector<BannerAdItem>> completion) {
    request<std::vector<BannerAdItem>>("/content/banners", "GET", Params{{"position", std::move(position)}},
                                       listOf(readBannerAdItem), std::move(completion));
}

void getFeedAds(int page, int pageSize, Completion<std::vector<FeedAdItem>> completion) {
    request<std::vector<FeedAdItem>>("/feed-ads", "GET", Params{{"page", page}, {"page_size", pageSize}},
                                     listOf(readFeedAdItem), std::move(completion));
}

void getVipPackages(Completion<std::vector<VipPackageItem>> completion) {
    request<std::vector<VipPackageItem>>("/vip/packages", "GET", std::nullopt, listOf(readVipPackageItem),
                                         std::move(completion));
}

// Reads the reply with the same reader as getMyVipStatus, so the caller can show the new
// membership without a second request.
void subscribeVip(int64_t packageId, std::string payMethod, Completion<VipStatusItem> completion) {
    request<VipStatusItem>("/vip/subscribe", "POST",
                           Params{{"package_id", packageId}, {"pay_method", std::move(payMethod)}}, readVipStatusItem,
                           std::move(completion));
}

void getMyVipStatus(Completion<VipStatusItem> completion) {
    request<VipStatusItem>("/vip/status", "GET", std::nullopt, readVipStatusItem, std::move(completion));
}

void getVipBenefits(Completion<std::vector<VipBenefitItem>> completion) {
    request<std::vector<VipBenefitItem>>("/vip/benefits", "GET", std::nullopt, listOf(readVipBenefitItem),
                                         std::move(completion));
}

void getBalance(Completion<BalanceInfoItem> completion) {
    request<BalanceInfoItem>("/user/balance", "GET", std::nullopt, readBalanceInfoItem, std::move(completion));
}

// The reply has the same shape as that of getBalance, so a completion written for one also fits
// the other. The amount is sent as given, with no range check here.
void rechargeBalance(double amount, std::string payMethod, Completion<BalanceInfoItem> completion) {
    request<BalanceInfoItem>("/user/recharge", "POST", Params{{"amount", amount}, {"pay_method", std::move(payMethod)}},
                             readBalanceInfoItem, std::move(completion));
}

void getPointsProducts(std::optional<std::string> category, int page, int pageSize,
                       Completion<std::vector<PointsProductItem>> completion) {
    // Paging is always sent and the category only when given: page 1 of 20 without a category
    // sends page=1 and page_size=20 alone.
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "category", std::move(category));
    request<std::vector<PointsProductItem>>("/points/products", "GET", std::move(params), listOf(readPointsProductItem),
                                            std::move(completion));
}

// Ends in a bool without the product or the ledger entry; a caller that shows either has to fetch
// it again through getPointsProducts or getPointsRecords.
void exchangePointsProduct(int64_t productId, int quantity, Completion<bool> completion) {
    requestSimple("/points/exchange", "POST", Params{{"product_id", productId}, {"quantity", quantity}},
                  std::move(completion));
}

void getPointsRecords(std::optional<std::string> type, int page, int pageSize,
                      Completion<std::vector<PointsRecordItem>> completion) {
    // The type filter is left out when absent, so the request then asks for records without naming
    // a type.
    Params params{{"page", page}, {"page_size", pageSize}};
    addIfPresent(params, "type", std::move(type));
    request<std::vector<PointsRecordItem>>("/points/records", "GET", std::move(params), listOf(readPointsRecordItem),
                                           std::move(completion));
}

} // namespace NetworkService
