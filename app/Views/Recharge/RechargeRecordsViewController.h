#pragma once

#include <memory>
#include <vector>

#include "Models/RechargePayModels.h"
#include "ViewModels/PagedList.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

// "充值记录": every recharge of the user, one row each with the amount to the cent, the payment
// method's name and the time as the back end wrote it, and a dot in the colour of the recharge's
// state, as the wallet shows it (green once its coins were credited; else its words follow the
// time). Pages follow as the list is scrolled near its end, one request at a time; a page that
// fails is asked for again at a later scroll. Shown again, page 1 is read again quietly. No
// records, or a first page that failed, show a placeholder instead.
class RechargeRecordsViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    // The accessory dot's side.
    static constexpr double dotSize = 8;

    RechargeRecordsViewController();
    ~RechargeRecordsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    void setupViews();
    void loadRecords(PageLoad load);

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::vector<RechargeRecord> records;
    int currentPage = 1;
    bool hasMore = true;
    // At most one page out; its reply is the only one that counts.
    PagedList<RechargeRecord> paging{records, currentPage, hasMore};
    ListBinding list;
};
