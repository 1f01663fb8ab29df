/*
 * Runs the membership centre: a scrolling list under a membership card and three figure tiles,
 * with a purchase button fixed below it. viewDidLoad builds the views, attaches the load binding
 * and starts three reads. Their results land in the view model, and one shared callback copies
 * whatever it holds into the card and the tiles, so the replies may come in any order. The table's
 * rows come from two fixed lists, benefits and centreActions, and the section number decides
 * between them. Taps end in push, which needs a navigation controller, or in the explanation
 * alert.
 */
#include "Views/Vip/VipCenterViewController.h"

#include "Constants/AppColors.h"
#include "Navigation/Screens/Points.h"
#include "Utils/NumberText.h"
#include "ViewModels/VipViewModel.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Vip/MyVipStatusViewController.h"
#include "Views/Vip/VipBenefitDetailViewController.h"
#include "Views/Vip/VipCenterCardCell.h"
#include "Views/Vip/VipPackagesViewController.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

// The header holds 212 points of content: 16 above the card, 120 of card, 16 between and 60 of
// tiles. The other 68 are empty space above the first section title.
constexpr double centreHeaderHeight = 280;
constexpr double benefitRowHeight = 64;
constexpr double actionRowHeight = 56;
constexpr double centreSectionHeaderHeight = 44;
// A figure not read yet, or whose load failed.
constexpr const char* unknownFigure = "--";

struct CentreAction {
    const char* icon;
    const char* title;
};

// The further functions, in the order of their rows: the status page, the gift codes, the
// explanation.
enum CentreActionRow { statusRow, giftsRow, explanationRow };
// Row numbers index this table while didSelectRowAt switches on the enum, so the two orders must
// agree: swapping two entries here alone would leave each title opening the other's page. An added
// entry gets a row by itself through std::size, but a tap on it falls to the default case and does
// nothing until it has a case of its own.
constexpr CentreAction centreActions[] = {
    {"clock.arrow.circlepath", "会员记录"},
    {"gift.circle", "领取礼包"},
    {"questionmark.circle", "会员说明"},
};

// One literal, joined from adjacent pieces. The multiplier and the discount also stand in
// fixedBenefits, so a change to either has to be made in both places.
constexpr const char* explanationMessage = "开通Quenvaro会员后可享受以下权益:\n"
                                           "· 专属礼包:每月免费领取豪华礼包\n"
                                           "· 积分加成:最高 3 倍积分获取\n"
                                           "· 购物折扣:商城专享 95 折优惠\n"
                                           "· 专属客服:7×24 小时优先响应\n"
                                           "· 专属优惠券:每月发放会员优惠券\n"
                                           "· 身份标识:尊贵会员专属头像框与昵称标";

std::shared_ptr<ui::Label> makeCentreLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

VipCenterViewController::VipCenterViewController()
    : viewModel(std::make_unique<VipViewModel>()),
      vipCardView(std::make_shared<ui::View>()),
      cardGradient(ui::GradientLayer::make()),
      vipTitleLabel(makeCentreLabel(14, ui::FontWeight::Regular, AppColors::cyberCyan())),
      levelLabel(makeCentreLabel(24, ui::FontWeight::Bold, AppColors::textPrimary())),
      statusLabel(makeCentreLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      endDateLabel(makeCentreLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      balanceStackView(std::make_shared<ui::StackView>()),
      balanceValueLabel(std::make_shared<ui::Label>()),
      pointsValueLabel(std::make_shared<ui::Label>()),
      couponsValueLabel(std::make_shared<ui::Label>()),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::Grouped)),
      renewButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      benefits(fixedBenefits()),
      errorView(std::make_shared<ErrorView>()) {}

VipCenterViewController::~VipCenterViewController() = default;

// A function-local static: built on the first call, thread-safely, and kept to the end of the
// program, so the returned reference does not dangle.
const std::vector<VipCenterViewController::Benefit>& VipCenterViewController::fixedBenefits() {
    static const std::vector<Benefit> all{
        {"gift.circle.fill", "专属礼包", "每月免费领取豪华礼包"},
        {"dollarsign.circle.fill", "积分加成", "最高3倍积分获取"},
        {"cart.badge.minus", "购物折扣", "专享95折优惠"},
        {"headphones.circle.fill", "专属客服", "7x24小时优先响应"},
        {"ticket.fill", "优惠券", "每月专属优惠券"},
        {"sparkles", "专属标识", "尊贵会员身份标识"},
    };
    return all;
}

// Fills the fields before handing the page back, because the page reads them when its view loads.
// Should the symbol lookup give an empty pointer, the detail page falls back to its star.
std::shared_ptr<ui::ViewController> VipCenterViewController::makeBenefitDetail(const Benefit& benefit) {
    auto detail = std::make_shared<VipBenefitDetailViewController>();
    detail->benefitIcon = ui::Image::systemName(benefit.icon);
    detail->benefitTitle = benefit.title;
    detail->benefitDescription = benefit.description;
    return detail;
}

void VipCenterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The order matters: setupViewModel lays the error view over the table that setupUI has added,
    // and loadData takes its reply handlers from the binding that setupViewModel attaches.
    setupUI();
    setupViewModel();
    loadData();
}

// The card's gradient covers the card at whatever size the page gives it.
void VipCenterViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The gradient is a bare layer without constraints, so it takes the card's size again after
    // each layout pass; without this it would keep a stale frame when the card's width changes. It
    // uses bounds, not frame, because a sublayer is placed from the card's own corner.
    cardGradient->setFrame(vipCardView->bounds());
}

// ---- Layout ------------------------------------------------------------------------------------

void VipCenterViewController::setupUI() {
    ui::View& root = *view();
    setTitle("会员中心");
    root.setBackgroundColor(AppColors::deepSpaceBlack());

    renewButton->setTitle("立即开通/续费会员");
    renewButton->titleLabel().setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    renewButton->setTintColor(ui::Color::white());
    renewButton->setTitleColor(ui::Color::white());
    renewButton->setBackgroundColor(AppColors::primaryDark());
    // Half of the 44-point height, which rounds the ends into half circles.
    renewButton->layer().setCornerRadius(22);
    // The page owns the button and the button holds the handler, so a strong pointer to the page
    // in the handler would make a cycle that keeps both alive. The handler captures a bare this
    // and the page goes along as a weak target.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    renewButton->addTarget(
        weakSelf, [this](ui::Control&) { showPackages(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(renewButton);
    renewButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.trailing.equalToSuperview().inset(24);
        make.bottom.equalTo(root.safeAreaLayoutGuide().snp().bottom).offset(-16);
        make.height.equalTo(44);
    });

    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the page, so the
    // page has to be created through make_shared or the like before its view loads.
    auto self = std::static_pointer_cast<VipCenterViewController>(shared_from_this());
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // One class under two identifiers: the cell reads its identifier to choose its layout, and
    // separate reuse pools keep a recycled action card from turning up in a benefit row.
    tableView->registerClass<VipCenter::VipCenterCardCell>(VipCenter::VipCenterCardCell::benefitIdentifier);
    tableView->registerClass<VipCenter::VipCenterCardCell>(VipCenter::VipCenterCardCell::actionIdentifier);
    tableView->setBackgroundColor(AppColors::deepSpaceBlack());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setTableHeaderView(createHeaderView());
    root.addSubview(tableView);
    tableView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top);
        make.leading.trailing.equalToSuperview();
        make.bottom.equalTo(renewButton->snp().top).offset(-16);
    });
}

std::shared_ptr<ui::View> VipCenterViewController::createHeaderView() {
    auto header = std::make_shared<ui::View>();
    header->setBackgroundColor(ui::Color::clear());
    // A table takes its header's height from the frame, not from constraints, so it is set by
    // hand.
    header->setFrame({0, 0, view()->bounds().width(), centreHeaderHeight});

    vipCardView->layer().setCornerRadius(16);
    vipCardView->layer().setBorderWidth(1);
    vipCardView->layer().setBorderColor(AppColors::cyberCyan());
    // Without clipping, the gradient's square corners would show past the rounded border.
    vipCardView->setClipsToBounds(true);
    cardGradient->setColors({AppColors::darkSurface(), AppColors::deepSpaceBlue()});
    cardGradient->setStartPoint({0, 0});
    cardGradient->setEndPoint({1, 1});
    cardGradient->setLocations({0, 1});
    vipCardView->layer().insertSublayer(cardGradient, 0);
    header->addSubview(vipCardView);
    vipCardView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(120);
    });

    vipTitleLabel->setText("会员中心");
    endDateLabel->setTextAlignment(ui::TextAlignment::Right);
    for (const std::shared_ptr<ui::Label>& label : {vipTitleLabel, levelLabel, statusLabel, endDateLabel})
        vipCardView->addSubview(label);
    vipTitleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.equalToSuperview().offset(20);
    });
    levelLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(vipTitleLabel->snp().bottom).offset(8);
        make.leading.equalToSuperview().offset(20);
        make.trailing.lessThanOrEqualToSuperview().offset(-20);
    });
    statusLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(levelLabel->snp().bottom).offset(8);
        make.leading.equalToSuperview().offset(20);
        make.trailing.lessThanOrEqualToSuperview().offset(-20);
    });
    endDateLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-20);
        make.leading.greaterThanOrEqualTo(vipTitleLabel->snp().trailing).offset(12);
    });

    balanceStackView->setAxis(ui::LayoutAxis::Horizontal);
    balanceStackView->setSpacing(16);
    balanceStackView->setAlignment(ui::StackView::Alignment::Center);
    // The tiles have a fixed width, so the leftover is shared between them: a 390-point page gives
    // a 358-point row, 58 more than three tiles of 100, hence two gaps of 29.
    balanceStackView->setDistribution(ui::StackView::Distribution::EqualSpacing);
    // Unknown ("--") until their replies come; a failed one stays unknown.
    balanceStackView->addArrangedSubview(createBalanceItem("余额", balanceValueLabel));
    balanceStackView->addArrangedSubview(createBalanceItem("积分", pointsValueLabel));
    balanceStackView->addArrangedSubview(createBalanceItem("优惠券", couponsValueLabel));
    header->addSubview(balanceStackView);
    balanceStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(vipCardView->snp().bottom).offset(16);
        make.leading.trailing.equalToSuperview().inset(16);
        make.height.equalTo(60);
    });
    return header;
}

// A figure tile: its name over its value (`valueLabel`, "--" at first), both centred; the tile
// fills the row's height.
std::shared_ptr<ui::View> VipCenterViewController::createBalanceItem(const std::string& title,
                                                                     const std::shared_ptr<ui::Label>& valueLabel) {
    auto tile = std::make_shared<ui::View>();
    tile->setBackgroundColor(AppColors::darkSurface());
    tile->layer().setCornerRadius(12);
    tile->layer().setBorderWidth(1);
    tile->layer().setBorderColor(AppColors::border());
    tile->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.width.equalTo(100);
        make.height.equalTo(60);
    });

    auto titleLabel = makeCentreLabel(12, ui::FontWeight::Regular, AppColors::textSecondary());
    titleLabel->setText(title);
    // The value labels come bare from the constructor and are styled here; the page keeps its own
    // pointers to them, through which updateVipInfo later replaces the placeholder.
    valueLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    valueLabel->setTextColor(AppColors::cyberCyan());
    valueLabel->setText(unknownFigure);
    // A long amount shrinks rather than running out of the tile.
    valueLabel->setAdjustsFontSizeToFitWidth(true);
    // The margins leave 88 of the tile's 100 points for the text, and the 18-point font may go
    // down to 9.
    valueLabel->setMinimumScaleFactor(0.5);
    tile->addSubview(titleLabel);
    tile->addSubview(valueLabel);
    titleLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(8);
        make.centerX.equalToSuperview();
    });
    valueLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(titleLabel->snp().bottom).offset(2);
        make.centerX.equalToSuperview();
        make.leading.greaterThanOrEqualToSuperview().offset(6);
        make.trailing.lessThanOrEqualToSuperview().offset(-6);
    });
    return tile;
}

// ---- Loading -----------------------------------------------------------------------------------

// The status is the page's read: once it failed with none shown, the error view takes the place
// of the list and of the button that buys a membership the page does not know. The balance and the coupons fill their tiles; a failure of any toasts (not when the page
// is read again on showing), and keeps what was shown; a figure that fails while the status is on
// its way says nothing of the status. Back from a screen above (a package bought, a balance
// spent), the figures are read again.
void VipCenterViewController::setupViewModel() {
    PlaceholderStack::centreOver(*view(), *tableView, {errorView});
    // hasContent answers for the status alone: with a balance read but the status neither held nor
    // on its way it is false, although a tile shows a figure. A retry runs the whole of loadData,
    // not the status read alone.
    load.attach(*this,
                {.reload = [this] { loadData(); },
                 .hasContent = [this] { return viewModel->vipStatus.has_value() || load.isReading("status"); }},
                {.errorView = errorView,
                 .content = {tableView, renewButton},
                 .loadingOverlay = false,
                 .errorSaysWhy = true,
                 .readAgainWhenShown = true});
}

// The status, the balance (with the points) and the coupons, side by side.
void VipCenterViewController::loadData() {
    // Handed to each of the three reads. It may run while the other two are unanswered, which
    // works because updateVipInfo skips what the view model does not hold and leaves those labels
    // as they were.
    const auto shown = [this] {
        updateVipInfo();
        tableView->reloadData();
    };
    // The name is the key hasContent asks about through isReading; renamed here alone, that test
    // would no longer see the status on its way.
    viewModel->loadVipStatus(load.read("status", shown));
    viewModel->loadBalance(load.read("balance", shown));
    viewModel->loadCouponCount(load.read("coupons", shown));
}

// The card from one reading of the status (kept as it was while there is none); the tiles from the
// balance and the coupons.
void VipCenterViewController::updateVipInfo() {
    if (const std::optional<VipStatusItem>& status = viewModel->vipStatus) {
        // isVip decides the wording, not the end date: with isVip false and an end date present,
        // the card reads "普通用户" and "未开通会员" and still shows the date.
        levelLabel->setText(status->isVip ? viewModel->levelTitle() : "普通用户");
        statusLabel->setText(status->isVip ? "会员服务中" : "未开通会员");
        // Shown whenever there is one, also for a membership that has lapsed.
        endDateLabel->setText(status->endAt ? "到期: " + core::DateFormatter("yyyy-MM-dd").format(*status->endAt) : "");
    }
    if (const std::optional<BalanceInfoItem>& balance = viewModel->balance) {
        balanceValueLabel->setText(priceText(balance->balance));
        pointsValueLabel->setText(std::to_string(balance->points));
    }
    // Tests whether a count was read, not its value, so a count of zero reads "0张" while one not
    // read yet stays "--".
    if (viewModel->couponCount) couponsValueLabel->setText(std::to_string(*viewModel->couponCount) + "张");
}

// ---- Table -------------------------------------------------------------------------------------

int VipCenterViewController::numberOfSections(ui::TableView&) { return 2; }

// Section 0 is the benefits and the other one the actions; the row heights, cells and taps divide
// on the same test.
int VipCenterViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? static_cast<int>(benefits.size()) : static_cast<int>(std::size(centreActions));
}

std::shared_ptr<ui::TableViewCell> VipCenterViewController::cellForRowAt(ui::TableView& table,
                                                                         ui::IndexPath indexPath) {
    // A negative row turns into a very large std::size_t, so the one upper bound below catches it
    // as well.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 0) {
        // The static cast holds because both identifiers are registered with this class in
        // setupUI. A row past the list still returns a cell, left as it was dequeued.
        auto cell = std::static_pointer_cast<VipCenter::VipCenterCardCell>(
            table.dequeueReusableCell(VipCenter::VipCenterCardCell::benefitIdentifier, indexPath));
        if (row < benefits.size()) cell->configure(benefits[row].icon, benefits[row].title, benefits[row].description);
        return cell;
    }
    auto cell = std::static_pointer_cast<VipCenter::VipCenterCardCell>(
        table.dequeueReusableCell(VipCenter::VipCenterCardCell::actionIdentifier, indexPath));
    if (row < std::size(centreActions)) cell->configure(centreActions[row].icon, centreActions[row].title);
    return cell;
}

double VipCenterViewController::heightForRowAt(ui::TableView&, ui::IndexPath indexPath) {
    return indexPath.section == 0 ? benefitRowHeight : actionRowHeight;
}

double VipCenterViewController::heightForHeaderInSection(ui::TableView&, int) { return centreSectionHeaderHeight; }

std::shared_ptr<ui::View> VipCenterViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    auto header = std::make_shared<ui::View>();
    // The same constant as heightForHeaderInSection, so that the label, centred in this view, is
    // centred in the room the table gives.
    header->setFrame({0, 0, table.bounds().width(), centreSectionHeaderHeight});
    header->setBackgroundColor(ui::Color::clear());
    auto label = makeCentreLabel(15, ui::FontWeight::Semibold, AppColors::textPrimary());
    label->setText(section == 0 ? "会员权益" : "更多功能");
    header->addSubview(label);
    label->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
    });
    return header;
}

double VipCenterViewController::heightForFooterInSection(ui::TableView&, int) { return 0; }

void VipCenterViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Done before the early return, so the highlight goes whichever way the tap is handled.
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 0) {
        if (row >= benefits.size()) return;
        push(makeBenefitDetail(benefits[row]));
        return;
    }
    // The enumerators count from 0 in row order, so 0 opens the status page, 1 the gifts and 2 the
    // explanation.
    switch (indexPath.row) {
    case statusRow: push(std::make_shared<MyVipStatusViewController>()); break;
    case giftsRow: push(Screens::makeMyGifts()); break;
    case explanationRow: showExplanation(); break;
    default: break;
    }
}

// ---- Actions -----------------------------------------------------------------------------------

void VipCenterViewController::showPackages() { push(std::make_shared<VipPackagesViewController>()); }

// The first action leads to the same packages page as the button at the bottom; the second has no
// handler and just closes the alert.
void VipCenterViewController::showExplanation() {
    auto alert = ui::AlertController::make("会员说明", explanationMessage, ui::AlertControllerStyle::Alert);
    // Runs on a later tap, so the bare this it captures goes through whileAlive together with the
    // page.
    alert->addAction(ui::AlertAction::make("查看套餐", ui::AlertActionStyle::Default,
                                           whileAlive(*this, [this](ui::AlertAction&) { showPackages(); })));
    alert->addAction(ui::AlertAction::make("我知道了", ui::AlertActionStyle::Cancel));
    present(alert, true);
}

// Takes the screen by value and moves it on; outside a navigation controller nothing is shown and
// this reference to the screen is simply dropped.
void VipCenterViewController::push(std::shared_ptr<ui::ViewController> screen) {
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
