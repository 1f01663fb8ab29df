/*
 * Runs the home page: one scrolling column with a search row, a banner carousel, shortcuts and a
 * list of posts, and a publish button floating above it. Loading the view builds the sections from
 * top to bottom, ties the view model to the list binding, asks for the data and starts the
 * carousel's timer. Answers reach the page through the view model's onSuccess, which copies the
 * results into this controller and then redraws; the list callbacks read those copies. The
 * controller is the delegate of the page's scroll view and of the three lists in it, so the shared
 * callbacks compare addresses to tell who is calling. The page control's current page is the
 * carousel's record of where it stands, written by the timer, by the end of a swipe and by each
 * redraw.
 */
#include "Views/Home/HomeViewController.h"

#include <algorithm>
#include <string>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Constants/EmptyStateStrings.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/Home.h"
#include "Navigation/Screens/Live.h"
#include "Navigation/Screens/Me.h"
#include "Navigation/Screens/Tabs.h"
#include "Navigation/Screens/Trade.h"
#include "Services/Network/NetworkError.h"
#include "Utils/WebURL.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PostCardCell.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Home/BannerCell.h"
#include "Views/Home/QuickEntryCell.h"
#include "platform/core/Timer.h"
#include "platform/core/URL.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using HomeScreen::BannerCell;
using HomeScreen::QuickEntry;
using HomeScreen::QuickEntryCell;
using HomeScreen::QuickEntryType;

namespace {

// In a flow layout that scrolls sideways the lines are columns, so lineSpacing is the gap between
// neighbours along the scroll and interitemSpacing the gap between cells stacked in one column.
// Both lists here are too low for a second row, so in practice only the first is seen.
std::shared_ptr<ui::CollectionViewFlowLayout> makeHorizontalLayout(double lineSpacing, double interitemSpacing) {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(lineSpacing);
    layout->setMinimumInteritemSpacing(interitemSpacing);
    return layout;
}

// The heading comes back without a parent or a position. As its autoresizing mask is off, the
// caller has to add it to a view first and then constrain it.
std::shared_ptr<ui::Label> makeSectionHeading(const std::string& text) {
    auto heading = std::make_shared<ui::Label>();
    heading->setText(text);
    heading->setFont(ui::Font::systemFont(18, ui::FontWeight::Semibold));
    heading->setTextColor(AppColors::textPrimary());
    heading->setTranslatesAutoresizingMaskIntoConstraints(false);
    return heading;
}

// The order here is the order on screen, and a tap finds its entry by the same index. The type
// decides which screen opens, so a new type also needs a case in didSelectQuickEntry.
std::vector<QuickEntry> makeQuickEntries() {
    return {
        {QuickEntryType::basic, "基础入口", "square.grid.2x2.fill", AppColors::primary()},
        {QuickEntryType::vipShop, "会员商城", "crown.fill", AppColors::accentGold()},
        {QuickEntryType::shop, "商城", "cart.fill", AppColors::accentOrange()},
        {QuickEntryType::live, "直播", "video.fill", AppColors::accentPink()},
        // The neon purple: the deeper accent stands out at only 2.5:1 from the card.
        {QuickEntryType::aiTools, "AI工具", "cpu.fill", AppColors::neonPurple()},
        {QuickEntryType::checkIn, "签到", "calendar.badge.checkmark", AppColors::accentGreen()},
    };
}

// Banners are (width − 32) wide with 12 between them, so 20 points of the next one show.
constexpr double bannerInset = 32;
// Used both as the layout's line spacing and in the page arithmetic after a swipe, so that the two
// agree on where each banner starts.
constexpr double bannerSpacing = 12;

} // namespace

// Only makes the views. Delegates, data sources and button targets are set from viewDidLoad on,
// because shared_from_this and weak_from_this do not work until a shared_ptr owns the finished
// controller.
HomeViewController::HomeViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      contentView(std::make_shared<ui::View>()),
      searchContainerView(std::make_shared<ui::View>()),
      searchBar(std::make_shared<ui::SearchBar>()),
      scanButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      bannerCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeHorizontalLayout(bannerSpacing, 0))),
      bannerPageControl(std::make_shared<ui::PageControl>()),
      quickEntryCollectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeHorizontalLayout(12, 12))),
      postsTableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      publishButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      quickEntries(makeQuickEntries()) {}

HomeViewController::~HomeViewController() = default;

// The order matters: setupUI makes the empty and error views that setupViewModel hands to the
// binding, and the handlers have to be in place before loadData can bring an answer.
void HomeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
    startBannerTimer();
}

// The page has its own search row at the top, so the navigation bar goes away while it is shown
// and viewWillDisappear brings it back for the next screen. The animated flag is passed on so that
// the bar moves along with the transition. Without a navigation controller there is nothing to
// hide.
void HomeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

// The carousel stands still from here until the user drags it again.
void HomeViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    stopBannerTimer();
}

// ---- Layout ------------------------------------------------------------------------------------

void HomeViewController::setupUI() {
    // Each section hangs from the one before: the banners from the search row, the shortcuts from
    // the page control, the posts from the shortcuts. A view must already be in contentView when
    // the next section's constraints name it, so the calls cannot be reordered freely. The publish
    // button comes last and so lies above the page.
    view()->setBackgroundColor(AppColors::background());
    setupScrollView();
    setupSearchBar();
    setupBanner();
    setupQuickEntry();
    setupPosts();
    setupPublishButton();
}

void HomeViewController::setupScrollView() {
    ui::View& root = *view();
    scrollView->setShowsVerticalScrollIndicator(false);
    // The cast names which of the controller's delegate bases is handed over. The reference is
    // weak because the controller owns the scroll view, and a strong one back would keep both
    // alive for good. The events that arrive this way drive the list binding in
    // scrollViewDidScroll.
    scrollView->setDelegate(
        std::weak_ptr<ui::TableViewDelegate>(std::static_pointer_cast<HomeViewController>(shared_from_this())));
    scrollView->setAccessibilityIdentifier("home.page");
    pinScrollColumn(root, root.safeAreaLayoutGuide().topAnchor(), *scrollView, *contentView);
}

void HomeViewController::setupSearchBar() {
    searchContainerView->setBackgroundColor(AppColors::surface());
    searchContainerView->layer().setCornerRadius(12);
    searchContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(searchContainerView);

    searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    searchBar->setPlaceholder("搜索游戏、帖子、用户...");
    searchBar->setBarTintColor(ui::Color::clear());
    // Its field is dark in either appearance: the hint and the icons are drawn to read on it.
    searchBar->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    ui::TextField& field = searchBar->searchTextField();
    field.setBackgroundColor(AppColors::surfaceVariant());
    field.setTextColor(AppColors::textPrimary());
    field.setFont(AppFonts::body());
    field.layer().setCornerRadius(10);
    field.setClipsToBounds(true);
    searchBar->setDelegate(
        std::weak_ptr<ui::SearchBarDelegate>(std::static_pointer_cast<HomeViewController>(shared_from_this())));
    searchBar->setAccessibilityIdentifier("home.search");
    searchBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Both the bar and the scan button must be in the container before the constraints below are
    // activated, as the bar's right edge is tied to the button. On a page 390 wide the container
    // is 358, and the bar gets 358 − 8 − 8 − 32 − 12 = 298.
    searchContainerView->addSubview(searchBar);

    scanButton->setImage(ui::Image::systemName("qrcode.viewfinder", 20, ui::FontWeight::Medium));
    scanButton->setTintColor(AppColors::textSecondary());
    scanButton->setAccessibilityIdentifier("home.scan");
    scanButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    searchContainerView->addSubview(scanButton);

    ui::LayoutConstraint::activate({
        searchContainerView->topAnchor().constraintEqualTo(contentView->topAnchor(), 16),
        searchContainerView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        searchContainerView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        searchContainerView->heightAnchor().constraintEqualToConstant(50),
        searchBar->topAnchor().constraintEqualTo(searchContainerView->topAnchor()),
        searchBar->bottomAnchor().constraintEqualTo(searchContainerView->bottomAnchor()),
        searchBar->leadingAnchor().constraintEqualTo(searchContainerView->leadingAnchor(), 8),
        searchBar->trailingAnchor().constraintEqualTo(scanButton->leadingAnchor(), -8),
        scanButton->centerYAnchor().constraintEqualTo(searchContainerView->centerYAnchor()),
        scanButton->trailingAnchor().constraintEqualTo(searchContainerView->trailingAnchor(), -12),
        scanButton->widthAnchor().constraintEqualToConstant(32),
        scanButton->heightAnchor().constraintEqualToConstant(32),
    });
    // The lambda holds a bare this; the weak reference passed beside it names the owner the action
    // belongs to, without keeping the controller alive.
    scanButton->addTarget(
        weak_from_this(), [this](ui::Control&) { scanButtonTapped(); }, ui::ControlEvent::TouchUpInside);
}

void HomeViewController::setupBanner() {
    auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
    bannerCollectionView->setShowsHorizontalScrollIndicator(false);
    // Paging would stop at multiples of the carousel's own width, but the banners sit closer
    // together. At 390 wide their pitch is 390 − 32 + 12 = 370, so each paged stop would be 20
    // points further off than the last. The fast deceleration below keeps a swipe short instead.
    bannerCollectionView->setPagingEnabled(false);
    bannerCollectionView->setDecelerationRate(ui::ScrollView::decelerationRateFast);
    bannerCollectionView->setBackgroundColor(ui::Color::clear());
    // cellForItemAt casts the cell it dequeues to BannerCell without a check, and relies on this
    // registration for the cast to hold.
    bannerCollectionView->registerClass<BannerCell>(BannerCell::reuseIdentifier);
    bannerCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    bannerCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    bannerCollectionView->setAccessibilityIdentifier("home.banners");
    bannerCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(bannerCollectionView);

    bannerPageControl->setCurrentPageIndicatorTintColor(AppColors::primary());
    bannerPageControl->setPageIndicatorTintColor(AppColors::textTertiary());
    // The dots only report the position: nothing here listens for a tap on them, so a tap would
    // change the dot and leave the carousel where it is.
    bannerPageControl->setUserInteractionEnabled(false);
    bannerPageControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(bannerPageControl);

    ui::LayoutConstraint::activate({
        bannerCollectionView->topAnchor().constraintEqualTo(searchContainerView->bottomAnchor(), 16),
        bannerCollectionView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        bannerCollectionView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        bannerCollectionView->heightAnchor().constraintEqualToConstant(bannerHeight),
        bannerPageControl->topAnchor().constraintEqualTo(bannerCollectionView->bottomAnchor(), 8),
        bannerPageControl->centerXAnchor().constraintEqualTo(contentView->centerXAnchor()),
    });
}

// The strip is 90 high for cells of 80, which leaves one row. Six entries need 6 × 64 + 5 × 12 =
// 444 points, more than the 358 left on a page 390 wide, so there the strip scrolls sideways.
void HomeViewController::setupQuickEntry() {
    auto heading = makeSectionHeading("快速入口");
    contentView->addSubview(heading);

    auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
    quickEntryCollectionView->setShowsHorizontalScrollIndicator(false);
    quickEntryCollectionView->setBackgroundColor(ui::Color::clear());
    quickEntryCollectionView->registerClass<QuickEntryCell>(QuickEntryCell::reuseIdentifier);
    quickEntryCollectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    quickEntryCollectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    quickEntryCollectionView->setAccessibilityIdentifier("home.quickEntries");
    quickEntryCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(quickEntryCollectionView);

    ui::LayoutConstraint::activate({
        heading->topAnchor().constraintEqualTo(bannerPageControl->bottomAnchor(), 20),
        heading->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        quickEntryCollectionView->topAnchor().constraintEqualTo(heading->bottomAnchor(), 12),
        quickEntryCollectionView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        quickEntryCollectionView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor(), -16),
        quickEntryCollectionView->heightAnchor().constraintEqualToConstant(90),
    });
}

void HomeViewController::setupPosts() {
    auto heading = makeSectionHeading("推荐内容");
    contentView->addSubview(heading);

    auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
    postsTableView->setBackgroundColor(ui::Color::clear());
    postsTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // With its own scrolling off, a drag that starts on a post moves the whole page, and the
    // distance to the end is measured on the page's scroll view, not on the table.
    postsTableView->setScrollEnabled(false);
    // The page scrolls the list: the table shows all its rows, and takes their height (at least
    // minimumPostsHeight) in the layout pass that places it.
    postsTableView->setShowsAllRows(true);
    postsTableView->setRowHeight(ui::TableView::automaticDimension);
    // A guess used until a row has been measured. estimatedHeightForRowAt answers with the same
    // 280, so change the two together.
    postsTableView->setEstimatedRowHeight(280);
    postsTableView->registerClass<PostCardCell>(PostCardCell::reuseIdentifier);
    postsTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    postsTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    postsTableView->setAccessibilityIdentifier("home.posts");
    postsTableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(postsTableView);

    // Only the colour is set here; the control reaches the page through the binding in
    // setupViewModel.
    refreshControl->setTintColor(AppColors::primary());

    // This view and the error view below start hidden and share one place under the heading, over
    // the table. The binding receives both in setupViewModel, so they have to exist by then.
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("doc.text"), "暂无内容", std::string("下拉刷新试试"));
    emptyStateView->setHidden(true);
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(emptyStateView);
    // A first load that failed says so, with its retry, where the posts go.
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    errorView->setHidden(true);
    errorView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->addSubview(errorView);

    ui::LayoutConstraint::activate({
        heading->topAnchor().constraintEqualTo(quickEntryCollectionView->bottomAnchor(), 24),
        heading->leadingAnchor().constraintEqualTo(contentView->leadingAnchor(), 16),
        postsTableView->topAnchor().constraintEqualTo(heading->bottomAnchor(), 12),
        postsTableView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        postsTableView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        // Above its least height the list takes its rows'.
        postsTableView->heightAnchor().constraintGreaterThanOrEqualToConstant(minimumPostsHeight),
        postsTableView->bottomAnchor().constraintEqualTo(contentView->bottomAnchor(), -100),
        emptyStateView->topAnchor().constraintEqualTo(heading->bottomAnchor(), 12),
        emptyStateView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        emptyStateView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        emptyStateView->heightAnchor().constraintEqualToConstant(300),
        errorView->topAnchor().constraintEqualTo(heading->bottomAnchor(), 12),
        errorView->leadingAnchor().constraintEqualTo(contentView->leadingAnchor()),
        errorView->trailingAnchor().constraintEqualTo(contentView->trailingAnchor()),
        errorView->heightAnchor().constraintEqualToConstant(300),
    });
}

void HomeViewController::setupPublishButton() {
    ui::View& root = *view();
    // The deeper blue under the white plus: on the lighter brand blue it stands out at only 2.6:1.
    publishButton->setBackgroundColor(AppColors::primaryDark());
    publishButton->setImage(ui::Image::systemName("plus", 24, ui::FontWeight::Medium));
    publishButton->setTintColor(ui::Color::white());
    // Half of the 56-point side, which makes the button a circle.
    publishButton->layer().setCornerRadius(28);
    publishButton->layer().setShadowColor(AppColors::primary());
    publishButton->layer().setShadowRadius(12);
    publishButton->layer().setShadowOpacity(0.4);
    publishButton->layer().setShadowOffset({0, 4});
    publishButton->setAccessibilityIdentifier("home.publish");
    publishButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // A child of the root view and not of contentView, so the button keeps its place in the corner
    // while the page scrolls beneath it.
    root.addSubview(publishButton);
    ui::LayoutConstraint::activate({
        publishButton->widthAnchor().constraintEqualToConstant(56),
        publishButton->heightAnchor().constraintEqualToConstant(56),
        publishButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        publishButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -20),
    });
    publishButton->addTarget(
        weak_from_this(), [this](ui::Control&) { publishButtonTapped(); }, ui::ControlEvent::TouchUpInside);
}

// ---- Data --------------------------------------------------------------------------------------

// The page scrolls and pulls; the posts' table inside it is laid out whole. The overlay covers the
// first screenful; every answer ends it and the pull's spinner, and a failed page says why (the
// first one in the list's place as well). Shown again (back from a post or another tab) the page
// is read again quietly, what it shows staying until the answers replace it.
void HomeViewController::setupViewModel() {
    // The row count comes from this controller's own copy of the posts, the same one cellForRowAt
    // reads, so count and rows agree even while the view model is taking in a new answer. Whether
    // more can be loaded, and where appended rows begin, is asked of the view model at the time of
    // the call.
    list.attach(*this, postsTableView, refreshControl,
                {.rowCount = [this] { return posts.size(); },
                 .refresh = [this] { refreshData(); },
                 .loadMore = [this] { viewModel.loadMorePosts(); },
                 .hasMore = [this] { return viewModel.hasMoreData; },
                 .appendedFrom = [this] { return viewModel.postsAppendedFrom(); }},
                {.emptyView = emptyStateView,
                 .errorView = errorView,
                 .loadingOverlay = true,
                 .loadMoreDistance = nextPageThreshold,
                 .scrollHost = scrollView,
                 .readAgainWhenShown = true});
    list.bind(viewModel);
    // Done after the bind, so that no update handler stays set whatever the bind did; the page
    // redraws from onSuccess. That handler too is assigned after the bind, and the order should be
    // kept.
    viewModel.onUpdate = nullptr;
    viewModel.onSuccess = whileAlive(*this, [this] {
        // The copies are taken before updateUI because the reloads there call back into the data
        // source methods, which read these members.
        banners = viewModel.banners;
        posts = viewModel.posts;
        games = viewModel.games;
        updateUI();
        // A first page of posts that could not be had says so in the list's place, with its retry
        // (the binding's), rather than passing for an empty list. The batch stays without a toast.
        // An expired session says so and offers to sign in: asking again will not help there.
        if (posts.empty() && viewModel.postsError) list.showAnswered(&*viewModel.postsError);
    });
}

// Returns nothing to its caller: the results arrive later through the handlers set in
// setupViewModel.
void HomeViewController::loadData() { viewModel.loadHomeData(); }

// The binding's refresh action, used for a pull and for the other reloads the binding starts.
void HomeViewController::refreshData() { viewModel.refreshData(); }

// The indicator starts again at page 0 while the carousel stays where it was.
void HomeViewController::updateUI() {
    bannerCollectionView->reloadData();
    // The count is set before the current page, so that page 0 is chosen among the new pages. With
    // no banners the control has 0 pages, although the carousel still shows its one placeholder
    // cell.
    bannerPageControl->setNumberOfPages(static_cast<int>(banners.size()));
    bannerPageControl->setCurrentPage(0);
    quickEntryCollectionView->reloadData();
    // The posts' table is not reloaded here directly. The binding does its part, having been given
    // the row count and the index from which posts were appended.
    list.loaded();
    // The list is shown whole: one layout pass measures its rows and gives the page their height.
    view()->layoutIfNeeded();
}

// ---- Carousel ----------------------------------------------------------------------------------

void HomeViewController::startBannerTimer() {
    // Stopping first keeps at most one timer alive, however often this is called. With a second
    // one running the carousel would step twice in each interval.
    stopBannerTimer();
    bannerTimer =
        core::Timer::scheduledTimer(bannerInterval, true, weak_from_this(), [this](core::Timer&) { scrollBanner(); });
}

void HomeViewController::stopBannerTimer() {
    // Invalidated before the pointer is dropped, since letting go of the pointer alone need not
    // end a scheduled timer. With no timer this does nothing, so it can be called at any time.
    if (bannerTimer) bannerTimer->invalidate();
    bannerTimer.reset();
}

void HomeViewController::scrollBanner() {
    const int count = static_cast<int>(banners.size());
    // One banner or none leaves nowhere to go, and the check also keeps the remainder below from
    // dividing by zero.
    if (count <= 1) return;
    // Wraps from the last banner to the first: with 3 banners, page 1 leads to (1 + 1) % 3 = 2 and
    // page 2 to (2 + 1) % 3 = 0.
    const int next = (bannerPageControl->currentPage() + 1) % count;
    // Set here and not left to the scroll, because the next step counts from this value.
    bannerPageControl->setCurrentPage(next);
    bannerCollectionView->scrollToItem(ui::IndexPath::forItem(next, 0),
                                       ui::CollectionViewScrollPosition::CenteredHorizontally, true);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void HomeViewController::scrollViewDidScroll(ui::ScrollView& scrolled) {
    // The lists inside the page have this controller as their delegate too. Without the comparison
    // a sideways swipe on the banners would be taken for the page's own scrolling.
    if (&scrolled == scrollView.get()) list.didScroll(scrolled);
}

void HomeViewController::scrollViewWillBeginDragging(ui::ScrollView& scrolled) {
    // The automatic step must not pull the carousel away from under the finger.
    if (&scrolled == bannerCollectionView.get()) stopBannerTimer();
}

void HomeViewController::scrollViewDidEndDragging(ui::ScrollView& scrolled, bool /*willDecelerate*/) {
    // Starts as soon as the finger lifts, even if the carousel is still gliding. The new timer
    // begins from nothing, so the next automatic step is a full bannerInterval away.
    if (&scrolled == bannerCollectionView.get()) startBannerTimer();
}

// The banner nearest the carousel's left inset, counted by the banners' own pitch.
void HomeViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrolled) {
    // Leaving early on an empty list also protects the clamp below, whose upper bound would
    // otherwise be −1, under its lower bound of 0.
    if (&scrolled != bannerCollectionView.get() || banners.empty()) return;
    const double pitch = scrolled.frame().width() - bannerInset + bannerSpacing;
    // A carousel that has not been laid out has width 0 and a pitch of 0 − 32 + 12 = −20, which
    // cannot be used to count pages.
    if (pitch <= 0) return;
    // At 390 wide the pitch is 370. An offset of 168 gives 184 / 370 ≈ 0.497 and stays on page 0;
    // an offset of 180 gives 196 / 370 ≈ 0.53 and rounds to page 1. The clamp holds a bounce past
    // either end to the first or last banner.
    const double position = (scrolled.contentOffset().x + bannerInset / 2) / pitch;
    const int page = std::clamp(static_cast<int>(std::lround(position)), 0, static_cast<int>(banners.size()) - 1);
    bannerPageControl->setCurrentPage(page);
}

// ---- Lists -------------------------------------------------------------------------------------

int HomeViewController::numberOfItemsInSection(ui::CollectionView& collectionView, int) {
    // At least one item, so that with no banners the carousel asks for a cell and gets the
    // placeholder.
    if (&collectionView == bannerCollectionView.get()) return std::max(static_cast<int>(banners.size()), 1);
    return static_cast<int>(quickEntries.size());
}

std::shared_ptr<ui::CollectionViewCell> HomeViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                                          ui::IndexPath indexPath) {
    // A negative index is raised to 0 before the conversion, as −1 would become a huge unsigned
    // number.
    const auto item = static_cast<std::size_t>(std::max(indexPath.item(), 0));
    if (&collectionView == bannerCollectionView.get()) {
        auto cell = std::static_pointer_cast<BannerCell>(
            collectionView.dequeueReusableCell(BannerCell::reuseIdentifier, indexPath));
        // Item 0 of an empty list lands in the else branch; that is how the placeholder promised
        // by numberOfItemsInSection is drawn.
        if (item < banners.size()) cell->configure(banners[item]);
        else cell->configurePlaceholder();
        return cell;
    }
    auto cell = std::static_pointer_cast<QuickEntryCell>(
        collectionView.dequeueReusableCell(QuickEntryCell::reuseIdentifier, indexPath));
    if (item < quickEntries.size()) {
        const QuickEntry& entry = quickEntries[item];
        cell->configure(entry.title, entry.icon, entry.color);
    }
    return cell;
}

ui::Size HomeViewController::sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout&,
                                           ui::IndexPath) {
    // A carousel 390 wide gives banners of 358. Before the first layout the width is 0, and the
    // lower bound stops the size from becoming −32.
    if (&collectionView == bannerCollectionView.get())
        return {std::max(collectionView.frame().width() - bannerInset, 0.0), bannerHeight};
    return {64, 80};
}

void HomeViewController::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    collectionView.deselectItem(indexPath, true);
    // Here a negative index is dropped, not raised to 0 as in cellForItemAt, since a tap must not
    // open the wrong item.
    if (indexPath.item() < 0) return;
    const auto item = static_cast<std::size_t>(indexPath.item());
    if (&collectionView == bannerCollectionView.get()) {
        // The placeholder ends here as well: it is item 0 while banners is empty. A banner without
        // a link can be tapped but leads nowhere.
        if (item >= banners.size() || !banners[item].linkUrl) return;
        // Only a web link leaves the app: a mail, call or any other link from the back end is not opened.
        openWebLink(*banners[item].linkUrl);
        return;
    }
    if (item < quickEntries.size()) didSelectQuickEntry(quickEntries[item].type);
}

int HomeViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(posts.size()); }

std::shared_ptr<ui::TableViewCell> HomeViewController::cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    auto cell =
        std::static_pointer_cast<PostCardCell>(tableView.dequeueReusableCell(PostCardCell::reuseIdentifier, indexPath));
    // The pointer is tested because the index may have no post behind it; the cell is returned
    // either way, as the table needs one for each row it asks about.
    if (const Post* post = ListBinding::row(posts, indexPath.row)) cell->configure(*post);
    return cell;
}

// Repeats the row height set on the table in setupPosts: each card is measured from its own
// constraints.
double HomeViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return ui::TableView::automaticDimension; }

double HomeViewController::estimatedHeightForRowAt(ui::TableView&, ui::IndexPath) { return 280; }

void HomeViewController::didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    // Clears the highlight at once, so the row is not still marked when the user comes back from
    // the post.
    tableView.deselectRow(indexPath, true);
    if (const Post* post = ListBinding::row(posts, indexPath.row)) push(Screens::makePostDetail(*post));
}

// ---- Actions -----------------------------------------------------------------------------------

void HomeViewController::searchButtonClicked(ui::SearchBar& bar) {
    // The keyboard goes away even when the field is empty; only the search itself needs some text.
    bar.searchTextField().resignFirstResponder();
    const std::string query = bar.text();
    if (!query.empty()) push(Screens::makeSearch(query));
}

void HomeViewController::scanButtonTapped() { push(Screens::makeQRCodeScanner()); }

void HomeViewController::publishButtonTapped() {
    // The editor is presented over the page and not pushed, so it gets a navigation controller of
    // its own to supply a bar and a stack.
    auto navigation = std::make_shared<ui::NavigationController>(Screens::makePostEditor());
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    present(navigation, true);
}

void HomeViewController::didSelectQuickEntry(QuickEntryType type) {
    std::shared_ptr<ui::ViewController> screen;
    // Each case must assign screen, because the pointer is used right after the switch without a
    // check. Two types share the tools screen.
    switch (type) {
    case QuickEntryType::basic:
    case QuickEntryType::aiTools: screen = Screens::makeTools(); break;
    case QuickEntryType::vipShop: screen = Screens::makeVipCenter(); break;
    case QuickEntryType::shop: screen = Screens::makeProductList(); break;
    case QuickEntryType::live: screen = Screens::makeLiveHome(); break;
    case QuickEntryType::checkIn: screen = Screens::makeCheckIn(); break;
    }
    // Has to be set before the push, which is when the bottom bar's visibility is settled for the
    // new screen.
    screen->setHidesBottomBarWhenPushed(true);
    push(std::move(screen));
}

// The one way this page moves forward on its stack. Outside a navigation controller the screen is
// simply let go and nothing opens.
void HomeViewController::push(std::shared_ptr<ui::ViewController> screen) {
    if (auto* navigation = navigationController()) navigation->pushViewController(std::move(screen), true);
}
