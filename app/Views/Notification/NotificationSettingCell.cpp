#include "Views/Notification/NotificationSettingCell.h"

#include "Constants/AppColors.h"
#include "Views/Notification/NotificationSettingsViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace NotificationSettings {

NotificationSettingCell::NotificationSettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()), subtitleLabel(std::make_shared<ui::Label>()),
      toggleSwitch(std::make_shared<ui::Switch>())
{
    setupUI();
}

NotificationSettingCell::~NotificationSettingCell() = default;

void NotificationSettingCell::setupUI()
{
    setBackgroundColor(AppColors::surface());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();

    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconView->setTintColor(AppColors::primary());
    content.addSubview(iconView);
    iconView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{28, 28});
    });

    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    titleLabel->setTextColor(AppColors::textPrimary());
    content.addSubview(titleLabel);
    titleLabel->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconView->snp().trailing).offset(12);
        make.top.equalToSuperview().offset(12);
    });

    subtitleLabel->setFont(ui::Font::systemFont(12));
    subtitleLabel->setTextColor(AppColors::textTertiary());
    content.addSubview(subtitleLabel);
    subtitleLabel->snp().makeConstraints([this](ui::ConstraintMaker& make) {
        make.leading.equalTo(titleLabel->snp().leading);
        make.top.equalTo(titleLabel->snp().bottom).offset(2);
        make.bottom.equalToSuperview().offset(-12);
    });

    toggleSwitch->setOnTintColor(AppColors::primary());
    content.addSubview(toggleSwitch);
    toggleSwitch->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
    // The switch lives inside the cell, so the cell outlives every change of it.
    toggleSwitch->addAction([this](ui::Control&) { switchChanged(); }, ui::ControlEvent::ValueChanged);
}

void NotificationSettingCell::switchChanged()
{
    if (onSwitchChanged)
        onSwitchChanged(toggleSwitch->isOn());
}

void NotificationSettingCell::configure(const SettingItem& item)
{
    iconView->setImage(ui::Image::systemName(item.icon));
    titleLabel->setText(item.title);
    subtitleLabel->setText(item.subtitle.value_or(""));
    toggleSwitch->setOn(item.isOn, false);
}

} // namespace NotificationSettings
