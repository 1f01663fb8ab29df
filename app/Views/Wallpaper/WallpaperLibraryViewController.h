#pragma once

#include <memory>
#include <optional>

#include "Models/WallpaperModels.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class ErrorView;
class WallpaperViewModel;

namespace ui {
class RefreshControl;
} // namespace ui

// "壁纸库": the platform's wallpapers in a two-column grid under a strip of category chips (one
// local chip, "全部"). A chip loads its category, a pull loads the chosen one again, a cell's heart
// likes the wallpaper, its download button tells the back end and then saves the picture into the
// photo album, and a tap on a cell opens the wallpaper's page. Loads cover the screen with the
// loading overlay; failures show their message. A grid without wallpapers gives its place to a
// notice saying so, or, after a failed load, to the failure with a retry. Nothing opens it: it is pushed by whoever makes it.
class WallpaperLibraryViewController : public ui::ViewController,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegateFlowLayout {
public:
    WallpaperLibraryViewController();
    ~WallpaperLibraryViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupPlaceholders();
    void setupViewModel();
    void refreshData();
    void downloadWallpaper(const WallpaperItem& wallpaper);
    void wallpaperDownloaded(bool downloaded);

    std::unique_ptr<WallpaperViewModel> viewModel;
    std::shared_ptr<ui::CollectionView> categoryCollectionView;
    std::shared_ptr<ui::CollectionView> wallpaperCollectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    ListBinding list;
    // The wallpaper whose download is on its way (the back end's answer, then the picture): further
    // download taps wait for it.
    std::optional<WallpaperItem> downloadingWallpaper;
};
