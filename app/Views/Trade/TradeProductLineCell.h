#pragma once

#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

namespace Trade {

// A product line of the order screens: the product symbol, the name on up to two lines, the unit
// price under it and "x" with the quantity at the right.
class ProductLineCell : public ui::TableViewCell {
public:
    // `quantityWidth`: the room the quantity takes at the card's right edge.
    ProductLineCell(ui::TableViewCellStyle style, std::string reuseIdentifier, double quantityWidth);
    ~ProductLineCell() override;

protected:
    void show(const std::string& name, double price, long long quantity);

private:
    void setupUI(double quantityWidth);

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> productImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> quantityLabel;
};

} // namespace Trade
