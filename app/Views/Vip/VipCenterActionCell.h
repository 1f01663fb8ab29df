#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace VipCenter {

// One of the centre's further functions on a rounded card: its symbol, its name and a chevron.
class VipCenterActionCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "VipCenterActionCell";

    VipCenterActionCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~VipCenterActionCell() override;

    void configure(const std::string& icon, const std::string& title);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> chevronImageView;
};

} // namespace VipCenter
