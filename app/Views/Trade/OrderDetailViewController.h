#pragma once

#include <cstdint>
#include <memory>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class ErrorView;
class TradeOrderViewModel;

namespace ui {
class Button;
} // namespace ui

// One mall order by its id: status and number, the shipping address, its product lines and the
// money. "立即付款" pays it from the balance and loads it again; the pay bar shows only while the
// order that last loaded is unpaid (status 0): not before it has loaded, not while it loads again,
// not after a failed load. One tap pays once. A first load that failed shows the error placeholder
// and its retry in place of the order. Shown again, the order is read again quietly; the reply of a
// read that a later one (or the payment's) superseded is dropped.
class OrderDetailViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    explicit OrderDetailViewController(int64_t orderId);
    ~OrderDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

private:
    enum Section { statusSection, addressSection, productsSection, amountSection, sectionCount };

    void setupUI();
    void setupViewModel();
    void loadData();
    void updateBottomBar();
    void payOrder();

    int64_t orderId;
    std::unique_ptr<TradeOrderViewModel> viewModel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Button> payButton;
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
    // The last load succeeded and no other has started since.
    bool orderLoaded = false;
};
