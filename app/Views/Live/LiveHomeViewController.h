#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;
class LiveEnhancedViewModel;

namespace ui {
class Button;
class RefreshControl;
class ScrollView;
class StackView;
} // namespace ui

// The entry of live discovery: a bar of category chips over a grid with the followed anchors on
// air ("关注的开播") and the hot rooms of the chosen category ("热门直播"), pull-to-refresh, an empty
// state when both are empty, and a floating button that starts a broadcast. A tapped room opens
// full screen. A pull, and coming back to the screen (from a room or going live), read the chips,
// the rooms and the followed anchors again, the grid staying until the answers replace it. The
// navigation bar is hidden here, so a back control at the start of the chip bar returns to the
// screen below.
class LiveHomeViewController : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegateFlowLayout {
public:
    LiveHomeViewController();
    ~LiveHomeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSections(ui::CollectionView& collectionView) override;
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& collectionView,
                                                                                  const std::string& kind,
                                                                                  ui::IndexPath indexPath) override;
    ui::EdgeInsets insetForSectionAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     int section) override;
    ui::Size referenceSizeForHeaderInSection(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                             int section) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void loadInitialData();
    void updateCategoryButtons();
    std::shared_ptr<ui::Button> createCategoryButton(const std::string& title, std::optional<int64_t> categoryId,
                                                     bool isSelected);
    // Filters by the category (none: the recommended rooms).
    void categoryTapped(std::optional<int64_t> categoryId);
    void refreshData();
    void startLiveTapped();
    void backTapped();

    std::unique_ptr<LiveEnhancedViewModel> viewModel;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    // None stands for the chip "推荐".
    std::optional<int64_t> currentCategoryId;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::ScrollView> categoryScrollView;
    std::shared_ptr<ui::StackView> categoryStackView;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::Button> startLiveButton;
    ListBinding list;
};
