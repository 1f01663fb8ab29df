/*
 * Draws one delivery address as a card: a pin icon, the name and phone on one line, and the
 * address below. The constructor builds the views and constraints once, and show then swaps the
 * three texts, so a reused cell needs no new layout.
 */
#include "Views/Trade/TradeAddressCardCell.h"

#include "Constants/AppColors.h"
#include "Models/CartModels.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Trade {

AddressCardCell::AddressCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(makeCard(10)),
      iconImageView(makeSymbolView("mappin.circle.fill", AppColors::cyberCyan())),
      nameLabel(makeLabel(15, ui::FontWeight::Semibold, AppColors::textPrimary())),
      phoneLabel(makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      addressLabel(makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary(), 2)) {
    setupUI();
}

AddressCardCell::~AddressCardCell() = default;

void AddressCardCell::setupUI() {
    // Both backgrounds are cleared so that what lies behind the cell shows beside the inset card.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    // Views join the hierarchy before the constraints are made, since equalToSuperview needs a
    // superview to refer to.
    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{iconImageView, nameLabel, phoneLabel, addressLabel})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // The card fills the cell's full height, so this cell adds no gap between rows.
        make.top.bottom.equalToSuperview();
        make.leading.trailing.equalToSuperview().inset(12);
    });
    iconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.top.equalToSuperview().offset(16);
        make.size.equalTo(core::Size{24, 24});
    });
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The name starts 16 + 24 + 12 = 52 from the card's leading edge, and the address lines up
        // with it.
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.top.equalToSuperview().offset(16);
    });
    // A long name gives way to the phone number, which stays whole inside the card.
    phoneLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().trailing).offset(16);
        make.centerY.equalTo(nameLabel->snp().centerY);
        make.trailing.lessThanOrEqualToSuperview().offset(-16);
    });
    phoneLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    // A long address keeps to two lines, as many as the card holds below the name.
    addressLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().leading);
        make.top.equalTo(nameLabel->snp().bottom).offset(8);
        make.trailing.equalToSuperview().offset(-16);
        // An upper bound, not an equality: a short address may end higher without being stretched.
        make.bottom.lessThanOrEqualToSuperview().offset(-16);
    });
}

// A null address selects the three fallback texts. Each label is written in both cases, so nothing
// from a reused cell's previous address remains. The pointer is read during the call and not
// stored.
void AddressCardCell::show(const AddressItem* address, const std::string& emptyName, const std::string& emptyPhone,
                           const std::string& emptyAddress) {
    nameLabel->setText(address ? address->name : emptyName);
    phoneLabel->setText(address ? address->phone : emptyPhone);
    addressLabel->setText(address ? address->fullAddress() : emptyAddress);
}

} // namespace Trade
