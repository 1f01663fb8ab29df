/*
 * Lays out one product line as a rounded card inside a clear table cell. The constructor builds
 * the card and its four views and passes the quantity column's width to setupUI, which nests the
 * views and ties them together once. After that only show runs, and it replaces texts without
 * touching a constraint. The constraints run from the card's edges inwards, so the row height has
 * to come from outside the cell.
 */
#include "Views/Trade/TradeProductLineCell.h"

#include "Constants/AppColors.h"
#include "Utils/NumberText.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Trade {

ProductLineCell::ProductLineCell(ui::TableViewCellStyle style, std::string reuseIdentifier, double quantityWidth)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(makeCard(10)),
      productImageView(makeSymbolView("bag.fill", AppColors::cyberCyan(), &AppColors::deepSpaceBlue(), 6)),
      nameLabel(makeLabel(14, ui::FontWeight::Semibold, AppColors::textPrimary(), 2)),
      priceLabel(makeLabel(14, ui::FontWeight::Bold, AppColors::cyberCyan())),
      quantityLabel(makeLabel(13, ui::FontWeight::Regular, AppColors::textTertiary())) {
    setupUI(quantityWidth);
}

ProductLineCell::~ProductLineCell() = default;

void ProductLineCell::setupUI(double quantityWidth) {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    quantityLabel->setTextAlignment(ui::TextAlignment::Right);
    contentView().addSubview(containerView);
    // The element type is spelled out because the picture and the labels are different pointer
    // types, from which a plain braced list could not deduce one. All four must be in the card
    // before the constraints below refer to their superview.
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{productImageView, nameLabel, priceLabel, quantityLabel})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    productImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(12);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{60, 60});
    });
    // The fixed width keeps the name's right edge the same whatever the quantity. With a width of
    // 50 the name ends 16 + 50 + 8 = 74 points from the card's right edge.
    quantityLabel->snp().makeConstraints([quantityWidth](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.width.equalTo(quantityWidth);
    });
    // Two lines of name above the price take 62 points, the picture 60: the name starts a little
    // above it, so that the two stay apart.
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(productImageView->snp().trailing).offset(12);
        make.top.equalTo(productImageView->snp().top).offset(-4);
        make.trailing.equalTo(quantityLabel->snp().leading).offset(-8);
    });
    priceLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(productImageView->snp().trailing).offset(12);
        make.bottom.equalTo(productImageView->snp().bottom);
    });
}

// Sets all three texts on each call, so a reused cell keeps nothing from its earlier row.
void ProductLineCell::show(const std::string& name, double price, long long quantity) {
    nameLabel->setText(name);
    priceLabel->setText(priceText(price));
    quantityLabel->setText("x" + std::to_string(quantity));
}

} // namespace Trade
