#pragma once

#include <cstdint>
#include <memory>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;
class GiftCenterViewModel;

namespace ui {
class CollectionViewFlowLayout;
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The gift centre, "礼包中心": the packs on offer ("可领取") with the codes left and a claim
// button, and the packs the user has claimed ("我的礼包"), in a two-column grid. Switching
// segments sends nothing; a pull, a claim that worked, and the screen shown again (quietly) load
// both lists again, a later load dropping the answers of the one before. A segment with no pack
// says so: that there is none, or, after a load that failed, that it failed (with a retry).
class GiftCenterViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
public:
    GiftCenterViewController();
    ~GiftCenterViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void segmentChanged();
    void refreshData();
    void updatePlaceholders();

    std::unique_ptr<GiftCenterViewModel> viewModel;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    // The loading and the pull: the placeholders follow each segment's own list, set here.
    ListBinding list;
    int currentSegment = 0;
};
