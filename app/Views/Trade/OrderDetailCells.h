/*
 * Declares the four kinds of row that make up an order's detail table. Each has a reuse key, under
 * which the table registers and dequeues it, and a configure method that the data source calls
 * after the dequeue to fill it in. The status and amount rows keep their own labels in a container
 * view, while the address and product rows build on shared trade cells and declare no views of
 * their own.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Views/Trade/TradeAddressCardCell.h"
#include "Views/Trade/TradeProductLineCell.h"
#include "platform/ui/lists/TableViewCell.h"

// Forward declarations are enough here because configure takes these by reference; a file that
// passes an actual optional needs the full types.
struct AddressItem;
struct OrderItemDetail;
struct TradeOrderItem;

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

// The rows of the order detail.
namespace OrderDetail {

// The order's own status text ("未知状态" without one) and "订单号: " with its number.
class TradeOrderDetailStatusCell : public ui::TableViewCell {
public:
    // The dequeued cell is cast to this class without a check, so the key must stay unique to it.
    static constexpr const char* reuseIdentifier = "TradeOrderDetailStatusCell";
    TradeOrderDetailStatusCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeOrderDetailStatusCell() override;

    void configure(const std::optional<TradeOrderItem>& order);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> statusIconImageView;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> statusDescLabel;
};

// Empty without an address.
class TradeOrderDetailAddressCell : public Trade::AddressCardCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderDetailAddressCell";
    TradeOrderDetailAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void configure(const std::optional<AddressItem>& address);
};

// Takes a plain reference, not an optional, so the caller must first find a line that exists.
class TradeOrderDetailProductCell : public Trade::ProductLineCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderDetailProductCell";
    TradeOrderDetailProductCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void configure(const OrderItemDetail& line);
};

// Goods total, shipping (always ¥0.00), the discount (goods total minus payable) and the payable.
class TradeOrderDetailAmountCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderDetailAmountCell";
    TradeOrderDetailAmountCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeOrderDetailAmountCell() override;

    // Takes an optional because this row exists, and is configured, even before an order has
    // loaded.
    void configure(const std::optional<TradeOrderItem>& order);

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> goodsAmountLabel;
    std::shared_ptr<ui::Label> goodsAmountValueLabel;
    std::shared_ptr<ui::Label> shippingLabel;
    std::shared_ptr<ui::Label> shippingValueLabel;
    std::shared_ptr<ui::Label> discountLabel;
    std::shared_ptr<ui::Label> discountValueLabel;
    std::shared_ptr<ui::Label> totalLabel;
    std::shared_ptr<ui::Label> totalValueLabel;
};

} // namespace OrderDetail
