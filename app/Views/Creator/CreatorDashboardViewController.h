#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/CreatorRevenueModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Color;
class Label;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

// "创作者收益后台": the creator's withdrawable balance and revenue totals, a bar chart of the last
// six months of the revenue trend, the revenue sources, four quick actions and the recent
// withdrawals. One request fills the balance, the totals, the chart and the withdrawals (the months
// of the trend with one, latest first), when the view loads, on each pull and quietly whenever the
// page shows again, a later read dropping the answer of one before; the sources are fixed. Figures
// not had yet read "--"; a failure keeps what was shown, and with nothing shown says why with a
// retry in the page's place. "收益明细" opens the revenue day by day, "提现记录" brings the
// withdrawals card into view.
class CreatorDashboardViewController : public ui::ViewController {
public:
    CreatorDashboardViewController();
    ~CreatorDashboardViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void setupOverviewCard();
    void setupTrendCard();
    void setupSourcesCard();
    void setupActionsCard();
    void setupWithdrawalCard();
    std::shared_ptr<ui::View> makeCardTitle(const std::string& text, const std::string& iconName,
                                            const ui::Color& tint);
    std::shared_ptr<ui::View> makeRevenueStatLabel(const std::string& title, const std::string& value);
    std::shared_ptr<ui::View> makeRevenueSourceRow(const std::string& name, std::optional<double> amount,
                                                   float percentage);
    std::shared_ptr<ui::View> makeActionButton(const std::string& title, const std::string& iconName,
                                               void (CreatorDashboardViewController::*action)());

    void handleRefresh();
    void loadData();
    void updateUI();
    void setWithdrawalOpen(bool open);
    void updateStatLabel(ui::View& statView, double value);
    void setStatText(ui::View& statView, const std::string& text);
    void showTrendNotice(const std::string& text);
    void updateTrendChart(const std::vector<RevenueTrendItem>& trend);
    void updateWithdrawals(const std::vector<RevenueTrendItem>& trend);
    void showWithdrawalNotice(const std::string& text, bool wallet);
    std::shared_ptr<ui::View> makeTrendBar(const std::string& month, double revenue, double maxRevenue);

    void withdrawTapped();
    void revenueDetailTapped();
    void exchangePointsTapped();
    void withdrawalHistoryTapped();
    void helpTapped();
    void push(std::shared_ptr<ui::ViewController> screen);

    std::optional<CreatorRevenueData> revenueData;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    LoadBinding load;

    std::shared_ptr<ui::View> overviewCard;
    std::shared_ptr<ui::View> trendCard;
    std::shared_ptr<ui::View> sourcesCard;
    std::shared_ptr<ui::View> actionsCard;
    std::shared_ptr<ui::View> withdrawalCard;

    std::shared_ptr<ui::Label> balanceTitleLabel;
    std::shared_ptr<ui::Label> balanceLabel;
    std::shared_ptr<ui::Button> withdrawButton;
    std::shared_ptr<ui::View> totalRevenueStatView;
    std::shared_ptr<ui::View> monthlyRevenueStatView;
    std::shared_ptr<ui::View> withdrawnStatView;
    std::shared_ptr<ui::View> trendBarsContainer;
    std::shared_ptr<ui::StackView> actionsStack;
    std::shared_ptr<ui::StackView> withdrawalStack;
    std::shared_ptr<ui::View> withdrawalIcon;
    std::shared_ptr<ui::Label> withdrawalNotice;
};
