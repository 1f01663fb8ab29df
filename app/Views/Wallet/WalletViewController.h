#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "Views/Wallet/WalletRecord.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class NetworkError;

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
// page loads the card and the rows again, and so does coming back to it, quietly (a recharge made
// from it shows at once); nothing is kept on the device. A balance not read yet shows as unknown
// ("--"); a load that brought neither the balance nor the rows says so with a retry in the page's
// place, and a later failure keeps what the page shows and says so.
class WalletViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double rowHeight = 70;

    WalletViewController();
    ~WalletViewController() override;

    void viewDidLoad() override;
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
    void setupLoading();
    void refreshData();
    void loadData();
    void showRecords(std::vector<Wallet::WalletRecordItem> rows);
    // A failure of this load's reads, told once a load; a quiet one says nothing.
    void tellFailure(const NetworkError& error, bool quiet);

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
    // In the page's place while neither the balance nor the rows could be had, with a retry.
    std::shared_ptr<ErrorView> errorView;
    std::vector<Wallet::WalletRecordItem> records;
    // What a read has brought: until then the balance is unknown and the list is not empty but
    // not had.
    bool balanceKnown = false;
    bool recordsKnown = false;
    // A failure of the latest load has been told.
    bool failureTold = false;
    LoadBinding load;
};
