#pragma once

#include <memory>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class DataDashboardViewModel;
class EmptyStateView;
class ErrorView;

// "收益明细": the creator's revenue day by day, as the back end's revenue detail lists it, one row
// per day with its revenue, orders, order value and refund rate. Loaded when the view loads, under
// the overlay, and again quietly whenever it shows again, a later read dropping the answer of one
// before; no days say so, and a failure says why in the list's place, with a retry.
class CreatorRevenueDetailViewController : public ui::ViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate {
public:
    // The kind of detail asked for: the figures of each day.
    static constexpr const char* detailType = "daily";

    CreatorRevenueDetailViewController();
    ~CreatorRevenueDetailViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void loadDetail();

    std::unique_ptr<DataDashboardViewModel> viewModel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
