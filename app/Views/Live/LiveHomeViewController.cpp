/*
 * Lays out the live home screen and connects its view model to a two-section grid and a bar of
 * category chips. Loads start on first display, on a pull, on return to the page and on a chip
 * tap; their results come back through the list binding, which drives the grid and the
 * placeholders, and through onSuccess, which rebuilds the chips. The grid methods read the view
 * model's two room lists directly and keep no copy. The chosen category lives in currentCategoryId
 * and is copied to the view model before the rooms are loaded for it. Views must exist before the
 * binding is attached, and the binding before the first load.
 */
#include "Views/Live/LiveHomeViewController.h"

#include <initializer_list>
#include <vector>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Live.h"
#include "ViewModels/LiveEnhancedViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Live/HomeLiveFollowingCell.h"
#include "Views/Live/HomeLiveRoomCell.h"
#include "Views/Live/HomeLiveSectionHeaderView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

using LiveHome::HomeLiveFollowingCell;
using LiveHome::HomeLiveRoomCell;
using LiveHome::HomeLiveSectionHeaderView;

namespace {

// Followed anchors come first. The grid methods treat any other section as the hot rooms.
constexpr int followingSection = 0;
// Also the width and height of the back button, so the button and the chip bar form one strip.
constexpr double chipBarHeight = 48;
// The chip of "推荐" carries no category.

constexpr double gridSpacing = 10;
// Spacing and inset are used twice, by the layout object and in the width arithmetic of
// sizeForItemAt and insetForSectionAt. Both must read these constants, or the two columns stop
// fitting.
constexpr double gridInset = 12;
// The fixed cell size of a followed anchor; insetForSectionAt multiplies its width to find how
// long the row is.
constexpr ui::Size anchorSize{80, 100};
constexpr double roomCardHeight = 260;

// Supplies the spacing and default insets. Cell sizes, header sizes and the insets of each section
// come from the delegate methods below.
std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(gridSpacing);
    layout->setMinimumLineSpacing(gridSpacing);
    layout->setSectionInset({gridInset, gridInset, gridInset, gridInset});
    return layout;
}

} // namespace

// Only creates objects. Wiring waits for viewDidLoad, because weak_from_this and shared_from_this
// need a shared pointer that already owns the controller. The two placeholder views stay null
// until setupUI makes them.
LiveHomeViewController::LiveHomeViewController()
    : viewModel(std::make_unique<LiveEnhancedViewModel>()),
      backButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      categoryScrollView(std::make_shared<ui::ScrollView>()),
      categoryStackView(std::make_shared<ui::StackView>()),
      collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, makeGridLayout())),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      startLiveButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

// Defined here because the header only forward-declares LiveEnhancedViewModel, and unique_ptr
// needs the complete type to delete it.
LiveHomeViewController::~LiveHomeViewController() = default;

void LiveHomeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The order matters: setupUI creates the placeholder views that setupViewModel passes to the
    // binding, and the binding must be in place before a load can report a result.
    setupUI();
    setupViewModel();
    loadInitialData();
}

void LiveHomeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Repeated at each appearance, since another screen on the same stack may have shown the bar
    // again. Without a navigation controller there is nothing to hide.
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

// ---- Layout ------------------------------------------------------------------------------------

void LiveHomeViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    // Passed as the target of the button actions. It is weak because the controller owns the
    // buttons, and a strong pointer would make a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();

    backButton->setImage(ui::Image::systemName("chevron.left"), ui::ControlState::Normal);
    backButton->setTintColor(AppColors::textPrimary());
    backButton->setBackgroundColor(AppColors::darkSurface());
    backButton->setAccessibilityIdentifier("liveHomeBack");
    backButton->addTarget(
        weakSelf, [this](ui::Control&) { backTapped(); }, ui::ControlEvent::TouchUpInside);

    categoryScrollView->setBackgroundColor(AppColors::darkSurface());
    categoryScrollView->setShowsHorizontalScrollIndicator(false);
    categoryStackView->setAxis(ui::LayoutAxis::Horizontal);
    categoryStackView->setSpacing(8);
    categoryStackView->setAlignment(ui::StackView::Alignment::Center);
    categoryStackView->setLayoutMargins({0, 12, 0, 12});
    // Makes the stack respect the margins set above, so the first and last chips stand 12 pt in
    // from the ends of the scrolled content.
    categoryStackView->setLayoutMarginsRelativeArrangement(true);

    collectionView->setBackgroundColor(AppColors::deepSpaceBlack());
    // A pointer to the base controller does not convert to the data source or delegate interface,
    // so the concrete type is recovered first. Both are then handed over as weak pointers, as the
    // controller owns the collection view.
    auto self = std::static_pointer_cast<LiveHomeViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // The two cell classes and the header class must be registered before the first dequeue. The
    // grid methods use static casts, so a class registered under the wrong identifier would not be
    // noticed there.
    collectionView->registerClass<HomeLiveRoomCell>(HomeLiveRoomCell::reuseIdentifier);
    collectionView->registerClass<HomeLiveFollowingCell>(HomeLiveFollowingCell::reuseIdentifier);
    collectionView->registerSupplementaryClass<HomeLiveSectionHeaderView>(ui::CollectionView::elementKindSectionHeader,
                                                                          HomeLiveSectionHeaderView::reuseIdentifier);

    startLiveButton->setImage(ui::Image::systemName("video.badge.plus", 18, ui::FontWeight::Bold),
                              ui::ControlState::Normal);
    startLiveButton->setTintColor(ui::Color::white());
    startLiveButton->setBackgroundColor(AppColors::neonPurpleLight());
    // Half of the 56 pt side set in the constraints, which makes the button a circle.
    startLiveButton->layer().setCornerRadius(28);
    startLiveButton->layer().setShadowColor(AppColors::neonPurple());
    startLiveButton->layer().setShadowOpacity(0.4);
    startLiveButton->layer().setShadowOffset({0, 4});
    startLiveButton->layer().setShadowRadius(8);
    startLiveButton->addTarget(
        weakSelf, [this](ui::Control&) { startLiveTapped(); }, ui::ControlEvent::TouchUpInside);

    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("video.slash"), "暂无直播", "刷新试试或开播吧");
    // Starts hidden, so "no live rooms" does not show before the first answer has arrived.
    emptyStateView->setHidden(true);

    // The element type is spelled out because the five pointers have different types and have to
    // convert to a common one. The order is also the stacking order: the empty state lies over the
    // grid.
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             backButton, categoryScrollView, collectionView, startLiveButton, emptyStateView}) {
        // Without this, constraints derived from the view's frame would conflict with those
        // activated below.
        subview->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(subview);
    }
    categoryStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The chips go into the scroll view, not the root, so that they scroll.
    categoryScrollView->addSubview(categoryStackView);

    ui::LayoutGuide& safeArea = root.safeAreaLayoutGuide();
    // Activated after the views are added, since a constraint needs its views under a common
    // ancestor. Pinning the stack to the content guide makes the chips' total width the scrollable
    // width, while the height taken from the frame guide leaves nothing to scroll vertically.
    ui::LayoutConstraint::activate({
        backButton->topAnchor().constraintEqualTo(safeArea.topAnchor()),
        backButton->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        backButton->widthAnchor().constraintEqualToConstant(chipBarHeight),
        backButton->heightAnchor().constraintEqualToConstant(chipBarHeight),

        categoryScrollView->topAnchor().constraintEqualTo(safeArea.topAnchor()),
        categoryScrollView->leadingAnchor().constraintEqualTo(backButton->trailingAnchor()),
        categoryScrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        categoryScrollView->heightAnchor().constraintEqualToConstant(chipBarHeight),

        categoryStackView->topAnchor().constraintEqualTo(categoryScrollView->contentLayoutGuide().topAnchor()),
        categoryStackView->leadingAnchor().constraintEqualTo(categoryScrollView->contentLayoutGuide().leadingAnchor()),
        categoryStackView->trailingAnchor().constraintEqualTo(
            categoryScrollView->contentLayoutGuide().trailingAnchor()),
        categoryStackView->bottomAnchor().constraintEqualTo(categoryScrollView->contentLayoutGuide().bottomAnchor()),
        categoryStackView->heightAnchor().constraintEqualTo(categoryScrollView->frameLayoutGuide().heightAnchor()),

        collectionView->topAnchor().constraintEqualTo(categoryScrollView->bottomAnchor()),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor()),

        startLiveButton->widthAnchor().constraintEqualToConstant(56),
        startLiveButton->heightAnchor().constraintEqualToConstant(56),
        startLiveButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        startLiveButton->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -24),

        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
    });
    errorView = std::make_shared<ErrorView>();
    errorView->configure("直播加载失败，请重试");
    PlaceholderStack::centreOver(root, root, {errorView});
    // The button to go live stays above the placeholders.
    root.bringSubviewToFront(startLiveButton.get());
}

// The grid's loads end through the list binding (a placeholder shows when both sections are empty:
// the rooms' failure when they could not be had, else the empty one); the chips follow every
// success. Shown again, the page is read again quietly.
void LiveHomeViewController::setupViewModel() {
    // The row count adds both sections, so a single followed anchor is enough to keep the
    // placeholders away even if there are no hot rooms. The failure is passed as a pointer into
    // the view model's optional, or null when there is none; it is not a copy.
    list.attach(*this, collectionView, refreshControl,
                {.rowCount = [this] { return viewModel->liveRooms.size() + viewModel->followingLives.size(); },
                 .refresh = [this] { refreshData(); },
                 .rowsFailure = [this] { return viewModel->roomsFailure ? &*viewModel->roomsFailure : nullptr; }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
    list.bind(*viewModel);
    // The callback uses this controller, so it is tied to the controller's lifetime through
    // whileAlive.
    viewModel->onSuccess = whileAlive(*this, [this] { updateCategoryButtons(); });
}

// ---- Data --------------------------------------------------------------------------------------

void LiveHomeViewController::loadInitialData() {
    // Starts three separate loads. The chip bar stays empty until one of them succeeds, as not
    // even "推荐" is created before updateCategoryButtons first runs.
    viewModel->loadCategories();
    viewModel->loadLiveRooms(true);
    viewModel->loadFollowingLives();
}

// Rebuilds the whole bar instead of restyling chips, so it serves both a new category list and a
// new selection. With category 7 chosen out of 3 and 7, "推荐" and 3 are drawn plain and 7 is
// highlighted.
void LiveHomeViewController::updateCategoryButtons() {
    // Walks a copy, because removing a chip changes the stack's own list during the loop.
    for (const auto& chip : std::vector(categoryStackView->arrangedSubviews())) chip->removeFromSuperview();
    categoryStackView->addArrangedSubview(createCategoryButton("推荐", std::nullopt, !currentCategoryId));
    // An empty optional equals no id, so with nothing chosen only "推荐" is highlighted. If the
    // chosen category is absent from a new list, no chip is highlighted, though the filter still
    // stands.
    for (const LiveCategoryItem& category : viewModel->categories)
        categoryStackView->addArrangedSubview(
            createCategoryButton(category.name, category.id, currentCategoryId == category.id));
}

// Makes one chip in its selected or plain look. The look is fixed at creation; a change of
// selection replaces the chip through updateCategoryButtons.
std::shared_ptr<ui::Button> LiveHomeViewController::createCategoryButton(const std::string& title,
                                                                         std::optional<int64_t> categoryId,
                                                                         bool isSelected) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title, ui::ControlState::Normal);
    button->titleLabel().setFont(
        ui::Font::systemFont(14, isSelected ? ui::FontWeight::Semibold : ui::FontWeight::Regular));
    button->setTintColor(isSelected ? AppColors::cyberCyan() : AppColors::textSecondary());
    button->setBackgroundColor(isSelected ? AppColors::cyberCyan().withAlphaComponent(0.15) : ui::Color::clear());
    button->layer().setCornerRadius(16);
    button->layer().setBorderWidth(isSelected ? 1 : 0);
    button->layer().setBorderColor(AppColors::cyberCyan());
    button->setContentEdgeInsets({8, 16, 8, 16});
    // The chip keeps its category's whole 64-bit id, not a view tag.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The id is captured by value, because a tap rebuilds the bar and takes this very chip out of
    // it.
    button->addTarget(
        weakSelf, [this, categoryId](ui::Control&) { categoryTapped(categoryId); }, ui::ControlEvent::TouchUpInside);
    return button;
}

// Records the choice first, since updateCategoryButtons reads it to pick the highlighted chip, and
// gives it to the view model before the load that filters by it. The highlight therefore moves at
// once, without waiting for the rooms. Tapping the chip already chosen loads its rooms again.
void LiveHomeViewController::categoryTapped(std::optional<int64_t> categoryId) {
    currentCategoryId = categoryId;
    updateCategoryButtons();
    viewModel->selectedCategoryId = currentCategoryId;
    viewModel->loadLiveRooms(true);
    list.reload();
}

// Every read of the page again, the chips' among them; the rooms of the chosen chip stay until page
// 1 replaces them.
void LiveHomeViewController::refreshData() {
    // Set before the room load, so that a refresh reads the category whose chip is highlighted.
    viewModel->selectedCategoryId = currentCategoryId;
    viewModel->loadCategories();
    viewModel->loadLiveRooms(PageLoad::refresh);
    viewModel->loadFollowingLives();
}

// ---- Grid --------------------------------------------------------------------------------------
// A refresh empties the view model's rooms at once while the grid still shows the last ones, so
// every index is checked against the lists as they are now.

int LiveHomeViewController::numberOfSections(ui::CollectionView&) { return 2; }

// Counts straight from the view model, so the numbers change as soon as its lists do, whether or
// not the grid has been reloaded.
int LiveHomeViewController::numberOfItemsInSection(ui::CollectionView&, int section) {
    return static_cast<int>(section == followingSection ? viewModel->followingLives.size()
                                                        : viewModel->liveRooms.size());
}

namespace {

// Returns null for an index outside the list: with 4 rooms, 3 gives the last one and 4 gives null.
// The pointer leads into the vector itself, so use it at once and do not keep it across a change
// of the list.
const LiveRoomItem* roomAt(const std::vector<LiveRoomItem>& rooms, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < rooms.size() ? &rooms[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

} // namespace

std::shared_ptr<ui::CollectionViewCell> LiveHomeViewController::cellForItemAt(ui::CollectionView& grid,
                                                                              ui::IndexPath indexPath) {
    if (indexPath.section == followingSection) {
        auto cell = std::static_pointer_cast<HomeLiveFollowingCell>(
            grid.dequeueReusableCell(HomeLiveFollowingCell::reuseIdentifier, indexPath));
        // May pass null when the index is older than the current list; the cell is still dequeued
        // and returned, as the grid expects one for each index it asks about.
        cell->configure(roomAt(viewModel->followingLives, indexPath.item()));
        return cell;
    }
    auto cell = std::static_pointer_cast<HomeLiveRoomCell>(
        grid.dequeueReusableCell(HomeLiveRoomCell::reuseIdentifier, indexPath));
    cell->configure(roomAt(viewModel->liveRooms, indexPath.item()));
    return cell;
}

// Room cards share the width that is left after two insets and one gap. On a 390 pt grid that is
// (390 - 24 - 10) / 2 = 178 pt each, 260 pt high.
ui::Size LiveHomeViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                               ui::IndexPath indexPath) {
    if (indexPath.section == followingSection) return anchorSize;
    // Two rooms a row, between the section's insets.
    return {(grid.bounds().size.width - 2 * gridInset - gridSpacing) / 2, roomCardHeight};
}

// One header class serves both sections; only the title differs. The kind is passed on as
// received, and setupUI registers the class just for section headers.
std::shared_ptr<ui::CollectionReusableView>
LiveHomeViewController::viewForSupplementaryElementOfKind(ui::CollectionView& grid, const std::string& kind,
                                                          ui::IndexPath indexPath) {
    auto header = std::static_pointer_cast<HomeLiveSectionHeaderView>(
        grid.dequeueReusableSupplementaryView(kind, HomeLiveSectionHeaderView::reuseIdentifier, indexPath));
    header->configure(indexPath.section == followingSection ? "关注的开播" : "热门直播", false);
    return header;
}

// The anchors on air read as a row from the leading edge: a row the anchors do not fill ends
// where the last of them does, instead of spreading them across the width.
ui::EdgeInsets LiveHomeViewController::insetForSectionAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                         int section) {
    ui::EdgeInsets inset{gridInset, gridInset, gridInset, gridInset};
    const auto anchors = static_cast<double>(viewModel->followingLives.size());
    // The rooms keep even insets. The check for no anchors also avoids a negative row length, as
    // the gap count would be -1.
    if (section != followingSection || anchors < 1) return inset;
    const double row = anchors * anchorSize.width + (anchors - 1) * gridSpacing;
    const double room = grid.bounds().size.width - 2 * gridInset;
    // The unused width goes into the right inset. On a 390 pt grid three anchors make a row of 3 *
    // 80 + 2 * 10 = 260 pt out of 366, so the inset becomes 12 + 106 = 118. Five anchors need 440
    // pt, more than the 366, so the inset stays 12 and they wrap.
    if (row < room) inset.right = gridInset + room - row;
    return inset;
}

ui::Size LiveHomeViewController::referenceSizeForHeaderInSection(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                                 int section) {
    // Without followed anchors the section loses its header as well, so no title stands over
    // nothing. The rooms' header stays even when there are no rooms.
    if (section == followingSection && viewModel->followingLives.empty()) return {0, 0};
    return {grid.bounds().size.width, 44};
}

// Looks the room up in the list of the tapped section and presents its screen modally, outside the
// navigation stack.
void LiveHomeViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const LiveRoomItem* room = roomAt(
        indexPath.section == followingSection ? viewModel->followingLives : viewModel->liveRooms, indexPath.item());
    // The list may have been emptied by a refresh while the old cells were still visible; such a
    // tap does nothing.
    if (!room) return;
    auto roomScreen = Screens::makeLiveRoomEnhanced(*room);
    roomScreen->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    present(roomScreen, true);
}

// ---- Actions -----------------------------------------------------------------------------------

void LiveHomeViewController::startLiveTapped() {
    // The start screen gets a navigation controller of its own, so anything it pushes stays inside
    // the modal and leaves this screen's stack alone.
    auto navigation = std::make_shared<ui::NavigationController>(Screens::makeLiveStart());
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    present(navigation, true);
}

// Pops this screen off its stack; outside a navigation controller the tap has no effect.
void LiveHomeViewController::backTapped() {
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}
