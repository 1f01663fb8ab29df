#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct CartItem;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

namespace Cart {

// One cart line: a selection circle, the product symbol, the name, the unit price, a quantity
// stepper that never goes below 1, and a delete button. The cell only reports taps.
class TradeCartItemCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeCartItemCell";

    TradeCartItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeCartItemCell() override;

    void configure(const CartItem& item);

    std::function<void()> onSelect;
    // The new quantity, after the stepper showed it.
    std::function<void(int quantity)> onQuantityChange;
    std::function<void()> onDelete;

private:
    void setupUI();
    void selectTapped();
    void decreaseQuantity();
    void increaseQuantity();
    void deleteTapped();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Button> selectButton;
    std::shared_ptr<ui::ImageView> productImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::View> quantityView;
    std::shared_ptr<ui::Button> minusButton;
    std::shared_ptr<ui::Label> quantityLabel;
    std::shared_ptr<ui::Button> plusButton;
    std::shared_ptr<ui::Button> deleteButton;
    int currentQuantity = 1;
};

} // namespace Cart
