/*
 * Draws one order of the order list and offers the buttons that suit its status. setupUI builds
 * the fixed frame once: number, status, thumbnail strip, total and button strip. configure fills
 * the labels and rebuilds both strips from nothing, so a reused row keeps no thumbnail or button
 * of its former order. It also stores the order's id, which the tap methods read when they hand a
 * tap to the owner's callbacks; the cell itself changes no order.
 */
#include "Views/Trade/TradeOrderCardCell.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "Models/OrderStatus.h"
#include "Models/TradeOrderModels.h"
#include "Utils/NumberText.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"

namespace OrderList {

namespace {

// Three thumbnails of 50 pt with two gaps of 8 pt make a strip 166 pt wide.
constexpr std::size_t maxThumbnails = 3;

// Walks over a copy of the list, because removing a view changes the stack's own list during the
// loop; the copy also keeps the view alive until both calls are done. Taking a view out of the
// arrangement does not take it off the screen, hence the second call.
void clearArranged(ui::StackView& stack) {
    for (const std::shared_ptr<ui::View>& view : std::vector(stack.arrangedSubviews())) {
        stack.removeArrangedSubview(*view);
        view->removeFromSuperview();
    }
}

} // namespace

TradeOrderCardCell::TradeOrderCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(12)),
      orderNoLabel(Trade::makeLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      statusLabel(Trade::makeLabel(13, ui::FontWeight::Semibold, AppColors::cyberCyan())),
      productStackView(std::make_shared<ui::StackView>()),
      totalLabel(Trade::makeLabel(14, ui::FontWeight::Regular, AppColors::textSecondary())),
      actionStackView(std::make_shared<ui::StackView>()) {
    setupUI();
}

TradeOrderCardCell::~TradeOrderCardCell() = default;

void TradeOrderCardCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    statusLabel->setTextAlignment(ui::TextAlignment::Right);
    totalLabel->setTextAlignment(ui::TextAlignment::Right);
    productStackView->setAxis(ui::LayoutAxis::Horizontal);
    productStackView->setSpacing(8);
    actionStackView->setAxis(ui::LayoutAxis::Horizontal);
    actionStackView->setSpacing(8);
    actionStackView->setAlignment(ui::StackView::Alignment::Bottom);

    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             orderNoLabel, statusLabel, productStackView, totalLabel, actionStackView})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(12);
    });
    orderNoLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.leading.equalToSuperview().offset(16);
    });
    // The two texts share one line, and the minimum gap of 8 pt keeps a long order number from
    // running into the status.
    statusLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(12);
        make.trailing.equalToSuperview().offset(-16);
        make.leading.greaterThanOrEqualTo(orderNoLabel->snp().trailing).offset(8);
    });
    productStackView->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(orderNoLabel->snp().bottom).offset(12);
        make.leading.equalToSuperview().offset(16);
        make.trailing.lessThanOrEqualToSuperview().offset(-16);
        make.height.equalTo(50);
    });
    // Should the card be shorter than its lines want, the gap above the total gives way first, so
    // the lines keep their order and the buttons keep the bottom edge.
    actionStackView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.bottom.equalToSuperview().offset(-12);
        make.height.equalTo(32);
    });
    // The total hangs from the button strip, not from the thumbnails: its bottom is 12 + 32 + 8 =
    // 52 pt above the card's bottom. The strip's height is fixed, so this holds for an order
    // without buttons as well.
    totalLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.bottom.equalTo(actionStackView->snp().top).offset(-8);
        make.top.greaterThanOrEqualTo(productStackView->snp().bottom).offset(4);
    });
}

// Gives every button of the strip the same shape and leaves only the title and the two colours to
// the caller. The button comes back without an action; configure adds that.
std::shared_ptr<ui::Button> TradeOrderCardCell::createActionButton(const std::string& title,
                                                                   const ui::Color& titleColor,
                                                                   const ui::Color& borderColor) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->titleLabel().setFont(ui::Font::systemFont(12));
    button->setTintColor(titleColor);
    button->layer().setCornerRadius(14);
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(borderColor);
    button->setContentEdgeInsets({6, 12, 6, 12});
    return button;
}

void TradeOrderCardCell::configure(const TradeOrderItem& order) {
    // Stored in the same call that rebuilds the buttons, so a tap reports the order on display.
    currentOrderId = order.id;
    orderNoLabel->setText("订单号: " + order.orderNo);
    statusLabel->setText(tradeOrderStatusWords(order));
    // An order without an item list counts as one with no lines: no thumbnails and a total of 0
    // pieces.
    const std::size_t lines = order.items ? order.items->size() : 0;
    // The pieces the order holds and what was paid for them, the figure the order's page calls 实付.
    int64_t pieces = 0;
    // Adds up quantities, not lines, and counts a negative quantity as 0: lines of 2, -1 and 3
    // give 5 pieces.
    if (order.items)
        for (const OrderItemDetail& line : *order.items) pieces += std::max<int64_t>(line.quantity, 0);
    totalLabel->setText("共" + std::to_string(pieces) + "件商品 实付:" + priceText(order.payAmount));

    clearArranged(*productStackView);
    // One thumbnail stands for one line, whatever its quantity: 5 lines show 3 thumbnails, and a
    // single line of 4 pieces shows 1. They all carry the same symbol.
    for (std::size_t i = 0; i < std::min(lines, maxThumbnails); ++i) {
        auto thumbnail = Trade::makeSymbolView("bag.fill", AppColors::cyberCyan(), &AppColors::deepSpaceBlue(), 4);
        thumbnail->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{50, 50}); });
        productStackView->addArrangedSubview(thumbnail);
    }

    // The old buttons must go before the switch adds new ones, or they would pile up with each
    // configure.
    clearArranged(*actionStackView);
    // The buttons live and die with this cell, so their actions may hold it plainly.
    auto add = [this](const std::string& title, const ui::Color& color, const ui::Color& border,
                      void (TradeOrderCardCell::*action)()) {
        auto button = createActionButton(title, color, border);
        if (action)
            button->addAction([this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
        actionStackView->addArrangedSubview(button);
    };
    // Within a case, the order of the calls is the order on screen, so paying stands at the
    // trailing end, after cancelling.
    switch (order.status) {
    case OrderStatus::awaitingPayment:
        add("取消订单", AppColors::textSecondary(), AppColors::border(), &TradeOrderCardCell::cancelTapped);
        add("去付款", AppColors::cyberCyan(), AppColors::cyberCyan(), &TradeOrderCardCell::payTapped);
        break;
    case OrderStatus::paid:
    case OrderStatus::shipped:
        add("申请退款", AppColors::textSecondary(), AppColors::border(), &TradeOrderCardCell::refundTapped);
        break;
    case OrderStatus::completed: add("评价", AppColors::cyberCyan(), AppColors::cyberCyan(), nullptr); break;
    // For other statuses the strip stays empty.
    default: break;
    }
}

// Like the two methods below, does nothing while its callback is unset. The id is read at the time
// of the tap.
void TradeOrderCardCell::payTapped() {
    if (onPay) onPay(currentOrderId);
}

void TradeOrderCardCell::cancelTapped() {
    if (onCancel) onCancel(currentOrderId);
}

void TradeOrderCardCell::refundTapped() {
    if (onRefund) onRefund(currentOrderId);
}

} // namespace OrderList
