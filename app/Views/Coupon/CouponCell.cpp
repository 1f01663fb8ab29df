#include "Views/Coupon/CouponCell.h"

#include <algorithm>
#include <cmath>

#include "Constants/AppColors.h"
#include "Models/CouponModels.h"
#include "Models/CouponMoney.h"
#include "Views/Common/CouponText.h"
#include "Views/Common/FigureFit.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace CouponList {

namespace {

std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

constexpr double valueColumnWidth = 80;

} // namespace

CouponCell::CouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      valueLabel(makeLabel(24, ui::FontWeight::Bold, AppColors::cyberCyan())),
      nameLabel(makeLabel(14, ui::FontWeight::Semibold, AppColors::textPrimary())),
      descLabel(makeLabel(12, ui::FontWeight::Regular, AppColors::textSecondary())),
      expireLabel(makeLabel(11, ui::FontWeight::Regular, AppColors::textTertiary())),
      receiveButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      stateBadge(makeLabel(10, ui::FontWeight::Semibold, ui::Color::white())) {
    setupUI();
}

CouponCell::~CouponCell() = default;

void CouponCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(12);
    // The minimum spend is a figure too: whole however long, on as many lines as it takes.
    fitFigure(*descLabel);
    // An amount too long for the column shrinks, and past the smallest type wraps, rather than
    // being cut: a cut amount reads as another one.
    fitFigure(*valueLabel);
    receiveButton->setTitle("领取");
    receiveButton->setTintColor(ui::Color::white());
    receiveButton->setTitleColor(AppColors::textSecondary(), ui::ControlState::Disabled);
    receiveButton->setBackgroundColor(AppColors::primaryDark());
    receiveButton->layer().setCornerRadius(8);
    receiveButton->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Semibold));
    // The button lives and dies with this cell, so its action may hold it plainly.
    receiveButton->addAction(
        [this](ui::Control&) {
            if (onReceive) onReceive();
        },
        ui::ControlEvent::TouchUpInside);
    // White reads on the darker grey; the tertiary text grey is too light under it.
    stateBadge->setBackgroundColor(AppColors::textDisabled());
    stateBadge->layer().setCornerRadius(4);
    stateBadge->setClipsToBounds(true);
    stateBadge->setTextAlignment(ui::TextAlignment::Center);
    stateBadge->setHidden(true);

    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             valueLabel, nameLabel, descLabel, expireLabel, receiveButton, stateBadge})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    valueLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.top.greaterThanOrEqualTo(containerView->snp().top).offset(8);
        make.width.equalTo(valueColumnWidth);
    });
    receiveButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.width.equalTo(60);
        make.height.equalTo(32);
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.leading.equalTo(valueLabel->snp().trailing).offset(12);
        make.trailing.equalTo(receiveButton->snp().leading).offset(-8);
    });
    descLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(8);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.equalTo(nameLabel->snp().trailing);
    });
    expireLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom.equalToSuperview().offset(-16);
        make.leading.equalTo(nameLabel->snp().leading);
        // A minimum spend on two lines pushes the dates down (the row grows for it).
        make.top.greaterThanOrEqualTo(descLabel->snp().bottom).offset(4);
    });
    stateBadge->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(8);
        make.trailing.equalToSuperview().offset(-8);
        make.size.equalTo(core::Size{40, 20});
    });
}

void CouponCell::configure(const CouponItem& coupon, bool showReceiveButton) {
    nameLabel->setText(coupon.name);
    descLabel->setText(couponMinimumText(coupon));
    valueLabel->setText(couponValueText(coupon));
    // The column is 80 pt, wider only for an amount that would wrap inside itself at the smallest
    // size.
    const double valueWidth = std::max(valueColumnWidth, smallestTextWidth(*valueLabel, valueLabel->text()));
    valueLabel->snp().updateConstraints([&](ui::ConstraintMaker& make) { make.width.equalTo(valueWidth); });
    // A coupon used, or whose time is over (as the order confirmation tells it, which offers it no
    // more), greys its value out and says which in its badge; its texts stay readable.
    const bool ended = CouponMoney::hasEnded(coupon, core::Date::now());
    const char* state = coupon.isUsed ? "已使用" : ended ? "已过期" : "";
    if (*state) valueLabel->setTextColor(AppColors::textTertiary());
    else valueLabel->setTextColor(coupon.discountType == "amount" ? AppColors::cyberCyan() : AppColors::neonPurple());
    if (coupon.startTime && coupon.endTime) {
        const core::DateFormatter formatter("yyyy-MM-dd");
        expireLabel->setText(formatter.format(*coupon.startTime) + " 至 " + formatter.format(*coupon.endTime));
    } else {
        expireLabel->setText("");
    }
    receiveButton->setHidden(!showReceiveButton);
    // A hidden button leaves its room to the texts: a long minimum spend then fits its figure on one
    // line instead of breaking it across lines.
    receiveButton->snp().updateConstraints(
        [&](ui::ConstraintMaker& make) { make.width.equalTo(showReceiveButton ? 60.0 : 0.0); });
    // A coupon used or over has nothing left to claim: its button stays in place, turned off.
    receiveButton->setEnabled(!*state);
    receiveButton->setBackgroundColor(*state ? AppColors::textDisabled() : AppColors::primaryDark());
    stateBadge->setHidden(!*state);
    stateBadge->setText(state);
}

double CouponCell::height(const CouponItem& coupon, bool showReceiveButton, double width) {
    // One cell kept for measuring, never destroyed (views live on the main thread only).
    static const auto& sizing = *new std::shared_ptr<CouponCell>(
        std::make_shared<CouponCell>(ui::TableViewCellStyle::Default, reuseIdentifier));
    sizing->configure(coupon, showReceiveButton);
    const double fitted = sizing->contentView().systemLayoutSizeFitting({width, 0}, 1000, 50).height;
    return std::max(standardHeight, std::ceil(fitted));
}

} // namespace CouponList
