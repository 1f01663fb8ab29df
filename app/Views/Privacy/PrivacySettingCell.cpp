/*
 * Lays out one settings row and passes the user's switch changes on to its owner. The icon, title,
 * switch and detail label are all created and placed once, at construction. configure then fills
 * them from an item and decides which of the two right-hand views is visible. A flip of the switch
 * travels the other way, through switchChanged to the owner's callback, and the cell itself stores
 * no setting.
 */
#include "Views/Privacy/PrivacySettingCell.h"

#include "Constants/AppColors.h"
#include "Views/Privacy/PrivacySettingsViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/text/Font.h"

namespace PrivacySettings {

PrivacySettingCell::PrivacySettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      toggleSwitch(std::make_shared<ui::Switch>()),
      detailLabel(std::make_shared<ui::Label>()) {
    // Runs last because it dereferences all four views, which the initializer list has just
    // created.
    setupUI();
}

PrivacySettingCell::~PrivacySettingCell() = default;

void PrivacySettingCell::setupUI() {
    setBackgroundColor(AppColors::surface());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconView->setTintColor(AppColors::primary());
    contentView().addSubview(iconView);
    iconView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.width.height.equalTo(24);
    });

    titleLabel->setFont(ui::Font::systemFont(16));
    titleLabel->setTextColor(AppColors::textPrimary());
    contentView().addSubview(titleLabel);
    // The title hangs off the icon's trailing edge, so the icon has to be in the content view
    // first. The text starts 16 + 24 + 12 = 52 from the leading edge.
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconView->snp().trailing).offset(12);
        make.centerY.equalToSuperview();
    });

    toggleSwitch->setOnTintColor(AppColors::primary());
    contentView().addSubview(toggleSwitch);
    toggleSwitch->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
    // The switch lives inside the cell, so the cell outlives every change of it.
    toggleSwitch->addAction([this](ui::Control&) { switchChanged(); }, ui::ControlEvent::ValueChanged);

    // The detail label takes the same trailing position as the switch, so the two would overlap if
    // both were visible.
    detailLabel->setFont(ui::Font::systemFont(14));
    detailLabel->setTextColor(AppColors::textTertiary());
    contentView().addSubview(detailLabel);
    detailLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
}

// Sets every varying property on each call, since a reused cell still holds the previous row's
// values. An item with the detail "查看 >" hides the switch and shows the text with a disclosure
// indicator; an item without a detail does the reverse.
void PrivacySettingCell::configure(const SettingItem& item) {
    iconView->setImage(ui::Image::systemName(item.icon));
    titleLabel->setText(item.title);
    toggleSwitch->setOn(item.isOn, false);
    const bool leadsOn = item.detail.has_value();
    toggleSwitch->setHidden(leadsOn);
    detailLabel->setHidden(!leadsOn);
    // Without a detail the text is emptied too, so none is left over from an earlier row.
    detailLabel->setText(item.detail.value_or(""));
    setAccessoryType(leadsOn ? AccessoryType::DisclosureIndicator : AccessoryType::None);
}

void PrivacySettingCell::switchChanged() {
    // Calling an empty std::function throws, so a cell with no callback set ignores the change.
    if (onSwitchChanged) onSwitchChanged(toggleSwitch->isOn());
}

} // namespace PrivacySettings
