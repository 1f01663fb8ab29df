/*
 * Builds a row of the notification settings table and passes the user's flips of its switch to the
 * owner. The constructor lays out the views once; configure then refills them each time the table
 * reuses the cell for another item. The cell keeps no copy of the item, so the owner has to store
 * the new state and set the callback again for each row.
 */
#include "Views/Notification/NotificationSettingCell.h"

#include "Constants/AppColors.h"
#include "Views/Common/IconTitleRow.h"
#include "Views/Notification/NotificationSettingsViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace NotificationSettings {

NotificationSettingCell::NotificationSettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()),
      toggleSwitch(std::make_shared<ui::Switch>()) {
    setupUI();
}

NotificationSettingCell::~NotificationSettingCell() = default;

void NotificationSettingCell::setupUI() {
    setBackgroundColor(AppColors::surface());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    layoutIconTitleRow(contentView(), *iconView, *titleLabel, *subtitleLabel);

    toggleSwitch->setOnTintColor(AppColors::primary());
    contentView().addSubview(toggleSwitch);
    toggleSwitch->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // The negative offset moves the switch inwards, 16 points short of the trailing edge.
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
    // The switch lives inside the cell, so the cell outlives every change of it.
    toggleSwitch->addAction([this](ui::Control&) { switchChanged(); }, ui::ControlEvent::ValueChanged);
}

void NotificationSettingCell::switchChanged() {
    // The callback is empty until the owner sets it, and calling an empty std::function throws.
    if (onSwitchChanged) onSwitchChanged(toggleSwitch->isOn());
}

void NotificationSettingCell::configure(const SettingItem& item) {
    iconView->setImage(ui::Image::systemName(item.icon));
    titleLabel->setText(item.title);
    // A missing subtitle still writes an empty text; otherwise a reused cell would keep the
    // previous row's.
    subtitleLabel->setText(item.subtitle.value_or(""));
    // No animation, so a reused cell does not visibly slide from the previous row's state.
    toggleSwitch->setOn(item.isOn, false);
}

} // namespace NotificationSettings
