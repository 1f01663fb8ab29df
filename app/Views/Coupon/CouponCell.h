#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/TableViewCell.h"

struct CouponItem;

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

namespace CouponList {

// A coupon card: the discount ("-9.9元" for an amount, "9折" for a percentage), the name, the minimum
// spend, the validity dates, a badge on a coupon used ("已使用") or past its end time ("已过期"), whose
// value is greyed out, and, when asked for, a "领取" button (turned off for either).
class CouponCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "CouponCell";

    CouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~CouponCell() override;

    void configure(const CouponItem& coupon, bool showReceiveButton);

    // The height of the row showing `coupon` in a table `width` wide: `standardHeight`, or what a
    // minimum spend on two lines needs.
    static double height(const CouponItem& coupon, bool showReceiveButton, double width);
    static constexpr double standardHeight = 120;

    std::function<void()> onReceive;

private:
    void setupUI();

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::Label> expireLabel;
    std::shared_ptr<ui::Button> receiveButton;
    std::shared_ptr<ui::Label> stateBadge;
};

} // namespace CouponList
