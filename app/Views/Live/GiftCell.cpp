/*
 * Draws a gift as a symbol in a bordered square with two centred lines of text under it. The views
 * are built and constrained once in the constructor; `configure` fills them and also shows whether
 * the gift is chosen. The cell keeps no selection state of its own, so a change of choice reaches
 * the tile only through another `configure` call.
 */
#include "Views/Live/GiftCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace LiveGift {

GiftCell::GiftCell()
    : containerView(std::make_shared<ui::View>()),
      iconImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      priceLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

GiftCell::~GiftCell() = default;

void GiftCell::setupUI() {
    contentView().setBackgroundColor(ui::Color::clear());

    containerView->setBackgroundColor(AppColors::deepSpaceBlue());
    containerView->layer().setCornerRadius(8);
    // The border has its full width from the start and is merely clear, so choosing a gift changes
    // a colour and never the layout.
    containerView->layer().setBorderWidth(2);
    containerView->layer().setBorderColor(ui::Color::clear());
    contentView().addSubview(containerView);

    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    containerView->addSubview(iconImageView);

    nameLabel->setFont(ui::Font::systemFont(12));
    nameLabel->setTextColor(AppColors::textPrimary());
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView().addSubview(nameLabel);

    priceLabel->setFont(ui::Font::systemFont(11));
    priceLabel->setTextColor(AppColors::cyberCyan());
    priceLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView().addSubview(priceLabel);

    // The parts are stacked from the top: the square takes 64, the name starts at 70, and the
    // price follows 4 below the name. In a tile 80 wide the centred square leaves 8 on each side.
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview();
        make.centerX.equalToSuperview();
        make.size.equalTo(core::Size{64, 64});
    });
    iconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(core::Size{36, 36});
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(containerView->snp().bottom).offset(6);
        make.leading.trailing.equalToSuperview();
    });
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(4);
        make.leading.trailing.equalToSuperview();
    });
}

void GiftCell::configure(const std::string& icon, const std::string& name, int64_t price, const ui::Color& color,
                         bool isSelected) {
    iconImageView->setImage(ui::Image::systemName(icon));
    iconImageView->setTintColor(color);
    nameLabel->setText(name);
    // The price is written as a plain whole number, so 0 reads "0 金币" and not as a special word.
    priceLabel->setText(std::to_string(price) + " 金币");
    // The clear branch matters as much as the other: without it a tile that was chosen before
    // would keep its border.
    containerView->layer().setBorderColor(isSelected ? color : ui::Color::clear());
}

} // namespace LiveGift
