#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace VipCenter {

// A membership benefit on a rounded card: its symbol, its name over one line of description, and
// a chevron, since the row opens the benefit's own page.
class VipCenterBenefitCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "VipCenterBenefitCell";

    VipCenterBenefitCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~VipCenterBenefitCell() override;

    void configure(const std::string& icon, const std::string& title, const std::string& desc);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::ImageView> chevronImageView;
};

} // namespace VipCenter
