/*
 * Fetches each part of the membership under its own ticket, so different loads can overlap while a
 * newer load of the same part wins. The common reply handling is built by storing; status and
 * coupons write theirs out because they also keep a failure flag or reduce the reply to a count.
 * Where a load takes an outcome callback, it is told last, after the member is written and the
 * base class notified. A purchase shares the status ticket, as its reply is itself a status.
 */
#include "ViewModels/VipViewModel.h"

#include <algorithm>
#include <utility>

#include "Models/CouponMoney.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "Services/Endpoints/MembershipEndpoints.h"
#include "platform/core/Date.h"

VipViewModel::VipViewModel() = default;

VipViewModel::~VipViewModel() = default;

namespace {

// Tells `answered`, when there is one, how a load came out.
template <class T>
void tell(const std::function<void(Result<void>)>& answered, const Result<T>& result) {
    if (!answered) return;
    if (result) answered({});
    else answered(std::unexpected(result.error()));
}

} // namespace

// The member and its ticket are passed as pointers to members, so one body serves several loads. T
// must be named by the caller, as it cannot be deduced from the arguments, and each pair must
// belong together, or loads of one member would drop the replies of another.
template <class T, class Member>
Completion<T> VipViewModel::storing(Member VipViewModel::*member, LoadTicket VipViewModel::*ticket,
                                    std::function<void(Result<void>)> answered) {
    return whileAlive<VipViewModel>(
        (this->*ticket).begin([member, answered = std::move(answered)](VipViewModel& self, Result<T>&& result) {
            if (!result) self.handleError(result.error());
            else {
                self.*member = std::move(*result);
                self.notifySuccess();
            }
            // The value may have been moved out above, but a moved-from result still counts as a
            // success, and tell reads nothing else of it but the error.
            tell(answered, result);
        }));
}

void VipViewModel::loadVipStatus(std::function<void(Result<void>)> answered) {
    NetworkService::getMyVipStatus(whileAlive<VipViewModel>(
        statusLoad.begin([answered = std::move(answered)](VipViewModel& self, Result<VipStatusItem> result) {
            // Set by each reply that is handled, so a later success clears an earlier failure. The
            // old vipStatus stays in place on failure, which is why the flag is needed beside it.
            self.vipStatusFailed = !result;
            if (!result) self.handleError(result.error());
            else {
                self.vipStatus = std::move(*result);
                self.notifySuccess();
            }
            tell(answered, result);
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

void VipViewModel::loadBalance(std::function<void(Result<void>)> answered) {
    NetworkService::getBalance(
        storing<BalanceInfoItem>(&VipViewModel::balance, &VipViewModel::balanceLoad, std::move(answered)));
}

void VipViewModel::loadCouponCount(std::function<void(Result<void>)> answered) {
    NetworkService::getCoupons(
        std::nullopt, whileAlive<VipViewModel>(couponsLoad.begin(
                          [answered = std::move(answered)](VipViewModel& self, Result<std::vector<CouponItem>> result) {
                              if (!result) self.handleError(result.error());
                              else {
                                  // Taken once, so that all coupons are judged at the same moment.
                                  // Of 5 coupons with 2 used and 1 unused but ended, the count is
                                  // 2; an empty list gives 0, not none.
                                  const core::Date now = core::Date::now();
                                  self.couponCount = std::ranges::count_if(*result, [&](const CouponItem& coupon) {
                                      return !coupon.isUsed && !CouponMoney::hasEnded(coupon, now);
                                  });
                                  self.notifySuccess();
                              }
                              tell(answered, result);
                          })));
}

// The purchase answers with the status it made, newer than any status load still out: that load's
// reply is dropped, unless a later load starts before the purchase is answered.
void VipViewModel::subscribeVip(int64_t packageId, std::function<void(bool)> completion) {
    setLoading(true);
    // Taken before the request goes out, so a status load already under way can no longer store
    // its older answer over the purchased status.
    const uint64_t ticket = statusLoad.begin();
    NetworkService::subscribeVip(
        packageId, whileAlive<VipViewModel>(
                       [ticket, completion = std::move(completion)](VipViewModel& self, Result<VipStatusItem> result) {
                           self.setLoading(false);
                           // Accepted before the outcome is looked at, so the ticket is settled on
                           // failure as well. It is false when a status load began after the
                           // purchase was sent.
                           const bool latest = self.statusLoad.accept(ticket);
                           if (!result) {
                               self.handleError(result.error());
                               if (completion) completion(false);
                               return;
                           }
                           // When a later status load has taken over, its reply is left to fill
                           // vipStatus; the purchase is still reported as successful.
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
