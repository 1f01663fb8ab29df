#include "Views/Coupon/CouponListViewController.h"

#include "Constants/AppColors.h"
#include "Services/Endpoints/MallEndpoints.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Coupon/CouponCell.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/lists/RefreshControl.h"

using CouponList::CouponCell;

namespace {
constexpr int ownSegment = 0;
constexpr int claimSegment = 1;
} // namespace

CouponListViewController::CouponListViewController()
    : segmentedControl(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"我的优惠券", "领取优惠券"})),
      tableView(std::make_shared<ui::TableView>()),
      refreshControl(std::make_shared<ui::RefreshControl>()),
      emptyStateView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

CouponListViewController::~CouponListViewController() = default;

void CouponListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    loadData();
}

void CouponListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle("优惠券");
}

void CouponListViewController::setupUI() {
    ui::View& root = *view();
    root.setBackgroundColor(AppColors::deepSpaceBlack());
    segmentedControl->setSelectedSegmentIndex(ownSegment);
    // The page is dark in either appearance: the segments are drawn as on a dark page, so that the
    // title of the other segment reads (black on the dark track in the light appearance).
    segmentedControl->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Dark);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    segmentedControl->addTarget(
        weakSelf, [this](ui::Control&) { segmentChanged(); }, ui::ControlEvent::ValueChanged);

    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setRowHeight(CouponCell::standardHeight);
    tableView->setEstimatedRowHeight(CouponCell::standardHeight);
    tableView->registerClass<CouponCell>(CouponCell::reuseIdentifier);
    auto self = std::static_pointer_cast<CouponListViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    root.addSubview(segmentedControl);
    root.addSubview(tableView);
    segmentedControl->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(segmentedControl->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom);
    });

    errorView->configure("优惠券加载失败");
    PlaceholderStack::centreOver(root, *tableView, {emptyStateView, errorView});

    // A pull, the retry, or showing the screen again (quietly) loads again the list of the segment
    // shown. The placeholders follow the shown segment's own answer.
    list.attach(*this, tableView, refreshControl,
                {.rowCount = [this] { return shownCoupons().size(); },
                 .refresh = [this] { refreshData(); },
                 .rowsFailure = [this] { return shownAnswer().failure ? &*shownAnswer().failure : nullptr; },
                 .rowsAnswered = [this] { return shownAnswer().answered; }},
                {.emptyView = emptyStateView, .errorView = errorView, .readAgainWhenShown = true});
    showSegment();
}

// The claimable list is asked for once first wanted; switching back and forth while it is on its
// way asks for it once.
void CouponListViewController::segmentChanged() {
    currentSegment = segmentedControl->selectedSegmentIndex();
    showSegment();
    if (currentSegment == claimSegment && !availableAnswer.answered && !list.isReading("available"))
        loadAvailableCoupons();
}

// The segment's list as its last load left it: still on its way, empty, failed, or its rows.
void CouponListViewController::showSegment() {
    if (currentSegment == claimSegment)
        emptyStateView->configure(ui::Image::systemName("ticket.fill"), "暂无可领取的优惠券",
                                  std::string("过段时间再来看看吧"));
    else emptyStateView->configure(ui::Image::systemName("ticket.fill"), "暂无优惠券", std::string("去领取优惠券吧"));
    if (!shownAnswer().answered) list.showUnanswered();
    else list.showAnswered(shownAnswer().failure ? &*shownAnswer().failure : nullptr);
}

const CouponListViewController::Answer& CouponListViewController::shownAnswer() const {
    return currentSegment == claimSegment ? availableAnswer : couponsAnswer;
}

// A failure of either list is told (the binding's toast); the shown segment's placeholders follow
// its own answer.
void CouponListViewController::answered(int segment, std::optional<NetworkError> failure) {
    Answer& answer = segment == claimSegment ? availableAnswer : couponsAnswer;
    answer.answered = true;
    answer.failure = std::move(failure);
    if (segment == currentSegment && answer.failure) showSegment();
}

// The list of the segment shown: a pull, the retry, and showing the screen again (quietly).
void CouponListViewController::refreshData() {
    if (currentSegment == claimSegment) loadAvailableCoupons();
    else loadData();
}

// A later load of a list supersedes one still out (its reply is dropped); a failure keeps the rows.
void CouponListViewController::loadData() {
    NetworkService::getCoupons(std::nullopt, list.read(
                                                 "coupons",
                                                 [this](std::vector<CouponItem> held) {
                                                     coupons = std::move(held);
                                                     answered(ownSegment, std::nullopt);
                                                 },
                                                 [this](const NetworkError& error) { answered(ownSegment, error); }));
}

void CouponListViewController::loadAvailableCoupons() {
    NetworkService::getCoupons("available", list.read(
                                                "available",
                                                [this](std::vector<CouponItem> offered) {
                                                    availableCoupons = std::move(offered);
                                                    answered(claimSegment, std::nullopt);
                                                },
                                                [this](const NetworkError& error) { answered(claimSegment, error); }));
}

void CouponListViewController::receiveCoupon(const CouponItem& coupon) {
    const int64_t couponId = coupon.id;
    if (!receivingCouponIds.insert(couponId).second) return;
    // Its answer drops the reads begun before it, which cannot know of it; a pull made while it was
    // out still comes. Both lists are read again after it: the own coupons, and the claimable ones
    // unless a read of them begun since is on its way.
    NetworkService::receiveCoupon(couponId, list.write([this, couponId](Result<bool> result) {
        receivingCouponIds.erase(couponId);
        if (!result) {
            Toast::showError(result.error().localizedDescription(), *view());
            return;
        }
        Toast::showSuccess("优惠券领取成功", *view());
        // Held now, it is no longer on offer.
        std::erase_if(availableCoupons, [couponId](const CouponItem& offered) { return offered.id == couponId; });
        showSegment();
        loadData();
        if (!list.isReading("available")) loadAvailableCoupons();
    }));
}

// ---- Table ---------------------------------------------------------------------------------------

const std::vector<CouponItem>& CouponListViewController::shownCoupons() const {
    return currentSegment == ownSegment ? coupons : availableCoupons;
}

int CouponListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(shownCoupons().size());
}

std::shared_ptr<ui::TableViewCell> CouponListViewController::cellForRowAt(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<CouponCell>(table.dequeueReusableCell(CouponCell::reuseIdentifier, indexPath));
    const CouponItem* shown = ListBinding::row(shownCoupons(), indexPath.row);
    if (!shown) {
        cell->onReceive = nullptr;
        return cell;
    }
    const CouponItem& coupon = *shown;
    cell->configure(coupon, currentSegment == claimSegment);
    cell->onReceive = whileAlive(*this, [this, coupon] { receiveCoupon(coupon); });
    return cell;
}

double CouponListViewController::heightForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    const CouponItem* shown = ListBinding::row(shownCoupons(), indexPath.row);
    if (!shown) return CouponCell::standardHeight;
    return CouponCell::height(*shown, currentSegment == claimSegment, table.bounds().size.width);
}
