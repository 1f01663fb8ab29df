/*
 * Shows a list under three segments, the first holding gift packs read through the view model, and
 * carries out the claiming of a pack. currentSegment steers the row count, the cells, the
 * placeholder and the loads, so it is updated before the list reloads. Answers to loads land in
 * gifts and giftsFailure, which the list binding and the table's methods read back. A claim runs
 * from a cell's button through the permission check to the view model, and its answer ends in an
 * alert with the code or in a toast.
 */
#include "Views/Tools/ToolsViewController.h"

#include <utility>

#include "Constants/AppFonts.h"
#include "Constants/EmptyStateStrings.h"
#include "Navigation/PermissionHelper.h"
#include "ViewModels/ToolsViewModel.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Tools/EncyclopediaCell.h"
#include "Views/Tools/RecordCell.h"
#include "Views/Tools/ToolsGiftCell.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/system/Pasteboard.h"

// The titles stand in the order of the Segment values, 0 to 2, because the selected index is used
// directly as currentSegment. A segment added or moved here has to change the enum as well.
ToolsViewController::ToolsViewController()
    : viewModel(std::make_unique<ToolsViewModel>()),
      segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"礼包", "战绩", "百科"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()) {}

ToolsViewController::~ToolsViewController() = default;

// The order matters. setupUI creates the placeholders that setupViewModel hands to the list
// binding, and the callbacks are in place before loadData asks for anything.
void ToolsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    setupViewModel();
    loadData();
}

// ---- Layout ------------------------------------------------------------------------------------

void ToolsViewController::setupUI() {
    setTitle("工具");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // Matches the initial value of currentSegment, so the control and the list agree before the
    // first tap.
    segmentedControl->setSelectedSegmentIndex(giftSegment);
    segmentedControl->addTarget(
        weak_from_this(), [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);
    segmentedControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(segmentedControl);

    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Rows take their height from their cells' constraints, which must therefore run unbroken from
    // top to bottom; 150 stands in for rows not measured yet.
    tableView->setRowHeight(ui::TableView::automaticDimension);
    tableView->setEstimatedRowHeight(150);
    // The identifiers registered here are the ones cellForRowAt dequeues with. Its static casts
    // rely on each identifier staying paired with its class.
    tableView->registerClass<Tools::ToolsGiftCell>(Tools::ToolsGiftCell::reuseIdentifier);
    tableView->registerClass<Tools::RecordCell>(Tools::RecordCell::reuseIdentifier);
    tableView->registerClass<Tools::EncyclopediaCell>(Tools::EncyclopediaCell::reuseIdentifier);
    // shared_from_this works only while a shared_ptr owns the controller, which is why this is
    // done here and not in the constructor. The table gets weak pointers, so that it does not keep
    // its own controller alive.
    auto self = std::static_pointer_cast<ToolsViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(tableView);

    ui::LayoutConstraint::activate({
        segmentedControl->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor(), 8),
        segmentedControl->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
        segmentedControl->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
        tableView->topAnchor().constraintEqualTo(segmentedControl->bottomAnchor(), 12),
        tableView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        tableView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        tableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });

    // The tab is drawn in the system's colours, white in the light appearance.
    emptyStateView = std::make_shared<EmptyStateView>();
    emptyStateView->useSystemColours();
    configureEmptyState();
    errorView = std::make_shared<ErrorView>();
    errorView->useSystemColours();
    errorView->configure(EmptyStateStrings::loadingFailed);
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});
}

// Picks the words for currentSegment, and so runs again at each segment change. It needs
// emptyStateView to exist, which setupUI ensures by creating it just before the first call.
void ToolsViewController::configureEmptyState() {
    switch (currentSegment) {
    case giftSegment:
        emptyStateView->configure(ui::Image::systemName("gift"), EmptyStateStrings::noGifts,
                                  std::string("下拉刷新试试"));
        break;
    case recordSegment:
        emptyStateView->configure(ui::Image::systemName("chart.bar"), "暂无战绩", std::string("打完一局再来看看吧"));
        break;
    default: emptyStateView->configure(ui::Image::systemName("book"), "暂无百科内容", std::string("敬请期待")); break;
    }
}

// ---- View model --------------------------------------------------------------------------------

// The overlay covers every request of the view model, a load or a claim; every answer ends it and
// the pull's spinner. Only a successful load changes the rows; a claim that went through loads the
// packs again, so that its pack's count shows what the claim took. An empty list, or a failure
// with no row to show, has its placeholder, in the packs' place only: the other segments, which read
// nothing, stay empty whatever the packs' load brings. Shown again (another tab, or back from a
// screen above), the packs are read again quietly.
void ToolsViewController::setupViewModel() {
    list.attach(
        *this, tableView, refreshControl,
        {.rowCount = [this] { return currentSegment == giftSegment ? gifts.size() : 0; },
         .refresh = [this] { refreshData(); },
         .rowsFailure = [this]() -> const NetworkError* {
             // The pointer leads into giftsFailure and holds only until that is reset or replaced.
             // After a failed load it is null on "战绩" and set again back on "礼包", as the failure
             // itself is kept.
             return currentSegment == giftSegment && giftsFailure ? &*giftsFailure : nullptr;
         }},
        {.emptyView = emptyStateView, .errorView = errorView, .loadingOverlay = true, .readAgainWhenShown = true});
    list.bind(*viewModel);
    viewModel->onSuccess = whileAlive(*this, [this] {
        // Takes a copy, so the table's rows change only here, and drops the earlier failure along
        // with them.
        gifts = viewModel->gifts;
        giftsFailure.reset();
    });
    viewModel->onError = whileAlive(*this, [this](const NetworkError& error) {
        // Stored before the binding is told, so that rowsFailure already answers with this error
        // when the binding asks.
        giftsFailure = error;
        list.failed(error);
    });
}

// Does nothing on the other segments. A claim answered while one of them shows therefore reads no
// packs here; segmentChanged reads them on the way back.
void ToolsViewController::loadData() {
    if (currentSegment == giftSegment) viewModel->loadGifts();
}

void ToolsViewController::refreshData() {
    if (currentSegment == giftSegment) viewModel->loadGifts();
    else refreshControl->endRefreshing();
}

// The segment is stored first, because the placeholder's words and the reload both depend on it.
void ToolsViewController::segmentChanged() {
    currentSegment = segmentedControl->selectedSegmentIndex();
    configureEmptyState();
    list.reload();
    // The other segments load nothing: they say at once that they are empty. Back on the packs,
    // those held show again while they load.
    if (currentSegment != giftSegment) {
        list.loaded();
        return;
    }
    // With packs held, the list counts as loaded before the new request starts. With none, it
    // waits for the answer instead of calling the list empty too early.
    if (!gifts.empty()) list.loaded();
    loadData();
}

// ---- List --------------------------------------------------------------------------------------

int ToolsViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Has to agree with the rowCount given to the list binding, which uses the same condition:
    // with 5 packs held, both give 5 on "礼包" and 0 elsewhere.
    return currentSegment == giftSegment ? static_cast<int>(gifts.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ToolsViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    switch (currentSegment) {
    case giftSegment: {
        auto cell = std::static_pointer_cast<Tools::ToolsGiftCell>(
            table.dequeueReusableCell(Tools::ToolsGiftCell::reuseIdentifier, indexPath));
        const GiftItem* shown = ListBinding::row(gifts, indexPath.row);
        // A row with no pack behind it still has to return a cell, so the dequeued one goes back
        // without being configured.
        if (!shown) return cell;
        cell->configure(*shown);
        // The closure holds its own copy of the pack, since gifts may be replaced by a load while
        // the cell is on screen. Setting it at each configuration makes a reused cell claim the
        // pack it now shows.
        cell->onClaim = whileAlive(*this, [this, gift = *shown] { handleClaimGift(gift); });
        return cell;
    }
    case recordSegment: {
        auto cell = std::static_pointer_cast<Tools::RecordCell>(
            table.dequeueReusableCell(Tools::RecordCell::reuseIdentifier, indexPath));
        cell->configure(indexPath.row);
        return cell;
    }
    case encyclopediaSegment: {
        auto cell = std::static_pointer_cast<Tools::EncyclopediaCell>(
            table.dequeueReusableCell(Tools::EncyclopediaCell::reuseIdentifier, indexPath));
        cell->configure(indexPath.row);
        return cell;
    }
    default: return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    }
}

void ToolsViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, true);
}

// ---- Claiming ----------------------------------------------------------------------------------

bool ToolsViewController::checkPermission() {
    PermissionHelper& gate = PermissionHelper::shared();
    if (gate.hasPermission(PermissionHelper::PermissionLevel::verified)) return true;
    gate.checkPermission(PermissionHelper::PermissionLevel::verified, *this, nullptr);
    return false;
}

// The claim's own answer comes first: a failure says "领取失败", and the error's message that the
// view model reports right after replaces it.
void ToolsViewController::handleClaimGift(const GiftItem& gift) {
    // The flag is tested first, so a tap during a running claim does not reach the permission
    // check.
    if (claiming || !checkPermission()) return;
    // Set before the request, so that the answer, however soon it comes, is what clears it last.
    claiming = true;
    viewModel->claimGift(gift.id, whileAlive(*this, [this](bool success, std::optional<std::string> code) {
                             // Cleared ahead of both outcomes, so a failed claim can be tried
                             // again.
                             claiming = false;
                             // Success without a code counts as a failure too, since the alert
                             // below has nothing to show without one.
                             if (!success || !code) {
                                 Toast::showError("领取失败", *view());
                                 return;
                             }
                             showClaimedCode(*code);
                             loadData();
                         }));
}

void ToolsViewController::showClaimedCode(const std::string& code) {
    auto alert = ui::AlertController::make("领取成功", "兑换码: " + code, ui::AlertControllerStyle::Alert);
    alert->addAction(
        ui::AlertAction::make("复制", ui::AlertActionStyle::Default, whileAlive(*this, [this, code](ui::AlertAction&) {
                                  ui::Pasteboard::general().setString(code);
                                  Toast::showSuccess("已复制到剪贴板", *view());
                              })));
    alert->addAction(ui::AlertAction::make("关闭", ui::AlertActionStyle::Cancel));
    present(alert, true);
}
