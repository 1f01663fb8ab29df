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
// show a placeholder in the list's place. Shown again, the packages are read again quietly; the
// package chosen stays chosen by its id, its price as the list now gives it, or the choice goes
// with a package no longer on offer.
class VipPackagesViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr double rowHeight = 140;

    VipPackagesViewController();
    ~VipPackagesViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void loadData();
    // The bar below the list for the package chosen, as the list holds it now.
    void showChoice();
    void subscribe();
    void confirmSubscription(int64_t packageId);

    std::unique_ptr<VipViewModel> viewModel;
    // The id of the package chosen; cleared when a read of the list no longer has it.
    std::optional<int64_t> selectedPackageId;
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
