/*
 * Shows one order on a glass card and passes the release of its cancel button on to onCancel.
 * setupUI runs once from the constructor and sets what is the same for all orders: fonts, fixed
 * colours, constraints and the button's action. configure runs for each order shown and sets what
 * differs: the texts, the status colour and whether the button is visible. The two amount
 * functions stand outside the cell, so other views can word the same figures alike.
 */
#include "Views/Profile/ProfileOrderTableViewCell.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/OrderModels.h"
#include "Models/OrderStatus.h"
#include "Utils/NumberText.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace MyOrders {

// Presence decides here, not size: an amount of 0 is still written out as a sum, and only an
// absent one reads "-".
std::string paidAmountText(const OrderItem& order) { return order.amount ? "¥" + twoDecimals(*order.amount) : "-"; }

// Only an absent total becomes "-"; an empty text that is present stays empty.
std::string goodsTotalText(const OrderItem& order) { return order.totalAmount.value_or("-"); }

ProfileOrderTableViewCell::ProfileOrderTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      orderNoLabel(std::make_shared<ui::Label>()),
      productNameLabel(std::make_shared<ui::Label>()),
      amountLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      cancelButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      createdAtLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

ProfileOrderTableViewCell::~ProfileOrderTableViewCell() = default;

// Meant to run once per cell: a second call would register the cancel action again and activate a
// second set of constraints.
void ProfileOrderTableViewCell::setupUI() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());
    containerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerGlassView);

    orderNoLabel->setFont(AppFonts::caption());
    orderNoLabel->setTextColor(AppColors::textTertiary());
    statusLabel->setFont(AppFonts::body());
    statusLabel->setTextAlignment(ui::TextAlignment::Right);
    productNameLabel->setFont(AppFonts::subtitle());
    productNameLabel->setTextColor(AppColors::textPrimary());
    productNameLabel->setNumberOfLines(2);
    amountLabel->setFont(AppFonts::title());
    amountLabel->setTextColor(AppColors::cyberCyan());
    createdAtLabel->setFont(AppFonts::caption());
    createdAtLabel->setTextColor(AppColors::textTertiary());

    cancelButton->setTitle("取消订单");
    // A lighter shade of the red: the red itself is too dark to read on its own tint.
    cancelButton->setTitleColor(AppColors::neonRed().interpolated(ui::Color::white(), 0.25));
    cancelButton->setTintColor(AppColors::neonRed());
    cancelButton->titleLabel().setFont(AppFonts::caption());
    cancelButton->setBackgroundColor(AppColors::neonRed().withAlphaComponent(0.2));
    cancelButton->layer().setCornerRadius(8);
    // The button lives and dies with the row.
    cancelButton->addAction([this](ui::Control&) { cancelTapped(); }, ui::ControlEvent::TouchUpInside);

    // The constraints below tie these views to the box and to one another, so they are placed
    // inside it first.
    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             orderNoLabel, statusLabel, productNameLabel, amountLabel, createdAtLabel, cancelButton}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerGlassView->addSubview(member);
    }

    ui::View& box = *containerGlassView;
    // The row gets its height from the unbroken chain of order number, product name, amount and
    // creation time. Its fixed gaps come to 76 points: 8 + 8 around the box and 16 + 8 + 12 + 8 +
    // 16 within it, with the labels' heights on top. The cancel button is centred on the amount
    // and is no link of that chain. The "less than or equal" limits keep a long order number off
    // the status and a long amount off the button.
    ui::LayoutConstraint::activate({
        box.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        box.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        box.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        box.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),

        orderNoLabel->topAnchor().constraintEqualTo(box.topAnchor(), 16),
        orderNoLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        orderNoLabel->trailingAnchor().constraintLessThanOrEqualTo(statusLabel->leadingAnchor(), -8),
        statusLabel->centerYAnchor().constraintEqualTo(orderNoLabel->centerYAnchor()),
        statusLabel->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),

        productNameLabel->topAnchor().constraintEqualTo(orderNoLabel->bottomAnchor(), 8),
        productNameLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        productNameLabel->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),

        amountLabel->topAnchor().constraintEqualTo(productNameLabel->bottomAnchor(), 12),
        amountLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        amountLabel->trailingAnchor().constraintLessThanOrEqualTo(cancelButton->leadingAnchor(), -8),

        createdAtLabel->topAnchor().constraintEqualTo(amountLabel->bottomAnchor(), 8),
        createdAtLabel->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 16),
        createdAtLabel->bottomAnchor().constraintEqualTo(box.bottomAnchor(), -16),

        cancelButton->centerYAnchor().constraintEqualTo(amountLabel->centerYAnchor()),
        cancelButton->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -16),
        cancelButton->widthAnchor().constraintEqualToConstant(80),
        cancelButton->heightAnchor().constraintEqualToConstant(32),
    });
}

// A field the order does not carry reads "-", as in the detail sheet: the card invents no time,
// amount or state, and offers no action on an order whose state it does not know.
void ProfileOrderTableViewCell::configure(const OrderItem& order, const std::string& statusText) {
    // The device's own locale and time zone, as every other date on the cards.
    static const core::DateFormatter createdAtFormat("yyyy-MM-dd HH:mm");
    orderNoLabel->setText("订单号: " + order.orderNoString());
    productNameLabel->setText(order.productNameString());
    // The paid amount wins when both figures are there: an amount of 12.5 with a total of "20.00"
    // reads "实付 ¥12.50", and without the amount the same order reads "商品总额 20.00". With neither,
    // the dash stands without a name in front.
    amountLabel->setText(order.amount        ? "实付 " + paidAmountText(order)
                         : order.totalAmount ? "商品总额 " + goodsTotalText(order)
                                             : std::string("-"));
    statusLabel->setText(statusText);
    createdAtLabel->setText(order.createdAt ? createdAtFormat.format(*order.createdAt) : std::string("-"));

    const std::optional<int64_t> status = order.status;
    // An absent status becomes -1 to reach the default colour, which holds as long as no state
    // named below has the number -1.
    switch (status.value_or(-1)) {
    case OrderStatus::awaitingPayment: statusLabel->setTextColor(AppColors::neonOrange()); break;
    // Paid and shipped share the green; a number without a case here gets the muted colour and
    // still shows its statusText.
    case OrderStatus::paid:
    case OrderStatus::shipped: statusLabel->setTextColor(AppColors::neonGreen()); break;
    default: statusLabel->setTextColor(AppColors::textTertiary()); break;
    }
    cancelButton->setHidden(status != OrderStatus::awaitingPayment);
}

// onCancel is looked up at the release, so a handler set after construction is the one called;
// without a handler nothing happens.
void ProfileOrderTableViewCell::cancelTapped() {
    if (onCancel) onCancel();
}

} // namespace MyOrders
