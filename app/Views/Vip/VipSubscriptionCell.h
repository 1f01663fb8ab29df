#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct VipPackageItem;

namespace ui {
class Label;
} // namespace ui

namespace VipPackages {

// A membership package on a card: name with the " 推荐 " badge, level, description, price with
// two decimals and the days it lasts. The chosen one shows a dot and a wider cyan border.
class VipSubscriptionCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "VipSubscriptionCell";

    VipSubscriptionCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~VipSubscriptionCell() override;

    void configure(const VipPackageItem& package, bool isSelected);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::View> selectedIndicator;
    std::shared_ptr<ui::Label> badgeLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> levelLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> durationLabel;
};

} // namespace VipPackages
