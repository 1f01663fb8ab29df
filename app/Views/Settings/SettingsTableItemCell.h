#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

class LiquidGlassView;

namespace ui {
class Color;
class ImageView;
class Label;
} // namespace ui

namespace Settings {

// One settings row: a glass card inset in the row holding the tinted icon, the title and a
// chevron. The tint colours only the icon; every title keeps the primary text colour.
class SettingsTableItemCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SettingsTableItemCell";

    SettingsTableItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SettingsTableItemCell() override;

    void configure(const std::string& icon, const std::string& title, const ui::Color& color);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> cardView;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> arrowView;
};

} // namespace Settings
