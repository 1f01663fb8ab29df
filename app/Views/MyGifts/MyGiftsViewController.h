#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Models/GiftPackModels.h"
#include "Services/Network/NetworkError.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The user's claimed gift codes, "我的礼包", in three segments by state ("未使用", "已使用",
// "已过期"); a code not yet used can be copied. The whole list is loaded once, again on a pull and,
// quietly, when the screen is shown again; a segment only filters what was loaded. A failed load
// keeps the codes shown and says so; with none loaded yet the page says so, with a retry. A reply
// that a later load supersedes is dropped.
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
    // The codes of the selected segment, in the order loaded.
    std::vector<MyGiftItem> shownGifts() const;
    void copyCode(const std::string& code);

    std::vector<MyGiftItem> gifts;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    // No codes could be had: the page says so, with a retry, instead of calling itself empty.
    std::shared_ptr<ErrorView> errorView;
    // The codes have been read once; until then, why the last read failed, if it did.
    bool giftsLoaded = false;
    std::optional<NetworkError> loadFailure;
    ListBinding list;
};
