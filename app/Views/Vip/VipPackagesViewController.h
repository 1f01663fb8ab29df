#pragma once

#include <memory>
#include <optional>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class VipViewModel;

namespace ui {
class Button;
class Label;
} // namespace ui

// "会员套餐": the membership packages on offer, one to choose, its price in the bar below, and,
// after a confirmation, its purchase paid from the wallet balance. On success it leaves, and
// "开通成功" shows on the screen below. One purchase at a time: while one is being answered, and
// once one succeeded, "立即开通" asks nothing. No packages, or a list that failed (with a retry),
// show a placeholder in the list's place.
class VipPackagesViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr double rowHeight = 140;

    VipPackagesViewController();
    ~VipPackagesViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void loadData();
    void subscribe();
    void confirmSubscription(int64_t packageId);

    std::unique_ptr<VipViewModel> viewModel;
    // Set by choosing a row; never cleared.
    std::optional<int> selectedPackageIndex;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Button> subscribeButton;
    // A purchase is out, or has succeeded.
    bool isSubscribing = false;
};
