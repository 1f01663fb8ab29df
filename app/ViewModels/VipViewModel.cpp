#include "ViewModels/VipViewModel.h"

#include <algorithm>
#include <utility>

#include "Services/Endpoints/MallEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "platform/core/Date.h"

VipViewModel::VipViewModel() = default;

VipViewModel::~VipViewModel() = default;

template <class T, class Member>
Completion<T> VipViewModel::storing(Member VipViewModel::*member, LoadTicket VipViewModel::*ticket) {
    return whileAlive<VipViewModel>((this->*ticket).begin([member](VipViewModel& self, Result<T>&& result) {
        if (!result) {
            self.handleError(result.error());
            return;
        }
        self.*member = std::move(*result);
        self.notifySuccess();
    }));
}

void VipViewModel::loadVipStatus() {
    NetworkService::getMyVipStatus(
        whileAlive<VipViewModel>(statusLoad.begin([](VipViewModel& self, Result<VipStatusItem> result) {
            self.vipStatusFailed = !result;
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.vipStatus = std::move(*result);
            self.notifySuccess();
        })));
}

void VipViewModel::loadPackages() {
    setLoading(true);
    NetworkService::getVipPackages(
        whileAlive<VipViewModel>(packagesLoad.begin([](VipViewModel& self, Result<std::vector<VipPackageItem>> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.packages = std::move(*result);
            self.notifySuccess();
        })));
}

void VipViewModel::loadBenefits() {
    NetworkService::getVipBenefits(
        storing<std::vector<VipBenefitItem>>(&VipViewModel::benefits, &VipViewModel::benefitsLoad));
}

void VipViewModel::loadBalance() {
    NetworkService::getBalance(storing<BalanceInfoItem>(&VipViewModel::balance, &VipViewModel::balanceLoad));
}

void VipViewModel::loadCouponCount() {
    NetworkService::getCoupons(
        std::nullopt,
        whileAlive<VipViewModel>(couponsLoad.begin([](VipViewModel& self, Result<std::vector<CouponItem>> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            const core::Date now = core::Date::now();
            self.couponCount = std::ranges::count_if(*result, [&](const CouponItem& coupon) {
                return !coupon.isUsed && (!coupon.endTime || *coupon.endTime >= now);
            });
            self.notifySuccess();
        })));
}

// The purchase answers with the status it made, newer than any status load still out: that load's
// reply is dropped, unless a later load starts before the purchase is answered.
void VipViewModel::subscribeVip(int64_t packageId, std::function<void(bool)> completion) {
    setLoading(true);
    const uint64_t ticket = statusLoad.begin();
    NetworkService::subscribeVip(
        packageId, whileAlive<VipViewModel>(
                       [ticket, completion = std::move(completion)](VipViewModel& self, Result<VipStatusItem> result) {
                           self.setLoading(false);
                           const bool latest = self.statusLoad.accept(ticket);
                           if (!result) {
                               self.handleError(result.error());
                               if (completion) completion(false);
                               return;
                           }
                           if (latest) {
                               self.vipStatus = std::move(*result);
                               self.vipStatusFailed = false;
                           }
                           self.notifySuccess();
                           if (completion) completion(true);
                       }));
}

void VipViewModel::selectPackage(int64_t packageId) {
    selectedPackageId = packageId;
    notifyUpdate();
}

std::string VipViewModel::levelTitle() const {
    return vipLevelName(vipStatus ? std::optional<int64_t>(vipStatus->level) : std::nullopt);
}
