#include "ViewModels/VipViewModel.h"

#include <algorithm>
#include <utility>

#include "Services/Endpoints/MallEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "platform/core/Date.h"

VipViewModel::VipViewModel() = default;

VipViewModel::~VipViewModel() = default;

template <class T, class Member>
Completion<T> VipViewModel::storing(Member VipViewModel::*member) {
    return whileAlive<VipViewModel>([member](VipViewModel& self, Result<T>&& result) {
        if (!result) {
            self.handleError(result.error());
            return;
        }
        self.*member = std::move(*result);
        self.notifySuccess();
    });
}

void VipViewModel::loadVipStatus() { NetworkService::getMyVipStatus(storing<VipStatusItem>(&VipViewModel::vipStatus)); }

void VipViewModel::loadPackages() {
    setLoading(true);
    NetworkService::getVipPackages(
        whileAlive<VipViewModel>([](VipViewModel& self, Result<std::vector<VipPackageItem>> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.packages = std::move(*result);
            self.notifySuccess();
        }));
}

void VipViewModel::loadBenefits() {
    NetworkService::getVipBenefits(storing<std::vector<VipBenefitItem>>(&VipViewModel::benefits));
}

void VipViewModel::loadBalance() { NetworkService::getBalance(storing<BalanceInfoItem>(&VipViewModel::balance)); }

void VipViewModel::loadCouponCount() {
    NetworkService::getCoupons(std::nullopt,
                               whileAlive<VipViewModel>([](VipViewModel& self, Result<std::vector<CouponItem>> result) {
                                   if (!result) {
                                       self.handleError(result.error());
                                       return;
                                   }
                                   const core::Date now = core::Date::now();
                                   self.couponCount = std::ranges::count_if(*result, [&](const CouponItem& coupon) {
                                       return !coupon.isUsed && (!coupon.endTime || *coupon.endTime >= now);
                                   });
                                   self.notifySuccess();
                               }));
}

void VipViewModel::subscribeVip(int64_t packageId, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::subscribeVip(
        packageId, whileAlive<VipViewModel>(
                       [completion = std::move(completion)](VipViewModel& self, Result<VipStatusItem> result) {
                           self.setLoading(false);
                           if (!result) {
                               self.handleError(result.error());
                               if (completion) completion(false);
                               return;
                           }
                           self.vipStatus = std::move(*result);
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
