#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace VipCenter {

// A row of the centre on a rounded card: its symbol, its name and a chevron. Registered under
// benefitIdentifier it is a membership benefit: a larger symbol and a bolder name over one line of
// description, since the row opens the benefit's own page. Under actionIdentifier it is one of the
// centre's further functions: the name alone, in the middle of the card.
class VipCenterCardCell : public ui::TableViewCell {
public:
    static constexpr const char* benefitIdentifier = "VipCenterBenefitCell";
    static constexpr const char* actionIdentifier = "VipCenterActionCell";

    VipCenterCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~VipCenterCardCell() override;

    // `desc` shows on a benefit row only.
    void configure(const std::string& icon, const std::string& title, const std::string& desc = {});

private:
    void setupUI(bool isBenefit);

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::ImageView> chevronImageView;
};

} // namespace VipCenter
