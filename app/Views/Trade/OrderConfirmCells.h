#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Views/Trade/TradeAddressCardCell.h"
#include "Views/Trade/TradeProductLineCell.h"
#include "platform/ui/lists/TableViewCell.h"

struct AddressItem;
struct CouponItem;
struct OrderProductItem;

namespace ui {
class ImageView;
class Label;
class Switch;
class View;
} // namespace ui

// The rows of the order confirmation.
namespace OrderConfirm {

class TradeOrderAddressCell : public Trade::AddressCardCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderAddressCell";
    TradeOrderAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    // Without an address the row asks for one.
    void configure(const std::optional<AddressItem>& address);
};

class TradeOrderProductCell : public Trade::ProductLineCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderProductCell";
    TradeOrderProductCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    // Without an item: "商品", "¥0.00", "x1".
    void configure(const std::optional<OrderProductItem>& item);
};

// "优惠券" with what the chosen coupon takes off ("-¥5.00" for an amount, at most the goods; "9折"
// for a percentage), "不使用优惠券" when the user chose none of the usable ones, "暂无可用" when
// none is usable, or "--" while the coupons held are not known.
class TradeOrderCouponCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderCouponCell";
    TradeOrderCouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeOrderCouponCell() override;

    void configure(const std::optional<CouponItem>& coupon, std::optional<int64_t> discountFen, bool anyUsable);
    void configureNotKnown();

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::ImageView> chevronImageView;
};

// "积分抵扣" with the points available ("--" while not known) and a switch that is on while points
// are used; flipping it reports the new state.
class TradeOrderPointsCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "TradeOrderPointsCell";
    TradeOrderPointsCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~TradeOrderPointsCell() override;

    void configure(std::optional<int64_t> points, bool used);

    std::function<void(bool isOn)> onSwitchChanged;

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::Switch> switchControl;
};

} // namespace OrderConfirm
