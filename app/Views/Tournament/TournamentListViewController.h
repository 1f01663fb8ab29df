#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Models/TournamentModels.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/LoadTicket.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class CollectionViewFlowLayout;
class RefreshControl;
class SegmentedControl;
} // namespace ui

// "赛事中心": the first page of tournaments as large cards under three status segments ("进行中"
// keeps those under way and those still to start, taking sign-ups or not, "已结束" the ended ones,
// "全部" every one), filtered on the device: switching segments sends nothing. A card opens the
// tournament's detail. A pull loads the page again and replaces the whole list, and so does coming
// back to the centre (a sign-up changes a tournament's teams), without the overlay; a failure
// empties it. The empty state and the error placeholder each offer a retry, since the list (and
// its pull) gives way to them.
class TournamentListViewController : public ui::ViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    TournamentListViewController();
    ~TournamentListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupSegmentedControl();
    void setupCollectionView();
    void setupPlaceholders();
    void loadData();
    // The request of a load, whose answer the list shows.
    void requestTournaments();
    void filterTournaments();
    // The stored list narrowed to the selected segment, in reply order.
    std::vector<TournamentItem> filteredTournaments() const;
    void segmentChanged();
    void refreshData();

    std::vector<TournamentItem> tournaments;
    // Why the last load could not be had; none once one has answered.
    std::optional<NetworkError> loadFailure;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    // Every load supersedes the one before: the reply of an earlier one is dropped.
    LoadTicket load;
    bool hasAppeared = false;
};
