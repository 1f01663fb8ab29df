#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class VipViewModel;

namespace ui {
class Button;
class GradientLayer;
class Label;
class StackView;
} // namespace ui

// "会员中心", opened from Home's "会员商城" entry and the Me tab's membership card: the user's
// membership card (level, service state, end date), the balance, points and coupon tiles, the six
// fixed benefits, three further functions and the button to the packages. The status, the balance
// and the coupons are loaded when the view loads and again, quietly, whenever the screen shows
// again (after a package was bought above it, say); a figure not read yet, or that failed, shows
// "--". A status that could not be had says why with a retry in the list's place; the button to
// the packages stays.
class VipCenterViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    struct Benefit {
        std::string icon;
        std::string title;
        std::string description;
    };

    VipCenterViewController();
    ~VipCenterViewController() override;

    // The six benefits the centre lists, the same for every member.
    static const std::vector<Benefit>& fixedBenefits();
    // The page a benefit's row opens: its symbol, title and description.
    static std::shared_ptr<ui::ViewController> makeBenefitDetail(const Benefit& benefit);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    std::shared_ptr<ui::View> createHeaderView();
    std::shared_ptr<ui::View> createBalanceItem(const std::string& title, const std::shared_ptr<ui::Label>& valueLabel);
    void setupViewModel();
    void loadData();
    void updateVipInfo();
    void showPackages();
    void showExplanation();
    void push(std::shared_ptr<ui::ViewController> screen);

    std::unique_ptr<VipViewModel> viewModel;
    std::shared_ptr<ui::View> vipCardView;
    std::shared_ptr<ui::GradientLayer> cardGradient;
    std::shared_ptr<ui::Label> vipTitleLabel;
    std::shared_ptr<ui::Label> levelLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> endDateLabel;
    std::shared_ptr<ui::StackView> balanceStackView;
    std::shared_ptr<ui::Label> balanceValueLabel;
    std::shared_ptr<ui::Label> pointsValueLabel;
    std::shared_ptr<ui::Label> couponsValueLabel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> renewButton;
    std::vector<Benefit> benefits;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
