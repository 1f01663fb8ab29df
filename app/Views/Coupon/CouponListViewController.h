#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Models/CouponModels.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The mall's coupons: the user's own ("我的优惠券") and those that can be claimed ("领取优惠券"),
// each a card; in the second segment a card's "领取" claims it: the coupon leaves the claim list and
// both lists load again. The claimable list is asked for once it is first wanted, one request
// at a time, and again by a pull on its segment; a coupon being claimed ignores further taps. Each
// segment says when its list is empty, or could not be had (with a retry), and nothing before its
// list has answered. Shown again, the segment's list is read again quietly (a coupon used in an order
// leaves the own list).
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
    // How a segment's last load answered.
    struct Answer {
        bool answered = false;
        std::optional<NetworkError> failure;
    };
    // Takes the answer of segment `segment`'s load; the list shows it when that segment is shown.
    void answered(int segment, std::optional<NetworkError> failure);
    void showSegment();
    const Answer& shownAnswer() const;

    std::vector<CouponItem> coupons;
    std::vector<CouponItem> availableCoupons;
    Answer couponsAnswer;
    Answer availableAnswer;
    int currentSegment = 0;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    std::set<int64_t> receivingCouponIds;
};
