/*
 * Shows one kind of entry at a time by filtering a single list with the selected segment. A load
 * fills that list after a delay on the main queue, then reloads the grid and updates the
 * placeholder; switching segments repeats only those last two steps. The grid callbacks filter
 * again on every call, so an index path counts within the selected kind, not within the whole
 * list. Code that changes the list or the selection therefore has to reload the grid, or its
 * counts and cells go stale.
 */
#include "Views/Collections/CollectionsViewController.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Navigation/Screens/Community.h"
#include "Navigation/Screens/People.h"
#include "Views/Collections/GameCollectionCell.h"
#include "Views/Collections/PostCollectionCell.h"
#include "Views/Collections/UserCollectionCell.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/system/SystemVersion.h"

using Collections::CollectionItem;
using Collections::CollectionType;
using Collections::GameCollectionCell;
using Collections::PostCollectionCell;
using Collections::UserCollectionCell;

namespace {

// Both values feed the flow layout and sizeForItemAt, so that two cells, one gap and the two
// insets add up to the grid's width.
constexpr double sideInset = 16;
constexpr double itemSpacing = 12;

std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(itemSpacing);
    layout->setMinimumInteritemSpacing(itemSpacing);
    layout->setSectionInset({12, sideInset, 12, sideInset});
    return layout;
}

} // namespace

// Members are initialised in the order the header declares them, so layout must stay declared
// ahead of collectionView, which is built from it. The placeholder and the overlay stay null until
// viewDidLoad.
CollectionsViewController::CollectionsViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"帖子", "用户", "游戏"})),
      layout(makeGridLayout()),
      collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, layout)),
      refreshControl(std::make_shared<ui::RefreshControl>()) {}

CollectionsViewController::~CollectionsViewController() = default;

void CollectionsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views have to exist before the load: its callback ends in updateEmptyState, which
    // dereferences emptyStateView without a check.
    setupUI();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void CollectionsViewController::setupUI() {
    view()->setBackgroundColor(AppColors::background());
    setTitle("我的收藏");
    // The order matters. The grid's top edge is constrained to the segmented control, which must
    // already be in the root view, and the placeholder is added last so that it lies above the
    // grid.
    setupSegmentedControl();
    setupCollectionView();
    setupEmptyState();
}

void CollectionsViewController::setupSegmentedControl() {
    ui::View& root = *view();
    // Index 0 is the raw value of post, so the screen opens on posts.
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setBackgroundColor(AppColors::surface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::primaryDark(), .selectedText = ui::Color::white()});
    // The handler captures a bare this. Passing the controller as a weak target keeps the control,
    // which the controller owns, from owning it in return.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);

    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 16),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        segmentedControl->heightAnchor().constraintEqualToConstant(36),
    });
}

void CollectionsViewController::setupCollectionView() {
    ui::View& root = *view();
    collectionView->setBackgroundColor(ui::Color::clear());
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot run
    // from the constructor. The cast to the derived class lets the pointer convert to both the
    // data source and the delegate type, and the grid receives weak pointers because the
    // controller owns the grid.
    auto self = std::static_pointer_cast<CollectionsViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // Each identifier must stay paired with its class: cellForItemAt dequeues by identifier and
    // casts the result to that class unchecked.
    collectionView->registerClass<PostCollectionCell>(PostCollectionCell::reuseIdentifier);
    collectionView->registerClass<UserCollectionCell>(UserCollectionCell::reuseIdentifier);
    collectionView->registerClass<GameCollectionCell>(GameCollectionCell::reuseIdentifier);

    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);
    ui::LayoutConstraint::activate({
        collectionView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 16),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    refreshControl->setTintColor(AppColors::primary());
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    refreshControl->addTarget(
        weakSelf, [this](ui::Control&) { refreshData(); }, ui::ControlEvent::ValueChanged);
    collectionView->setRefreshControl(refreshControl);
}

void CollectionsViewController::setupEmptyState() {
    ui::View& root = *view();
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->configure(ui::Image::systemName("star"), "暂无收藏", "收藏感兴趣的内容，方便随时查看");
    emptyStateView->setHidden(true);
    emptyStateView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(emptyStateView);
    ui::LayoutConstraint::activate({
        emptyStateView->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        emptyStateView->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        emptyStateView->widthAnchor().constraintEqualTo(root.widthAnchor(), 0.8),
    });
}

// ---- Data --------------------------------------------------------------------------------------

void CollectionsViewController::segmentChanged() {
    // The counts and cells depend on the selected segment, so the grid has to ask for them again.
    // No load starts; the entries already held are filtered anew.
    collectionView->reloadData();
    updateEmptyState();
}

void CollectionsViewController::refreshData() { loadData(); }

void CollectionsViewController::loadData() {
    // A pull during a load replaces its overlay, so that only one covers the screen at a time.
    if (loadingView) loadingView->hide();
    loadingView = LoadingView::show(*view());
    // The screen may be closed during the delay and the callback uses this, so it goes through
    // whileAlive.
    core::DispatchQueue::main().asyncAfter(loadDelay, whileAlive(*this, [this] {
                                               // Nothing cancels the callback of an earlier load,
                                               // so when two loads overlap, the later callback can
                                               // find the overlay already reset.
                                               if (loadingView) {
                                                   loadingView->hide();
                                                   loadingView.reset();
                                               }
                                               collections = Collections::sampleCollections();
                                               // The entries and this flag are set before
                                               // updateEmptyState, which reads both.
                                               hasLoaded = true;
                                               collectionView->reloadData();
                                               updateEmptyState();
                                               // Every load ends here, whether viewDidLoad or a
                                               // pull started it.
                                               refreshControl->endRefreshing();
                                           }));
}

void CollectionsViewController::updateEmptyState() {
    const CollectionType type = selectedType();
    const bool hasEntries = std::any_of(collections.begin(), collections.end(),
                                        [type](const CollectionItem& item) { return item.type == type; });
    // Called before the first load has answered, this hides both views; afterwards exactly one of
    // them shows.
    emptyStateView->setHidden(hasEntries || !hasLoaded);
    collectionView->setHidden(!hasEntries);
}

CollectionType CollectionsViewController::selectedType() const {
    const int index = segmentedControl->selectedSegmentIndex();
    // The segment index doubles as the raw value, so the titles given in the constructor must keep
    // the order of the enum. An index of -1 maps to no kind and falls back to posts.
    return Collections::collectionTypeFromRawValue(index).value_or(CollectionType::post);
}

std::vector<CollectionItem> CollectionsViewController::itemsOfSelectedType() const {
    const CollectionType type = selectedType();
    std::vector<CollectionItem> items;
    // The list's order is kept. With the sample entries and segment 1 selected, the result holds
    // ids 3 and 4, so item 0 is the entry with id 3.
    std::copy_if(collections.begin(), collections.end(), std::back_inserter(items),
                 [type](const CollectionItem& item) { return item.type == type; });
    return items;
}

// ---- Grid --------------------------------------------------------------------------------------

int CollectionsViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // The count comes from the same filter that cellForItemAt indexes into, so the two agree as
    // long as the selection and the list stay unchanged.
    return static_cast<int>(itemsOfSelectedType().size());
}

std::shared_ptr<ui::CollectionViewCell> CollectionsViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                 ui::IndexPath indexPath) {
    const auto items = itemsOfSelectedType();
    const auto index = static_cast<std::size_t>(indexPath.item());
    const CollectionType type = selectedType();
    // The identifier and the casts below are chosen from the same type value, which is what makes
    // each static cast match the dequeued class.
    const char* identifier = type == CollectionType::user   ? UserCollectionCell::reuseIdentifier
                             : type == CollectionType::game ? GameCollectionCell::reuseIdentifier
                                                            : PostCollectionCell::reuseIdentifier;
    auto cell = grid.dequeueReusableCell(identifier, indexPath);
    // The grid needs a cell for every request, so an index outside the filtered list returns one
    // without configuring it.
    if (indexPath.item() < 0 || index >= items.size()) return cell;
    switch (type) {
    case CollectionType::post: std::static_pointer_cast<PostCollectionCell>(cell)->configure(items[index]); break;
    case CollectionType::user: std::static_pointer_cast<UserCollectionCell>(cell)->configure(items[index]); break;
    case CollectionType::game: std::static_pointer_cast<GameCollectionCell>(cell)->configure(items[index]); break;
    }
    return cell;
}

ui::Size CollectionsViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    // A grid 390 points wide gives (390 - 32 - 12) / 2 = 173 for the width and 207.6 for the
    // height.
    const double width = (grid.bounds().size.width - 2 * sideInset - itemSpacing) / 2;
    return {width, width * 1.2};
}

void CollectionsViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const auto items = itemsOfSelectedType();
    const auto index = static_cast<std::size_t>(indexPath.item());
    if (indexPath.item() < 0 || index >= items.size()) return;
    const CollectionItem& item = items[index];
    std::shared_ptr<ui::ViewController> screen;
    // Each kind either assigns screen or returns, so the pointer is set before it is used below. A
    // new kind needs its own case here.
    switch (item.type) {
    case CollectionType::post: screen = Screens::makePostDetail(item.relatedId); break;
    case CollectionType::user:
        // Only user entries depend on the system version: below 15 the tap ends in a message and
        // nothing is pushed.
        if (!ui::SystemVersion::current().isAtLeast(15)) {
            Toast::showInfo("用户资料功能需要iOS 15或更高版本", *view());
            return;
        }
        screen = Screens::makeUserProfile(item.relatedId);
        break;
    case CollectionType::game: screen = Screens::makeGameDetail(item.relatedId); break;
    }
    // The flag takes effect when the screen is pushed, so it has to be set first. Without a
    // navigation controller the new screen is simply dropped.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}
