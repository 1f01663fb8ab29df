#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Models/GiftPackModels.h"
#include "ViewModels/LoadTicket.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class LoadingView;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The user's claimed gift codes, "我的礼包", in three segments by state ("未使用", "已使用",
// "已过期"); a code not yet used can be copied. The whole list is loaded once, and again on a
// pull; a segment only filters what was loaded. A failed load empties the page and says so, with a
// retry; a reply that a later load supersedes is dropped.
class MyGiftsViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    MyGiftsViewController();
    ~MyGiftsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupSegmentedControl();
    void setupTableView();
    void setupEmptyState();
    void segmentChanged();
    void refreshData();
    void loadData();
    void filterGifts();
    void updateUI(const std::vector<MyGiftItem>& shown);
    // The codes of the selected segment, in the order loaded.
    std::vector<MyGiftItem> shownGifts() const;
    void copyCode(const std::string& code);

    std::vector<MyGiftItem> gifts;
    std::shared_ptr<LoadingView> loadingView;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    // The last load failed: the page says so, with a retry, instead of calling itself empty.
    std::shared_ptr<ErrorView> errorView;
    bool loadFailed = false;
    // The latest load wins: the reply of an earlier one is dropped.
    LoadTicket load;
};
