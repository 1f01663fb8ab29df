/*
 * Shows two lists of gifts, those on offer and the user's own, in one grid whose segmented control
 * picks the list. Both lists live in the view model; the selected segment decides which one the
 * counts, cells and placeholders read, so switching needs no new load. A load reports back through
 * the view model's callbacks, which refresh the grid and then choose between the empty and the
 * error placeholder. A claim travels from a card's button to the view model and returns as a
 * toast.
 */
#include "Views/Profile/GiftCenterViewController.h"

#include <string>
#include <vector>

#include "Constants/AppColors.h"
#include "Constants/EmptyStateStrings.h"
#include "ViewModels/GiftCenterViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/SegmentLook.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Profile/ProfileGiftCell.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

namespace {

// Matches the position of the first title given to the segmented control; reordering the titles
// means changing this too.
constexpr int offeredSegment = 0;
// The grid: two columns of cards inside an inset on every side.
constexpr double gridInset = 16;
// Used between rows, between columns and in the card width, which must agree for two cards to fit.
constexpr double gridSpacing = 12;
// Tall enough for a two-line title and description above the count and the button.
constexpr double giftCardHeight = 272; // room for a two-line title and a two-line description

} // namespace

GiftCenterViewController::GiftCenterViewController()
    : viewModel(std::make_unique<GiftCenterViewModel>()),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"可领取", "我的礼包"})),
      layout(std::make_shared<ui::CollectionViewFlowLayout>()),
      refreshControl(std::make_shared<ui::RefreshControl>()) {
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumLineSpacing(gridSpacing);
    layout->setMinimumInteritemSpacing(gridSpacing);
    layout->setSectionInset({gridInset, gridInset, gridInset, gridInset});
    // Created here rather than in the initialiser list because it needs the finished layout.
    collectionView = std::make_shared<ui::CollectionView>(layout);
}

GiftCenterViewController::~GiftCenterViewController() = default;

// The order matters: the callbacks are set before the load starts, so its reports find the grid
// and the placeholders ready.
void GiftCenterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    viewModel->loadGifts();
}

void GiftCenterViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    setTitle("礼包中心");
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(AppColors::navigationTint());

    segmentedControl->setSelectedSegmentIndex(offeredSegment);
    segmentedControl->setBackgroundColor(AppColors::darkSurface());
    applySegmentLook(*segmentedControl, {.tint = AppColors::cyberCyan(),
                                         .selectedText = AppColors::deepSpaceBlack(),
                                         .font = ui::Font::systemFont(14),
                                         .selectedFont = ui::Font::systemFont(14, ui::FontWeight::Semibold)});
    // The controller must already be owned by a shared_ptr here, which is why this wiring is not
    // in the constructor. The weak target keeps the control, which the controller owns, from
    // owning it back.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);

    collectionView->setBackgroundColor(ui::Color::clear());
    collectionView->registerClass<GiftCenter::ProfileGiftCell>(GiftCenter::ProfileGiftCell::reuseIdentifier);
    // Throws if no shared_ptr owns the controller. The grid gets weak pointers, as strong ones
    // would form a cycle with the collectionView member.
    auto self = std::static_pointer_cast<GiftCenterViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    refreshControl->setTintColor(AppColors::cyberCyan());

    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(segmentedControl), std::static_pointer_cast<ui::View>(collectionView)}) {
        // Without this, constraints made from the view's frame would conflict with the ones below.
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        root.addSubview(part);
    }
    // The top starts at the safe area, but the grid runs to the view's own bottom edge, so cards
    // scroll behind whatever lies there.
    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 12),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        collectionView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 12),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    emptyStateView = std::make_shared<EmptyStateView>();
    // Both placeholders start hidden, so the first load does not begin under a message about an
    // empty or failed list.
    emptyStateView->setHidden(true);
    errorView = std::make_shared<ErrorView>();
    errorView->configure(EmptyStateStrings::loadingFailed);
    errorView->setHidden(true);
    errorView->retryAction = whileAlive(*this, [this] { refreshData(); });
    PlaceholderStack::centreOver(root, *collectionView, {emptyStateView, errorView});
}

// The overlay covers a load, whose end stops it and the pull's spinner; failures are silent, as
// the lists keep what they held, and an empty segment whose own list failed says so.
void GiftCenterViewController::setupViewModel() {
    // The row count goes through the data source method, so it follows the selected segment.
    list.attach(*this, collectionView, refreshControl,
                {.rowCount = [this] { return static_cast<std::size_t>(numberOfItemsInSection(*collectionView, 0)); },
                 .refresh = [this] { refreshData(); }},
                {.loadingOverlay = true, .failureToast = false, .readAgainWhenShown = true});
    viewModel->onLoading = whileAlive(*this, [this](bool loading) { list.setLoading(loading); });
    viewModel->onDataUpdated = whileAlive(*this, [this] {
        list.loaded();
        updatePlaceholders();
    });
    // Failure reaches the page through the view model's failed flags instead, which
    // updatePlaceholders reads.
    viewModel->onError = nullptr;
    // A failed claim that brings no message gets a general text, so the error toast is not blank.
    viewModel->onGiftClaimed = whileAlive(*this, [this](bool success, const std::string& message) {
        if (success) Toast::showSuccess(message, *view());
        else Toast::showError(message.empty() ? "领取失败" : message, *view());
    });
}

void GiftCenterViewController::segmentChanged() {
    // Stored before the reload, because the data source methods read currentSegment to pick their
    // list.
    currentSegment = segmentedControl->selectedSegmentIndex();
    list.reload();
    updatePlaceholders();
}

// At most one placeholder shows. A list with items hides both, even if its latest load failed; an
// empty list shows the error view after a failure and the empty view otherwise.
void GiftCenterViewController::updatePlaceholders() {
    const bool offered = currentSegment == offeredSegment;
    const bool empty = offered ? viewModel->availableGifts.empty() : viewModel->myGifts.empty();
    // Only this segment's own list counts: the other's failure says nothing about it.
    const bool loadFailed = offered ? viewModel->availableGiftsFailed : viewModel->myGiftsFailed;
    // One view serves both segments, so its icon and texts are set again on each update.
    if (offered)
        emptyStateView->configure(ui::Image::systemName("gift"), EmptyStateStrings::noGifts,
                                  std::string("过段时间再来看看吧"));
    else emptyStateView->configure(ui::Image::systemName("bag"), "还没有领取过礼包", std::string("去「可领取」看看吧"));
    emptyStateView->setHidden(!empty || loadFailed);
    errorView->setHidden(!empty || !loadFailed);
}

void GiftCenterViewController::refreshData() { viewModel->loadGifts(true); }

// ---- Grid ----------------------------------------------------------------------------------------

int GiftCenterViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // Any segment other than the offered one counts as the user's own gifts; cellForItemAt makes
    // the same choice, and the two must stay in agreement.
    return static_cast<int>(currentSegment == offeredSegment ? viewModel->availableGifts.size()
                                                             : viewModel->myGifts.size());
}

std::shared_ptr<ui::CollectionViewCell> GiftCenterViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                ui::IndexPath indexPath) {
    // The unchecked cast relies on setupUI having registered this class under the same identifier.
    auto cell = std::static_pointer_cast<GiftCenter::ProfileGiftCell>(
        grid.dequeueReusableCell(GiftCenter::ProfileGiftCell::reuseIdentifier, indexPath));
    // A recycled card may still hold the claim of another gift. Clearing it before the early
    // returns leaves the user's own gifts without a claim action.
    cell->onClaim = nullptr;
    const auto item = static_cast<std::size_t>(indexPath.item());
    if (currentSegment != offeredSegment) {
        // An index outside the list returns the cell without new content instead of reading past
        // the end.
        if (indexPath.item() >= 0 && item < viewModel->myGifts.size()) cell->configure(viewModel->myGifts[item]);
        return cell;
    }
    if (indexPath.item() < 0 || item >= viewModel->availableGifts.size()) return cell;
    const GiftItem& gift = viewModel->availableGifts[item];
    cell->configure(gift);
    // The id is copied into the closure, because the reference points into a list that a reload
    // may replace before the button is tapped.
    cell->onClaim = whileAlive(*this, [this, giftId = gift.id] { viewModel->claimGift(giftId); });
    return cell;
}

ui::Size GiftCenterViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    // Two cards, the gap and both insets fill the width exactly: at 375 points, (375 - 32 - 12) /
    // 2 = 165.5 each. A wider card would leave room for one column.
    return {(grid.bounds().width() - 2 * gridInset - gridSpacing) / 2, giftCardHeight};
}
