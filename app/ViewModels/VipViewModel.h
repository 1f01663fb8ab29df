#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/MembershipModels.h"
#include "Models/WalletModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The signed-in user's membership: status, packages on offer, benefits, the wallet balance, the
// coupons the user can use and the package the user picked; buying a package from the balance. Each screen that shows membership
// creates its own. Every load is one request whose reply replaces one member; a failure keeps it.
// The latest load of a member wins: a reply of one that a later load (or, for the status, a
// purchase) superseded is dropped, so a screen that loads again when it shows again never has an
// older answer overwrite a newer one.
class VipViewModel : public BaseViewModel {
public:
    VipViewModel();
    ~VipViewModel() override;

    std::optional<VipStatusItem> vipStatus;
    std::vector<VipPackageItem> packages;
    std::vector<VipBenefitItem> benefits;
    std::optional<BalanceInfoItem> balance;
    // How many of the user's coupons can still be used (not used, not past their end); none until
    // loaded.
    std::optional<int64_t> couponCount;
    // Set only through selectPackage; no load changes it.
    std::optional<int64_t> selectedPackageId;
    // The last status load failed (and none has answered since): the status is not known.
    bool vipStatusFailed = false;

    // Each load's `answered`, when given, gets its outcome once the member is stored (or kept), in the
    // reply's own turn; the callbacks follow in turns of their own. A load superseded by a later
    // one tells neither.
    // onSuccess (then onUpdate) or onError; never onLoading.
    void loadVipStatus(std::function<void(Result<void>)> answered = nullptr);
    // onLoading around the request, then onSuccess or onError.
    void loadPackages();
    void loadBenefits();
    void loadBalance(std::function<void(Result<void>)> answered = nullptr);
    // Counts the user's coupons; onSuccess (then onUpdate) or onError, never onLoading.
    void loadCouponCount(std::function<void(Result<void>)> answered = nullptr);
    // Pays from the balance. onLoading around it; the completion (when given) answers before the
    // base's callbacks of the same reply. The balance is not asked for again.
    void subscribeVip(int64_t packageId, std::function<void(bool success)> completion = nullptr);
    // Stores the id whether or not it is on offer; onUpdate.
    void selectPackage(int64_t packageId);
    // The level's name; "普通用户" without a status or for a level outside 1 to 5.
    std::string levelTitle() const;

private:
    // A reply handler of the latest load of `ticket` that stores a successful reply in `member`
    // and reports success, or reports the error and keeps the member.
    template <class T, class Member>
    Completion<T> storing(Member VipViewModel::*member, LoadTicket VipViewModel::*ticket,
                          std::function<void(Result<void>)> answered = nullptr);

    LoadTicket statusLoad;
    LoadTicket packagesLoad;
    LoadTicket benefitsLoad;
    LoadTicket balanceLoad;
    LoadTicket couponsLoad;
};
