#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct OrderItem;
class LiquidGlassView;

namespace ui {
class Button;
class Label;
} // namespace ui

namespace MyOrders {

// The order's two figures, each under its own name wherever it shows: what was paid (the amount,
// "¥" and two decimals) and the goods' total before discounts (the back end's text as it came);
// "-" for the one the order does not carry.
std::string paidAmountText(const OrderItem& order);
std::string goodsTotalText(const OrderItem& order);

// One order of "我的订单" on a glass card: its number, the product, the amount, the status in its
// colour, the creation time and, while the order awaits payment, a cancel button that reports
// through onCancel. Everything is set on every use, so a reused row carries nothing over.
class ProfileOrderTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "OrderCell";
    // A row with a one-line product name; a two-line one makes it taller.
    static constexpr double estimatedHeight = 164;

    ProfileOrderTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~ProfileOrderTableViewCell() override;

    // Called on each release of the cancel button; the row itself changes nothing.
    std::function<void()> onCancel;

    // `statusText` is what the row shows as the status; its colour and the cancel button follow
    // the order's status number: an order without one gets no cancel button. The card's figure is
    // the amount paid, named "实付"; without one, the goods' total named "商品总额"; else "-". A
    // missing creation time reads "-".
    void configure(const OrderItem& order, const std::string& statusText);

private:
    void setupUI();
    void cancelTapped();

    std::shared_ptr<LiquidGlassView> containerGlassView;
    std::shared_ptr<ui::Label> orderNoLabel;
    std::shared_ptr<ui::Label> productNameLabel;
    std::shared_ptr<ui::Label> amountLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Button> cancelButton;
    std::shared_ptr<ui::Label> createdAtLabel;
};

} // namespace MyOrders
