#pragma once

#include <memory>
#include <vector>

#include "Views/Collections/CollectionItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class LoadingView;

namespace ui {
class CollectionViewFlowLayout;
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The signed-in user's collections: posts, users and games, one kind at a time under a segmented
// control, in a two-column grid with pull-to-refresh. The entries are kept on the device: every
// load shows the overlay for a second and then the same sample entries. A tapped entry opens its
// post, user profile or game.
class CollectionsViewController : public ui::ViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double loadDelay = 1.0;

    CollectionsViewController();
    ~CollectionsViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    // Two columns: the width less both side insets and one gap, halved; 1.2 times as tall.
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupSegmentedControl();
    void setupCollectionView();
    void setupEmptyState();
    void segmentChanged();
    void refreshData();
    void loadData();
    // The placeholder shows for a kind without entries once a load has answered; before that the
    // overlay says the entries are coming.
    void updateEmptyState();
    // The kind of the selected segment; posts when no segment is selected.
    Collections::CollectionType selectedType() const;
    std::vector<Collections::CollectionItem> itemsOfSelectedType() const;

    std::vector<Collections::CollectionItem> collections;
    bool hasLoaded = false;
    // The overlay of the latest load.
    std::shared_ptr<LoadingView> loadingView;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
};
