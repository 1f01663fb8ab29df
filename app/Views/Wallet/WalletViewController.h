#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ViewModels/LoadTicket.h"
#include "Views/Wallet/WalletRecord.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class LoadingView;

namespace ui {
class Button;
class GradientLayer;
class Label;
class LayoutConstraint;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

// "我的钱包": a card with the balance and the points, four money actions and the latest recharges
// as rows. "充值" opens the recharge centre and "账单" the full recharge records; withdrawing and
// bank cards are not done in the app, so both only explain and offer the help page. Pulling the
// page loads the card and the rows again, and so does coming back to it (a recharge made from it
// shows at once); nothing is kept on the device. A balance that could not be read shows as unknown
// ("--") with the failure, until a later load reads it.
class WalletViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double rowHeight = 70;

    WalletViewController();
    ~WalletViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupScrollView();
    void setupBalanceCard();
    void setupActionButtons();
    void setupRecordsSection();
    std::shared_ptr<ui::Button> createActionButton(const std::string& icon, const std::string& title,
                                                   void (WalletViewController::*action)());
    void rechargeTapped();
    void withdrawTapped();
    void billsTapped();
    void bankCardsTapped();
    void presentContactAlert(const std::string& title, const std::string& message, const std::string& cancelTitle);
    void refreshData();
    // `overlay`: the loading overlay covers the page until the load ends (not for a quiet reload
    // of what already shows).
    void loadData(bool overlay = true);
    // `failed`: the rows could not be read (the notice under the title says so when none show).
    void showRecords(std::vector<Wallet::WalletRecordItem> rows, bool failed);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> balanceCard;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::Label> balanceLabel;
    std::shared_ptr<ui::Label> pointsLabel;
    std::shared_ptr<ui::StackView> actionsStackView;
    std::shared_ptr<ui::TableView> recordsTableView;
    // In the list's place while it has no rows: none yet, or they could not be read.
    std::shared_ptr<ui::Label> recordsNoticeLabel;
    // The list is as tall as its rows, so every row it received shows within the page.
    std::shared_ptr<ui::LayoutConstraint> recordsHeight;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::vector<Wallet::WalletRecordItem> records;
    // The latest load wins: the replies of a load that a later one replaced change nothing.
    LoadTicket load;
    // Over the page while a load runs; the latest load ends it.
    std::shared_ptr<LoadingView> loadingOverlay;
    // The first appearance follows the load of viewDidLoad; every later one loads again.
    bool hasAppeared = false;
};
