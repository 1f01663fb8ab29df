/*
 * Runs the wallpaper library's screen: a strip of category chips above a two-column grid, both
 * served by this controller as data source and delegate. viewDidLoad builds the views, wires the
 * view model's callbacks and then asks for categories and wallpapers; onUpdate redraws the lists
 * from what the view model holds. Choosing a chip or refreshing loads the grid again, and tapping
 * a tile opens its detail page. A download from a tile takes two steps, the view model's request
 * and then the saving of the picture, with downloadingWallpaper holding the item in between and
 * blocking a second one.
 */
#include "Views/Wallpaper/WallpaperLibraryViewController.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "ViewModels/WallpaperViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Wallpaper/LibraryWallpaperCell.h"
#include "Views/Wallpaper/WallpaperCategoryCell.h"
#include "Views/Wallpaper/WallpaperDetailViewController.h"
#include "Views/Wallpaper/WallpaperPictureSaver.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

using WallpaperLibrary::LibraryWallpaperCell;
using WallpaperLibrary::WallpaperCategoryCell;

namespace {

constexpr const char* noWallpapers = "暂无壁纸";

// The wallpaper grid: two columns inside an inset of 16, 12 apart, each tile half as tall again as
// it is wide.
constexpr double gridInset = 16;
// Used both by the layout and in sizeForItemAt's arithmetic; two separate numbers could drift
// apart and make the tiles too wide to share a row.
constexpr double gridSpacing = 12;
constexpr int gridColumns = 2;
constexpr double tileHeightPerWidth = 1.5;

std::shared_ptr<ui::CollectionViewFlowLayout> makeChipLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumInteritemSpacing(12);
    layout->setSectionInset({0, 16, 0, 16});
    return layout;
}

std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(gridSpacing);
    layout->setMinimumLineSpacing(gridSpacing);
    layout->setSectionInset({gridInset, gridInset, gridInset, gridInset});
    return layout;
}

} // namespace

WallpaperLibraryViewController::WallpaperLibraryViewController()
    : viewModel(std::make_unique<WallpaperViewModel>()),
      categoryCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeChipLayout())),
      wallpaperCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeGridLayout())),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

WallpaperLibraryViewController::~WallpaperLibraryViewController() = default;

void WallpaperLibraryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupPlaceholders();
    // The callbacks must be in place before the loads below, or an answer could arrive with
    // nothing to redraw the lists. The placeholders come earlier still, as the binding is handed
    // them here ready configured.
    setupViewModel();
    viewModel->loadCategories();
    viewModel->loadWallpapers(std::nullopt);
}

// ---- Layout ------------------------------------------------------------------------------------

void WallpaperLibraryViewController::setupUI() {
    setTitle("壁纸库");
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());
    // shared_from_this throws when no shared_ptr owns the controller, so the page must be created
    // into one. The lists get weak references: the controller owns them, and strong ones back
    // would form a cycle that is never freed.
    auto self = std::static_pointer_cast<WallpaperLibraryViewController>(shared_from_this());

    categoryCollectionView->setBackgroundColor(ui::Color::clear());
    categoryCollectionView->setShowsHorizontalScrollIndicator(false);
    categoryCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    categoryCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // cellForItemAt casts what it dequeues under this identifier without a check, so the
    // registered class and the cast must change together.
    categoryCollectionView->registerClass<WallpaperCategoryCell>(WallpaperCategoryCell::reuseIdentifier);
    categoryCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(categoryCollectionView);

    wallpaperCollectionView->setBackgroundColor(ui::Color::clear());
    wallpaperCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    wallpaperCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    wallpaperCollectionView->registerClass<LibraryWallpaperCell>(LibraryWallpaperCell::reuseIdentifier);
    wallpaperCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    refreshControl->setTintColor(AppColors::cyberCyan());
    root.addSubview(wallpaperCollectionView);

    ui::LayoutConstraint::activate({
        categoryCollectionView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 12),
        categoryCollectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        categoryCollectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        categoryCollectionView->heightAnchor().constraintEqualToConstant(44),
        wallpaperCollectionView->topAnchor().constraintEqualTo(categoryCollectionView->bottomAnchor(), 12),
        wallpaperCollectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        wallpaperCollectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        wallpaperCollectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// In the grid's place, which a load without wallpapers leaves: a notice, or after a failed load the
// failure with a retry (the binding's refresh).
void WallpaperLibraryViewController::setupPlaceholders() {
    emptyStateView->configure(ui::Image::systemName("photo.on.rectangle"), noWallpapers);
    // Both placeholders start hidden, so the screen says nothing about the wallpapers before the
    // first answer.
    emptyStateView->setHidden(true);
    errorView->configure(EmptyStateStrings::loadingFailed);
    errorView->setHidden(true);
    PlaceholderStack::centreOver(*view(), *wallpaperCollectionView, {emptyStateView, errorView});
}

// ---- View model --------------------------------------------------------------------------------

// Every load covers the screen with the overlay, and every answer ends it and the pull's spinner:
// the lists redraw, or the failure shows its message and the grid keeps what it showed. An empty
// grid shows the notice, or the failure's placeholder when the load failed. Shown again (back from
// a wallpaper's page), the grid is read again quietly.
void WallpaperLibraryViewController::setupViewModel() {
    // The binding gets functions rather than values: rowCount reads the view model at the moment
    // it is asked, so it reflects the latest load, and refreshData picks up the category chosen by
    // then.
    list.attach(
        *this, wallpaperCollectionView, refreshControl,
        {.rowCount = [this] { return viewModel->wallpapers.size(); }, .refresh = [this] { refreshData(); }},
        {.emptyView = emptyStateView, .errorView = errorView, .loadingOverlay = true, .readAgainWhenShown = true});
    list.bind(*viewModel);
    // The categories come with the wallpapers.
    viewModel->onUpdate = whileAlive(*this, [this] {
        // The binding is attached to the grid alone, so the strip has to be reloaded here.
        categoryCollectionView->reloadData();
        list.loaded();
    });
    viewModel->onWallpaperDownloaded = whileAlive(*this, [this](bool downloaded) { wallpaperDownloaded(downloaded); });
}

// ---- Lists -------------------------------------------------------------------------------------

int WallpaperLibraryViewController::numberOfItemsInSection(ui::CollectionView& collectionView, int) {
    // The lists are told apart by address; whatever is not the strip is taken for the grid.
    if (&collectionView == categoryCollectionView.get()) return static_cast<int>(viewModel->categories.size());
    return static_cast<int>(viewModel->wallpapers.size());
}

std::shared_ptr<ui::CollectionViewCell>
WallpaperLibraryViewController::cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    if (&collectionView == categoryCollectionView.get()) {
        auto chip = std::static_pointer_cast<WallpaperCategoryCell>(
            collectionView.dequeueReusableCell(WallpaperCategoryCell::reuseIdentifier, indexPath));
        // The chosen chip is found by id, not by position, so the highlight stays on the right
        // category when a load reorders them. Before a choice selectedCategory is empty and no
        // chip is highlighted.
        if (const WallpaperCategoryItem* category = ListBinding::row(viewModel->categories, indexPath.item()))
            chip->configure(*category, viewModel->selectedCategory && viewModel->selectedCategory->id == category->id);
        return chip;
    }
    auto cell = std::static_pointer_cast<LibraryWallpaperCell>(
        collectionView.dequeueReusableCell(LibraryWallpaperCell::reuseIdentifier, indexPath));
    const WallpaperItem* shown = ListBinding::row(viewModel->wallpapers, indexPath.item());
    // A cell must be returned even when there is no wallpaper at this index. It may be a reused
    // one, so its callbacks are cleared; otherwise its buttons would still act on the wallpaper it
    // showed before.
    if (!shown) {
        cell->onLike = nullptr;
        cell->onDownload = nullptr;
        return cell;
    }
    const WallpaperItem& wallpaper = *shown;
    cell->configure(wallpaper);
    // The callbacks keep copies, the id here and the whole item below, because the list that shown
    // points into can be replaced by a load before the tap.
    cell->onLike = whileAlive(*this, [this, id = wallpaper.id] { viewModel->likeWallpaper(id); });
    cell->onDownload = whileAlive(*this, [this, wallpaper] { downloadWallpaper(wallpaper); });
    return cell;
}

ui::Size WallpaperLibraryViewController::sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout&,
                                                       ui::IndexPath indexPath) {
    if (&collectionView == categoryCollectionView.get()) {
        const WallpaperCategoryItem* category = ListBinding::row(viewModel->categories, indexPath.item());
        // An index without a category still gets a size, that of an empty name, which is never
        // less than 60 + 26 = 86.
        return {WallpaperCategoryCell::width(category ? category->name : std::string()), WallpaperCategoryCell::height};
    }
    // What the insets and the gap leave is shared between the columns: a grid 390 wide gives (390
    // - 32 - 12) / 2 = 173, and a height of 173 * 1.5 = 259.5.
    const double width =
        (collectionView.bounds().size.width - 2 * gridInset - (gridColumns - 1) * gridSpacing) / gridColumns;
    return {width, width * tileHeightPerWidth};
}

void WallpaperLibraryViewController::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    if (&collectionView == categoryCollectionView.get()) {
        const WallpaperCategoryItem* category = ListBinding::row(viewModel->categories, indexPath.item());
        if (!category) return;
        // Stored before the load and as a copy: refreshData and the chips' highlight read it
        // later, when the categories may have been replaced. Nothing redraws the strip here, so
        // the highlight moves when onUpdate reloads it.
        viewModel->selectedCategory = *category;
        viewModel->loadWallpapers(category->id);
        return;
    }
    const WallpaperItem* wallpaper = ListBinding::row(viewModel->wallpapers, indexPath.item());
    ui::NavigationController* navigation = navigationController();
    if (!wallpaper || !navigation) return;
    navigation->pushViewController(std::make_shared<WallpaperDetailViewController>(*wallpaper), true);
}

// ---- Actions -----------------------------------------------------------------------------------

void WallpaperLibraryViewController::refreshData() {
    // Keeps the chosen category, so a pull, a retry or coming back does not return the user to the
    // unfiltered grid.
    viewModel->loadWallpapers(viewModel->selectedCategory ? std::optional(viewModel->selectedCategory->id)
                                                          : std::nullopt);
}

void WallpaperLibraryViewController::downloadWallpaper(const WallpaperItem& wallpaper) {
    // One download at a time: the answer carries only a bool, so with two under way there would be
    // no telling which wallpaper it was for. Further taps are ignored until the first has been
    // saved or has failed.
    if (downloadingWallpaper) return;
    // Set before the request, since wallpaperDownloaded ignores an answer while nothing is
    // pending.
    downloadingWallpaper = wallpaper;
    viewModel->downloadWallpaper(wallpaper.id);
}

// The back end counted the download (or refused it, which the error callback reports): only then
// is the picture fetched and saved, and the toast says what became of it.
void WallpaperLibraryViewController::wallpaperDownloaded(bool downloaded) {
    if (!downloadingWallpaper) return;
    if (!downloaded) {
        // Clearing it lets the next tap through; left set, it would block every later download.
        downloadingWallpaper.reset();
        return;
    }
    // The item stays set while the picture is being saved, so taps are still ignored then, and it
    // is cleared on either outcome.
    WallpaperLibrary::savePicture(downloadingWallpaper->imageUrl, whileAlive(*this, [this](bool saved) {
                                      downloadingWallpaper.reset();
                                      if (saved) Toast::showSuccess("壁纸已保存", *view());
                                      else Toast::showError("保存失败", *view());
                                  }));
}
