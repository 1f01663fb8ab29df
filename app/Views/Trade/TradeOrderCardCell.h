#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct TradeOrderItem;

namespace ui {
class Button;
class Color;
class Label;
class StackView;
class View;
} // namespace ui

namespace OrderList {

// An order of the list: its number and status text, up to three product thumbnails, the line
// count with the total, and the actions its status allows ("取消订单" and "去付款" while unpaid,
// "申请退款" once paid or shipped, "评价" when completed).
class TradeOrderCardCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderCardCell";

    TradeOrderCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeOrderCardCell() override;

    void configure(const TradeOrderItem& order);

    std::function<void(int64_t orderId)> onPay;
    std::function<void(int64_t orderId)> onCancel;
    std::function<void(int64_t orderId)> onRefund;

private:
    void setupUI();
    std::shared_ptr<ui::Button> createActionButton(const std::string& title, const ui::Color& titleColor,
                                                   const ui::Color& borderColor);
    void payTapped();
    void cancelTapped();
    void refundTapped();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> orderNoLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::StackView> productStackView;
    std::shared_ptr<ui::Label> totalLabel;
    std::shared_ptr<ui::StackView> actionStackView;
    int64_t currentOrderId = 0;
};

} // namespace OrderList
