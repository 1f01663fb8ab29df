#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class Switch;
} // namespace ui

namespace NotificationSettings {

struct SettingItem;

// One notification switch: an icon, the title over its subtitle, and the switch, which reports
// every change through `onSwitchChanged`.
class NotificationSettingCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "NotificationSettingCell";

    NotificationSettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NotificationSettingCell() override;

    void configure(const SettingItem& item);

    std::function<void(bool isOn)> onSwitchChanged;

private:
    void setupUI();
    void switchChanged();

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> subtitleLabel;
    std::shared_ptr<ui::Switch> toggleSwitch;
};

} // namespace NotificationSettings
