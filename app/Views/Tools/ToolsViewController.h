#pragma once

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
class ToolsViewModel;

namespace ui {
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The Tools tab: the platform's gift packs, each claimed with its button once the user is signed
// in and verified; a claimed pack's code shows in an alert that copies it. The "战绩" and "百科"
// segments list nothing, and say so. The tab bar makes one as its third tab; Home's entries push more, each
// loading and claiming on its own. Shown again, the packs are read again quietly.
class ToolsViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    ToolsViewController();
    ~ToolsViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    enum Segment : int { giftSegment = 0, recordSegment = 1, encyclopediaSegment = 2 };

    void setupUI();
    void setupViewModel();
    void loadData();
    void refreshData();
    void segmentChanged();
    void configureEmptyState();
    // Whether a claim may go ahead: signed in and verified. Otherwise offers sign-in or
    // verification and answers false.
    bool checkPermission();
    void handleClaimGift(const GiftItem& gift);
    void showClaimedCode(const std::string& code);

    std::unique_ptr<ToolsViewModel> viewModel;
    // The rows: the view model's packs as of the last load that succeeded.
    std::vector<GiftItem> gifts;
    // The last load of the packs failed: what it said. Only the packs' place shows it, never the
    // place of another segment shown when it came.
    std::optional<NetworkError> giftsFailure;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    // In the list's place: a segment with nothing in it (the same words for each), or a load that
    // failed with no row to show.
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    int currentSegment = giftSegment;
    ListBinding list;
    // A claim is on its way: further claim taps wait for its answer.
    bool claiming = false;
};
