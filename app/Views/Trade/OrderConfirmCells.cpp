/*
 * Builds and fills the rows of the order confirmation from values the caller passes in; no cell
 * here fetches or works out an amount itself. The address and product cells only turn an optional
 * into a call to their base class's show, while the coupon and points cells build their own card
 * once, in the constructor. After that, configure changes only what varies, the value text and the
 * switch, so a cell taken for reuse must be configured before it is shown. A flip of the points
 * switch goes the other way, out through onSwitchChanged.
 */
#include "Views/Trade/OrderConfirmCells.h"

#include "Constants/AppColors.h"
#include "Models/CartModels.h"
#include "Models/CouponModels.h"
#include "Models/TradeOrderModels.h"
#include "Utils/NumberText.h"
#include "Views/Common/CouponText.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace OrderConfirm {

namespace {

// The row of a title on the left and a value on the right, in a card as wide as the row less 12
// on each side.
void layOutTitleRow(ui::TableViewCell& cell, ui::View& container, ui::Label& title) {
    cell.setBackgroundColor(ui::Color::clear());
    cell.contentView().setBackgroundColor(ui::Color::clear());
    // The constraints refer to the superview, so the caller must have added the card to the
    // content view, and the title to the card, before calling this.
    container.snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        make.leading.trailing.equalToSuperview().inset(12);
    });
    title.snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
    });
}

} // namespace

// Inside the constructor the parameter hides the class constant of the same name, so the base gets
// the identifier passed in.
TradeOrderAddressCell::TradeOrderAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : Trade::AddressCardCell(style, std::move(reuseIdentifier)) {}

void TradeOrderAddressCell::configure(const std::optional<AddressItem>& address) {
    // The pointer is to the value inside the caller's optional and is null when there is none, so
    // it is good only while that optional lives.
    show(address ? &*address : nullptr, "请选择收货地址", "", "点击选择收货地址");
}

TradeOrderProductCell::TradeOrderProductCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : Trade::ProductLineCell(style, std::move(reuseIdentifier), 60) {}

void TradeOrderProductCell::configure(const std::optional<OrderProductItem>& item) {
    if (item) show(item->productName, item->price, item->quantity);
    else show("商品", 0, 1);
}

TradeOrderCouponCell::TradeOrderCouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(10)),
      titleLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textPrimary())),
      valueLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      chevronImageView(Trade::makeSymbolView("chevron.right", AppColors::textTertiary())) {
    setupUI();
}

TradeOrderCouponCell::~TradeOrderCouponCell() = default;

void TradeOrderCouponCell::setupUI() {
    // Turns off the highlight only: a tap on this row still opens the coupon choice through the
    // controller's didSelectRowAt.
    setSelectionStyle(SelectionStyle::None);
    titleLabel->setText("优惠券");
    valueLabel->setTextAlignment(ui::TextAlignment::Right);
    contentView().addSubview(containerView);
    containerView->addSubview(titleLabel);
    containerView->addSubview(valueLabel);
    containerView->addSubview(chevronImageView);
    layOutTitleRow(*this, *containerView, *titleLabel);
    chevronImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{8, 14});
    });
    // The chevron is 8 wide and ends 16 from the card's edge, so with the gap of 8 the value ends
    // 32 from that edge.
    valueLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalTo(chevronImageView->snp().leading).offset(-8);
        make.centerY.equalToSuperview();
    });
}

// An amount coupon with discountFen 500 gives 500 / 100.0 = 5, shown as "-¥5.00". Without a
// discountFen, or for another discount type, the text comes from the coupon itself. anyUsable
// matters only when no coupon is passed.
void TradeOrderCouponCell::configure(const std::optional<CouponItem>& coupon, std::optional<int64_t> discountFen,
                                     bool anyUsable) {
    if (!coupon) valueLabel->setText(anyUsable ? "不使用优惠券" : "暂无可用");
    // An amount reads as what it takes off this order, which a coupon worth more than the goods
    // does not reach.
    else if (coupon->discountType == "amount" && discountFen)
        valueLabel->setText("-" + priceText(static_cast<double>(*discountFen) / 100.0));
    else valueLabel->setText(couponValueText(*coupon));
}

// Kept apart from configure because an empty coupon there already means none chosen or none
// usable.
void TradeOrderCouponCell::configureNotKnown() { valueLabel->setText("--"); }

TradeOrderPointsCell::TradeOrderPointsCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(10)),
      titleLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textPrimary())),
      valueLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      switchControl(std::make_shared<ui::Switch>()) {
    setupUI();
}

TradeOrderPointsCell::~TradeOrderPointsCell() = default;

void TradeOrderPointsCell::setupUI() {
    titleLabel->setText("积分抵扣");
    valueLabel->setTextAlignment(ui::TextAlignment::Right);
    switchControl->setOnTintColor(AppColors::cyberCyan());
    contentView().addSubview(containerView);
    containerView->addSubview(titleLabel);
    containerView->addSubview(valueLabel);
    containerView->addSubview(switchControl);
    layOutTitleRow(*this, *containerView, *titleLabel);
    switchControl->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
    valueLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalTo(switchControl->snp().leading).offset(-12);
        make.centerY.equalToSuperview();
    });
    // The switch lives inside the cell, so the cell outlives every change of it.
    switchControl->addAction(
        [this](ui::Control&) {
            // The callback is read at each flip, so the controller can replace it whenever it
            // hands the cell out again. Calling an empty std::function throws, hence the test.
            if (onSwitchChanged) onSwitchChanged(switchControl->isOn());
        },
        ui::ControlEvent::ValueChanged);
}

// An unknown balance and a balance of zero read differently: nullopt gives "--积分可用", 0 gives
// "0积分可用".
void TradeOrderPointsCell::configure(std::optional<int64_t> points, bool used) {
    valueLabel->setText((points ? std::to_string(*points) : std::string("--")) + "积分可用");
    switchControl->setOn(used);
}

} // namespace OrderConfirm
