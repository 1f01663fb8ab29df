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

namespace PrivacySettings {

struct SettingItem;

// One privacy option: the icon and title, then either the switch, which reports every change
// through `onSwitchChanged`, or the detail text with a disclosure indicator.
class PrivacySettingCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PrivacySettingCell";

    PrivacySettingCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~PrivacySettingCell() override;

    void configure(const SettingItem& item);

    std::function<void(bool isOn)> onSwitchChanged;

private:
    void setupUI();
    void switchChanged();

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Switch> toggleSwitch;
    std::shared_ptr<ui::Label> detailLabel;
};

} // namespace PrivacySettings
