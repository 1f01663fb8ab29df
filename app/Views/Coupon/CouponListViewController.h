#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Models/CouponModels.h"
#include "ViewModels/LoadTicket.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The mall's coupons: the user's own ("我的优惠券") and those that can be claimed ("领取优惠券"),
// each a card; in the second segment a card's "领取" claims it: the coupon leaves the claim list and
// the own coupons load again. The claimable list is asked for once it is first wanted, one request
// at a time, and again by a pull on its segment; a coupon being claimed ignores further taps.
class CouponListViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    CouponListViewController();
    ~CouponListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void segmentChanged();
    void refreshData();
    void loadData();
    void loadAvailableCoupons();
    void receiveCoupon(const CouponItem& coupon);
    const std::vector<CouponItem>& shownCoupons() const;

    std::vector<CouponItem> coupons;
    std::vector<CouponItem> availableCoupons;
    int currentSegment = 0;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    ListBinding list;
    // The latest load of the own coupons wins: the reply of an earlier one is dropped.
    LoadTicket couponsLoad;
    bool isLoadingAvailable = false;
    std::set<int64_t> receivingCouponIds;
};
