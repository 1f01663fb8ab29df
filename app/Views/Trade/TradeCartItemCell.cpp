/*
 * Draws one line of the cart and reports taps through three callbacks. The constructor makes the
 * views, setupUI arranges and wires them once, and configure fills them from a cart item as often
 * as the row is reused. The stepper changes currentQuantity and its label first and then reports
 * the new number, while selecting and deleting change nothing here and only tell the owner. The
 * cell keeps no reference to the item, so the callbacks have to be set by someone who knows which
 * line the row shows.
 */
#include "Views/Trade/TradeCartItemCell.h"

#include "Constants/AppColors.h"
#include "Models/CartModels.h"
#include "Utils/NumberText.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Cart {

namespace {

// Sets the image for the normal state only; the selection button gets its second image in setupUI.
std::shared_ptr<ui::Button> symbolButton(const std::string& symbol, const ui::Color& tint) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setImage(ui::Image::systemName(symbol));
    button->setTintColor(tint);
    return button;
}

} // namespace

TradeCartItemCell::TradeCartItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(10)),
      selectButton(symbolButton("circle", AppColors::cyberCyan())),
      productImageView(Trade::makeSymbolView("bag.fill", AppColors::cyberCyan(), &AppColors::deepSpaceBlue(), 8)),
      nameLabel(Trade::makeLabel(14, ui::FontWeight::Semibold, AppColors::textPrimary(), 1)),
      priceLabel(Trade::makeLabel(15, ui::FontWeight::Bold, AppColors::cyberCyan())),
      quantityView(std::make_shared<ui::View>()),
      minusButton(symbolButton("minus", AppColors::textPrimary())),
      quantityLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textPrimary())),
      plusButton(symbolButton("plus", AppColors::textPrimary())),
      deleteButton(symbolButton("trash", AppColors::textTertiary())) {
    setupUI();
}

TradeCartItemCell::~TradeCartItemCell() = default;

void TradeCartItemCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    // With one image for each state, configure only has to set the selected flag to switch between
    // the empty circle and the filled one.
    selectButton->setImage(ui::Image::systemName("checkmark.circle.fill"), ui::ControlState::Selected);
    selectButton->setAccessibilityIdentifier("cart.select");
    minusButton->setAccessibilityIdentifier("cart.minus");
    plusButton->setAccessibilityIdentifier("cart.plus");
    deleteButton->setAccessibilityIdentifier("cart.delete");
    quantityLabel->setAccessibilityIdentifier("cart.quantity");
    quantityView->setBackgroundColor(AppColors::deepSpaceBlue());
    quantityView->layer().setCornerRadius(6);
    // Matches the initial value of currentQuantity, so the label and the number agree even before
    // the first configure.
    quantityLabel->setText("1");
    quantityLabel->setTextAlignment(ui::TextAlignment::Center);

    // Later siblings are drawn over earlier ones, so quantityView has to be added before the
    // buttons and the count that lie on it; its background would cover them otherwise.
    contentView().addSubview(containerView);
    // The stepper's buttons and count lie on the stepper but belong to the container: a touch a
    // little above or below the 28 pt stepper still reaches them, each taking a finger's 44 pt.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             selectButton, productImageView, nameLabel, priceLabel, quantityView, minusButton, quantityLabel,
             plusButton, deleteButton})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    selectButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{24, 24});
    });
    // The picture spans 12 + 24 + 8 = 44 pt to 124 pt from the card's leading edge, so the name,
    // price and stepper, 12 pt further on, share a leading edge at 136 pt.
    productImageView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(selectButton->snp().trailing).offset(8);
        make.top.equalToSuperview().offset(12);
        make.size.equalTo(core::Size{80, 80});
    });
    deleteButton->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-12);
        make.top.equalToSuperview().offset(12);
        make.size.equalTo(core::Size{24, 24});
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(productImageView->snp().trailing).offset(12);
        make.top.equalTo(productImageView->snp().top);
        make.trailing.equalTo(deleteButton->snp().leading).offset(-8);
    });
    // The price sits above the stepper, both along the picture's bottom edge; the name keeps to
    // one line above them (the picture's height holds no more).
    quantityView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(productImageView->snp().trailing).offset(12);
        make.bottom.equalTo(productImageView->snp().bottom);
        make.size.equalTo(core::Size{100, 28});
    });
    // The picture's bottom is at 12 + 80 = 92 pt, the stepper's top at 92 - 28 = 64 pt, and the
    // price therefore ends at 60 pt. The name and the price share the 48 pt between there and the
    // picture's top.
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(productImageView->snp().trailing).offset(12);
        make.bottom.equalTo(quantityView->snp().top).offset(-4);
    });
    // The three parts fill the 100 pt stepper exactly: 8 + 24 + 4 + 28 + 4 + 24 + 8. Changing one
    // width or gap means changing the stepper's width too, or the margins become uneven.
    minusButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(quantityView->snp().leading).offset(8);
        make.centerY.equalTo(quantityView->snp().centerY);
        make.width.equalTo(24);
    });
    quantityLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(minusButton->snp().trailing).offset(4);
        make.centerY.equalTo(quantityView->snp().centerY);
        make.width.equalTo(28);
    });
    plusButton->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(quantityLabel->snp().trailing).offset(4);
        make.centerY.equalTo(quantityView->snp().centerY);
        make.width.equalTo(24);
    });

    // The buttons live and die with this cell, so their actions may hold it plainly.
    auto bind = [this](ui::Button& button, void (TradeCartItemCell::*action)()) {
        // The inner action copies the cell pointer and the member pointer, because bind and its
        // parameters are gone by the time a tap arrives.
        button.addAction([this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
    };
    bind(*selectButton, &TradeCartItemCell::selectTapped);
    bind(*minusButton, &TradeCartItemCell::decreaseQuantity);
    bind(*plusButton, &TradeCartItemCell::increaseQuantity);
    bind(*deleteButton, &TradeCartItemCell::deleteTapped);
}

// Overwrites everything that differs between lines, so nothing of the row's former item remains.
// It does not call onQuantityChange, so refreshing a row from the cart cannot set off another
// change. An item without a product still shows its price and quantity, which come from the line
// itself.
void TradeCartItemCell::configure(const CartItem& item) {
    nameLabel->setText(item.product ? item.product->name : "商品");
    priceLabel->setText(priceText(item.price));
    currentQuantity = static_cast<int>(item.quantity);
    quantityLabel->setText(std::to_string(currentQuantity));
    selectButton->setSelected(item.isSelected);
}

// The circle does not change here: the owner has to update the item and call configure for the new
// state to show.
void TradeCartItemCell::selectTapped() {
    if (onSelect) onSelect();
}

// At 1 the tap is dropped without a callback, so a line can be removed only with the delete
// button. From 3, the count becomes 2, the label shows 2 and the owner is told 2.
void TradeCartItemCell::decreaseQuantity() {
    if (currentQuantity <= 1) return;
    --currentQuantity;
    quantityLabel->setText(std::to_string(currentQuantity));
    if (onQuantityChange) onQuantityChange(currentQuantity);
}

// Has no upper limit of its own. The callback gets the resulting count, not the step, so the owner
// can store it as it is.
void TradeCartItemCell::increaseQuantity() {
    ++currentQuantity;
    quantityLabel->setText(std::to_string(currentQuantity));
    if (onQuantityChange) onQuantityChange(currentQuantity);
}

void TradeCartItemCell::deleteTapped() {
    if (onDelete) onDelete();
}

} // namespace Cart
