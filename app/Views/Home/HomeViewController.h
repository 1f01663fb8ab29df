#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Models/BannerModels.h"
#include "Models/GameModels.h"
#include "Models/PostModels.h"
#include "ViewModels/HomeViewModel.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace core {
class Timer;
}
namespace ui {
class Button;
class PageControl;
class RefreshControl;
class ScrollView;
} // namespace ui

namespace HomeScreen {

// The screens the quick-entry row opens.
enum class QuickEntryType { basic, vipShop, shop, live, aiTools, checkIn };

struct QuickEntry {
    QuickEntryType type;
    std::string title;
    // A system symbol name.
    std::string icon;
    ui::Color color;
};

} // namespace HomeScreen

// The Home tab: one scrolling page with a search box and a QR scan button, a carousel of banners
// that moves on by itself every 4 s, six quick entries, and the recommended posts, which grow as the
// page nears its end; a floating button opens the post composer. Pull the page down to refresh.
// The navigation bar is hidden while the screen shows.
//
// Everything comes from the screen's own HomeViewModel; the lists the screen shows are its copies,
// taken at each success, so rows and taps never read past what is on screen.
class HomeViewController : public ui::ViewController,
                           public ui::SearchBarDelegate,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    static constexpr double bannerInterval = 4.0;
    static constexpr double bannerHeight = 160;
    static constexpr double minimumPostsHeight = 400;
    // How near the end of the page scrolling asks for the next page of posts.
    static constexpr double nextPageThreshold = 200;

    HomeViewController();
    ~HomeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Search bar.
    void searchButtonClicked(ui::SearchBar& searchBar) override;
    // The page and the carousel.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    // The carousel (at least one item: a placeholder while there are no banners) and the quick
    // entries.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    // The posts.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double estimatedHeightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupScrollView();
    void setupSearchBar();
    void setupBanner();
    void setupQuickEntry();
    void setupPosts();
    void setupPublishButton();
    void setupViewModel();

    void loadData();
    void refreshData();
    void updateUI();

    void startBannerTimer();
    void stopBannerTimer();
    void scrollBanner();

    void scanButtonTapped();
    void publishButtonTapped();
    void didSelectQuickEntry(HomeScreen::QuickEntryType type);
    // Pushes onto this screen's navigation stack; nothing opens without one.
    void push(std::shared_ptr<ui::ViewController> screen);

    HomeViewModel viewModel;
    std::vector<Post> posts;
    std::vector<BannerAdItem> banners;
    std::vector<GameItem> games;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::View> searchContainerView;
    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::Button> scanButton;
    std::shared_ptr<ui::CollectionView> bannerCollectionView;
    std::shared_ptr<ui::PageControl> bannerPageControl;
    std::shared_ptr<core::Timer> bannerTimer;
    std::shared_ptr<ui::CollectionView> quickEntryCollectionView;
    std::shared_ptr<ui::TableView> postsTableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<ui::Button> publishButton;
    std::vector<HomeScreen::QuickEntry> quickEntries;
    ListBinding list;
};
