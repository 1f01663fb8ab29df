#pragma once

#include <memory>
#include <vector>

#include "Models/ActivityModels.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class EventCenterViewModel;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The event centre, "活动中心": the events its view model holds, filtered by state under four
// segments ("全部", "进行中", "即将开始", "已结束"), each row opening the event's page and offering
// to join. The view model answers locally, so the list is empty unless its owner fills it; a pull
// empties it and ends as soon as the view model has reported the update. A segment without events
// says so.
class EventCenterViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    EventCenterViewController();
    ~EventCenterViewController() override;

    // The view model whose events the screen shows; nothing but its owner puts events in it.
    EventCenterViewModel& model() const { return *viewModel; }

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void segmentChanged();
    void refreshData();
    // The events of the selected segment, in the view model's order.
    std::vector<EventItem> visibleEvents() const;
    void updateEmptyState();

    std::unique_ptr<EventCenterViewModel> viewModel;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
};
