/*
 * Draws one row of the address list and turns taps on its three buttons into callbacks about the
 * address shown. The constructor makes the views; setupUI then styles them, puts them into the
 * card, wires the buttons and sets the constraints, once in the cell's life. configure copies an
 * address into currentAddress and fills the labels, and may be called again when the row gets
 * another address. A tap goes through actionTapped, which reads currentAddress at that moment, so
 * the buttons need no rewiring between addresses.
 */
#include "Views/Trade/TradeAddressCell.h"

#include "Constants/AppColors.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

namespace AddressList {

TradeAddressCell::TradeAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(10)),
      defaultBadge(Trade::makeLabel(10, ui::FontWeight::Bold, AppColors::cyberCyan())),
      nameLabel(Trade::makeLabel(15, ui::FontWeight::Semibold, AppColors::textPrimary())),
      phoneLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      addressLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary(), 0)),
      actionStackView(std::make_shared<ui::StackView>()) {
    setupUI();
}

TradeAddressCell::~TradeAddressCell() = default;

void TradeAddressCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    defaultBadge->setText("默认");
    defaultBadge->setTextAlignment(ui::TextAlignment::Center);
    defaultBadge->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.15));
    defaultBadge->layer().setCornerRadius(4);
    defaultBadge->setClipsToBounds(true);
    actionStackView->setAxis(ui::LayoutAxis::Horizontal);
    actionStackView->setSpacing(12);
    actionStackView->setAlignment(ui::StackView::Alignment::Bottom);
    struct ActionButton {
        const char* title;
        Action tag;
        ui::Color tint;
    };
    // The table's order is the buttons' order from leading to trailing, because the loop adds them
    // one by one to a horizontal stack. The enumerators count from 0, so the tags are 0, 1 and 2,
    // and actionTapped switches on the same values.
    const ActionButton buttons[] = {
        {"设为默认", setDefaultAction, AppColors::textSecondary()},
        {"编辑", editAction, AppColors::textSecondary()},
        {"删除", deleteAction, AppColors::danger()},
    };
    for (const ActionButton& spec : buttons) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
        button->setTitle(spec.title);
        button->titleLabel().setFont(ui::Font::systemFont(12));
        button->setTintColor(spec.tint);
        button->setTag(spec.tag);
        // The buttons live and die with this cell, so their actions may hold it plainly.
        button->addAction([this, tag = spec.tag](ui::Control&) { actionTapped(tag); }, ui::ControlEvent::TouchUpInside);
        actionStackView->addArrangedSubview(button);
    }

    // The views are added before any constraint is made: equalToSuperview needs a superview, and a
    // constraint between two views needs a common ancestor.
    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             defaultBadge, nameLabel, phoneLabel, addressLabel, actionStackView})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    defaultBadge->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.top.equalToSuperview().offset(12);
        make.size.equalTo(core::Size{36, 20});
    });
    // The badge's middle lies 12 + 20 / 2 = 22 pt below the card's top, and the name and phone are
    // centred on that line. The name starts 16 + 36 + 8 = 60 pt from the card's leading edge.
    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(defaultBadge->snp().trailing).offset(8);
        make.centerY.equalTo(defaultBadge->snp().centerY);
    });
    // A long name gives way to the phone number, which stays whole inside the card.
    phoneLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().trailing).offset(16);
        make.centerY.equalTo(nameLabel->snp().centerY);
        make.trailing.lessThanOrEqualToSuperview().offset(-16);
    });
    phoneLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    // The strip takes up 12 + 24 = 36 pt at the card's bottom, which leaves the address to end at
    // least 48 pt above that edge.
    actionStackView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.bottom.equalToSuperview().offset(-12);
        make.height.equalTo(24);
    });
    // A long address gives way before the buttons do: what does not fit is cut off.
    addressLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(8);
        make.leading.trailing.equalToSuperview().inset(16);
        make.bottom.lessThanOrEqualTo(actionStackView->snp().top).offset(-12);
    });
}

void TradeAddressCell::configure(const AddressItem& address) {
    currentAddress = address;
    nameLabel->setText(address.name);
    phoneLabel->setText(address.phone);
    addressLabel->setText(address.fullAddress());
    // Set both ways, since a reused row may have shown a default address before. Hiding leaves the
    // constraints in force, so the name keeps its place without the badge.
    defaultBadge->setHidden(!address.isDefault);
}

// Does nothing until configure has run once, and skips a callback that is not set.
void TradeAddressCell::actionTapped(int tag) {
    if (!currentAddress) return;
    switch (tag) {
    case setDefaultAction:
        if (onSetDefault) onSetDefault(currentAddress->id);
        break;
    case editAction:
        // The handler gets a reference to the row's own copy, which the next configure overwrites;
        // to keep the address, it must copy it.
        if (onEdit) onEdit(*currentAddress);
        break;
    case deleteAction:
        if (onDelete) onDelete(currentAddress->id);
        break;
    default: break;
    }
}

} // namespace AddressList
