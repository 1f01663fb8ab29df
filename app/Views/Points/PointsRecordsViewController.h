#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class PointsViewModel;

namespace ui {
class Button;
class ScrollView;
class StackView;
} // namespace ui

// The points history, "积分记录": three filters (all, earned, spent) over the first page of the
// user's ledger entries. A filter tap, the one already chosen too, loads that filter's first page
// afresh; the entries of the filter left behind go at once, and its reply, should it still come,
// is dropped, so the list always belongs to the highlighted filter.
class PointsRecordsViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    // A filter: its button's text and the "type" it sends.
    struct RecordType {
        std::string title;
        std::string value;
    };
    static const std::vector<RecordType>& types();

    PointsRecordsViewController();
    ~PointsRecordsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupTypeBar();
    void setupTableView();
    void setupViewModel();
    void loadData();
    void typeTapped(const ui::Button& button);

    std::unique_ptr<PointsViewModel> viewModel;
    std::string currentType = "all";
    std::shared_ptr<ui::ScrollView> typeScrollView;
    std::shared_ptr<ui::StackView> typeStackView;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
};
