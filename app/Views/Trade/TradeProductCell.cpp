/*
 * Draws a product card for the grid and a footer with a loading spinner. The card's constructor
 * makes the views and setupUI styles, wires and arranges them once; configure then fills them for
 * each product the card is given. The card does not remember the product, and its cart button
 * calls onAddToCart without arguments, so the owner has to set that callback anew when the card
 * shows another product. The footer is independent of the card and only passes start and stop on
 * to its spinner.
 */
#include "Views/Trade/TradeProductCell.h"

#include "Constants/AppColors.h"
#include "Models/MallModels.h"
#include "Utils/NumberText.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace ProductList {

TradeProductCell::TradeProductCell()
    : containerView(Trade::makeCard(12)),
      imageView(Trade::makeSymbolView("bag.fill", AppColors::cyberCyan(), &AppColors::deepSpaceBlue(), 8)),
      hotBadge(Trade::makeLabel(10, ui::FontWeight::Bold, ui::Color::white())),
      nameLabel(Trade::makeLabel(14, ui::FontWeight::Semibold, AppColors::textPrimary(), 2)),
      priceLabel(Trade::makeLabel(16, ui::FontWeight::Bold, AppColors::cyberCyan())),
      originalPriceLabel(Trade::makeLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      salesLabel(Trade::makeLabel(11, ui::FontWeight::Regular, AppColors::textTertiary())),
      addButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

TradeProductCell::~TradeProductCell() = default;

void TradeProductCell::setupUI() {
    contentView().setBackgroundColor(ui::Color::clear());
    containerView->layer().setBorderWidth(1);
    containerView->layer().setBorderColor(AppColors::border());
    // The badge has no width constraint and is as wide as its text, so the spaces on both sides
    // serve as its padding.
    hotBadge->setText(" HOT ");
    hotBadge->setBackgroundColor(AppColors::neonPurpleLight());
    hotBadge->layer().setCornerRadius(4);
    hotBadge->setClipsToBounds(true);
    addButton->setImage(ui::Image::systemName("cart.badge.plus"));
    addButton->setTintColor(ui::Color::white());
    addButton->setBackgroundColor(AppColors::primaryDark());
    // Half of the button's 28 pt side, which makes it a circle; the two numbers have to change
    // together.
    addButton->layer().setCornerRadius(14);
    addButton->setAccessibilityIdentifier("product.addToCart");
    // The button lives and dies with this cell, so its action may hold it plainly.
    addButton->addAction(
        [this](ui::Control&) {
            // Looks the callback up at the time of the tap, so it can be set or replaced after the
            // card is built.
            if (onAddToCart) onAddToCart();
        },
        ui::ControlEvent::TouchUpInside);

    // The badge comes after the image in the list because later siblings are drawn on top; the
    // other way round the image would hide it.
    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             imageView, hotBadge, nameLabel, priceLabel, originalPriceLabel, salesLabel, addButton})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    imageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.leading.trailing.equalToSuperview().inset(8);
        make.height.equalTo(140);
    });
    hotBadge->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(imageView->snp().top).offset(6);
        make.leading.equalTo(imageView->snp().leading).offset(6);
    });
    // The image ends 8 + 140 = 148 pt below the card's top, so the name starts at 156 pt. The
    // price and the number sold hang below it in a chain and move down when the name takes a
    // second line.
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(imageView->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview().inset(10);
    });
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(4);
        make.leading.equalToSuperview().offset(10);
    });
    // Starts 2 pt lower than the price, which is set in a larger font (16 against 12), and follows
    // the price's trailing edge, so it shifts with the price's width.
    originalPriceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(6);
        make.leading.equalTo(priceLabel->snp().trailing).offset(6);
    });
    salesLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(priceLabel->snp().bottom).offset(4);
        make.leading.equalToSuperview().offset(10);
    });
    // An offset is added as it stands, so it must be negative to move the button inward from the
    // bottom and trailing edges. The button is tied to the card, not to the texts, and stays in
    // its corner whatever their height.
    addButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.bottom.trailing.equalToSuperview().offset(-8);
        make.size.equalTo(core::Size{28, 28});
    });
}

// Sets every varying part without conditions, the badge's visibility and the original price
// included, so a reused card shows nothing of its former product.
void TradeProductCell::configure(const ProductItem& product) {
    nameLabel->setText(product.name);
    priceLabel->setText(priceText(product.price));
    Trade::showOriginalPrice(*originalPriceLabel, product.originalPrice, product.price);
    salesLabel->setText("已售 " + std::to_string(product.salesCount));
    hotBadge->setHidden(!product.isHot);
}

TradeLoadingFooterView::TradeLoadingFooterView()
    : activityIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Medium)) {
    setBackgroundColor(ui::Color::clear());
    activityIndicator->setColor(AppColors::cyberCyan());
    // Stopping also hides the spinner, so stopAnimating needs no separate call to hide it.
    activityIndicator->setHidesWhenStopped(true);
    addSubview(activityIndicator);
    activityIndicator->snp().makeConstraints([](ui::ConstraintMaker& make) { make.center.equalToSuperview(); });
}

TradeLoadingFooterView::~TradeLoadingFooterView() = default;

void TradeLoadingFooterView::startAnimating() { activityIndicator->startAnimating(); }

void TradeLoadingFooterView::stopAnimating() { activityIndicator->stopAnimating(); }

} // namespace ProductList
