/*
 * Draws one product of the points centre as a card. The constructor sets the lasting look and the
 * constraints, and configure then changes just the texts and the button's colour. Picture, name,
 * price and stock hang from the top in a chain, while the button stands on the bottom edge, so the
 * gap between stock and button takes up the difference between a short and a long name.
 */
#include "Views/Points/PointsStoreProductCell.h"

#include <initializer_list>
#include <string>

#include "Constants/AppColors.h"
#include "Models/WalletModels.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace PointsCentre {

namespace {

// Used in the initialiser list, so the labels have their font and colour before setupUI runs.
// Neither setupUI nor configure sets these again.
std::shared_ptr<ui::Label> makeProductLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

PointsStoreProductCell::PointsStoreProductCell()
    : containerView(std::make_shared<ui::View>()),
      imageView(std::make_shared<ui::ImageView>()),
      nameLabel(makeProductLabel(14, ui::FontWeight::Semibold, AppColors::textPrimary())),
      pointsLabel(makeProductLabel(16, ui::FontWeight::Bold, AppColors::neonPurple())),
      stockLabel(makeProductLabel(11, ui::FontWeight::Regular, AppColors::textTertiary())),
      exchangeButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

PointsStoreProductCell::~PointsStoreProductCell() = default;

void PointsStoreProductCell::setupUI() {
    contentView().setBackgroundColor(ui::Color::clear());
    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(12);
    containerView->layer().setBorderWidth(1);
    containerView->layer().setBorderColor(AppColors::border());
    imageView->setBackgroundColor(AppColors::deepSpaceBlue());
    // configure does not touch the picture, so this symbol stays for whatever product the card
    // shows.
    imageView->setImage(ui::Image::systemName("gift.fill"));
    imageView->setTintColor(AppColors::neonPurple());
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->layer().setCornerRadius(8);
    // The corner radius by itself rounds just the background; clipping cuts the image to the same
    // shape.
    imageView->setClipsToBounds(true);
    nameLabel->setNumberOfLines(2);
    exchangeButton->setTitle("立即兑换");
    exchangeButton->titleLabel().setFont(ui::Font::systemFont(12, ui::FontWeight::Semibold));
    exchangeButton->setTintColor(ui::Color::white());
    exchangeButton->setTitleColor(ui::Color::white());
    exchangeButton->setBackgroundColor(AppColors::neonPurpleLight());
    // With the height of 32 set below, 16 would give full half circles at the ends; 14 stays just
    // short of that.
    exchangeButton->layer().setCornerRadius(14);
    // A tap on the button is a tap on the card.
    exchangeButton->setUserInteractionEnabled(false);

    contentView().addSubview(containerView);
    // The element type is spelled out because the views are pointers to different classes, from
    // which a plain braced list could not deduce one.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             imageView, nameLabel, pointsLabel, stockLabel, exchangeButton})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    imageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.trailing.equalToSuperview().inset(8);
        make.height.equalTo(120);
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(imageView->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    // Tied to the name's bottom edge, so the price and the stock below it move down when the name
    // takes its second line.
    pointsLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(6);
        make.leading.equalToSuperview().offset(12);
    });
    stockLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(pointsLabel->snp().bottom).offset(2);
        make.leading.equalToSuperview().offset(12);
    });
    // No constraint ties the button to the stock label, so the card must be tall enough to keep
    // them apart: 8 + 120 + 8 + 6 + 2 above and 32 + 10 below make 186 points before the three
    // texts are counted.
    exchangeButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.trailing.bottom.equalToSuperview().inset(10);
        make.height.equalTo(32);
    });
}

void PointsStoreProductCell::configure(const PointsProductItem& product) {
    nameLabel->setText(product.name);
    pointsLabel->setText(std::to_string(product.pointsPrice) + " 积分");
    stockLabel->setText("库存: " + std::to_string(product.stock));
    // Nothing in stock is nothing to exchange: the button says so instead of offering it.
    const bool inStock = product.stock > 0;
    // Title and colour are set in both cases, so a reused cell can go from sold out to in stock
    // without a reset. PointsViewController draws the same line on selection: a stock of 0 or less
    // is refused there.
    exchangeButton->setTitle(inStock ? "立即兑换" : "已兑完");
    exchangeButton->setBackgroundColor(inStock ? AppColors::neonPurpleLight() : AppColors::textDisabled());
}

} // namespace PointsCentre
