/*
 * Draws a row of the membership centre as a rounded card whose layout is fixed at construction.
 * The constructor compares the reuse identifier with benefitIdentifier and passes the answer to
 * setupUI, which builds either the two-line benefit card or the single-line action card. After
 * that configure changes nothing but the contents, so a recycled cell keeps its shape and one
 * class can serve both identifiers.
 */
#include "Views/Vip/VipCenterCardCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace VipCenter {

namespace {
constexpr double benefitIconSide = 28;
constexpr double actionIconSide = 24;
} // namespace

VipCenterCardCell::VipCenterCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier),
      containerView(std::make_shared<ui::View>()),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      descLabel(std::make_shared<ui::Label>()),
      chevronImageView(std::make_shared<ui::ImageView>(ui::Image::systemName("chevron.right"))) {
    // The base class was handed the identifier without a move, so the string is still whole here;
    // after a move this comparison could fail and benefit rows would take the action layout.
    setupUI(reuseIdentifier == benefitIdentifier);
}

VipCenterCardCell::~VipCenterCardCell() = default;

void VipCenterCardCell::setupUI(bool isBenefit) {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(8);
    contentView().addSubview(containerView);
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // Neighbouring cards end up 8 apart, 4 from each row, and a 64-point row leaves a card 56
        // high.
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(16);
    });

    iconImageView->setTintColor(AppColors::cyberCyan());
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    containerView->addSubview(iconImageView);
    // The larger benefit symbol also pushes the text in: it starts 16 + 28 + 12 = 56 from the
    // card's edge, against 52 on an action row.
    const double iconSide = isBenefit ? benefitIconSide : actionIconSide;
    iconImageView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{iconSide, iconSide});
    });

    // In place before the labels, whose trailing limits on a benefit row refer to it.
    chevronImageView->setTintColor(AppColors::textTertiary());
    chevronImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    containerView->addSubview(chevronImageView);
    chevronImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{8, 14});
    });

    titleLabel->setFont(isBenefit ? ui::Font::systemFont(15, ui::FontWeight::Semibold) : ui::Font::systemFont(15));
    titleLabel->setTextColor(AppColors::textPrimary());
    containerView->addSubview(titleLabel);
    if (!isBenefit) {
        titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalTo(iconImageView->snp().trailing).offset(12);
            make.centerY.equalToSuperview();
        });
        // descLabel stays out of the view tree on an action row, so text that configure gives it
        // is not seen.
        return;
    }
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        // The two lines sit in the middle of the card, as the system font's taller lines need.
        make.top.equalToSuperview().offset(7);
        make.trailing.lessThanOrEqualTo(chevronImageView->snp().leading).offset(-8);
    });

    descLabel->setFont(ui::Font::systemFont(12));
    descLabel->setTextColor(AppColors::textTertiary());
    containerView->addSubview(descLabel);
    descLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.top.equalTo(titleLabel->snp().bottom).offset(4);
        make.trailing.lessThanOrEqualTo(chevronImageView->snp().leading).offset(-8);
    });
}

// Sets the three contents together on each call, so a recycled cell shows nothing of its previous
// row.
void VipCenterCardCell::configure(const std::string& icon, const std::string& title, const std::string& desc) {
    iconImageView->setImage(ui::Image::systemName(icon));
    titleLabel->setText(title);
    descLabel->setText(desc);
}

} // namespace VipCenter
