/*
 * Builds and fills the rows of an order's detail page: status, address, product line and amounts.
 * The status and amount cells lay out their own card once in the constructor, and configure then
 * only replaces texts; the address and product cells pass their data to the show of their base
 * classes. Nothing is kept from the order, so a changed order shows only after configure is called
 * again. A missing order is allowed where configure takes an optional, and gives fallback texts or
 * zero amounts.
 */
#include "Views/Trade/OrderDetailCells.h"

#include <cmath>
#include <string>

#include "Constants/AppColors.h"
#include "Models/TradeOrderModels.h"
#include "Utils/NumberText.h"
#include "Views/Trade/TradeStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace OrderDetail {

namespace {

// Both the cell and its content view have a background, so both are cleared for the page to show
// around the card.
void clearBackgrounds(ui::TableViewCell& cell) {
    cell.setBackgroundColor(ui::Color::clear());
    cell.contentView().setBackgroundColor(ui::Color::clear());
}

// The card must already be in the content view, as the constraints are made against its superview.
void pinCard(ui::View& container) {
    container.snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview();
        make.leading.trailing.equalToSuperview().inset(12);
    });
}

// What the order saved, as taken off its total: "-¥5.00"; nothing saved reads "¥0.00", with no minus
// on nothing, and a payment above the total reads as the charge it is.
std::string discountText(double saved) {
    // The amount is printed without its sign, so that the sign can go before the "¥". Zero is
    // judged on the printed text: a tiny remainder from subtracting doubles that prints as "¥0.00"
    // gets no sign. Saved 5 gives "-¥5.00", and saved -5 gives "+¥5.00".
    const std::string amount = priceText(std::abs(saved));
    if (amount == priceText(0)) return amount;
    return (saved > 0 ? "-" : "+") + amount;
}

} // namespace

TradeOrderDetailStatusCell::TradeOrderDetailStatusCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(10)),
      statusIconImageView(Trade::makeSymbolView("cube.box.fill", AppColors::cyberCyan())),
      statusLabel(Trade::makeLabel(18, ui::FontWeight::Bold, AppColors::cyberCyan())),
      statusDescLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())) {
    setupUI();
}

TradeOrderDetailStatusCell::~TradeOrderDetailStatusCell() = default;

// Only the two texts change later; the icon stays the same for every status.
void TradeOrderDetailStatusCell::setupUI() {
    clearBackgrounds(*this);
    contentView().addSubview(containerView);
    containerView->addSubview(statusIconImageView);
    containerView->addSubview(statusLabel);
    containerView->addSubview(statusDescLabel);
    pinCard(*containerView);
    statusIconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{32, 32});
    });
    // Both texts start 16 + 32 + 12 = 60 from the card's left edge, past the icon. The description
    // hangs from the status label, so it moves down if that label grows.
    statusLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(statusIconImageView->snp().trailing).offset(12);
        make.top.equalToSuperview().offset(16);
    });
    statusDescLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(statusIconImageView->snp().trailing).offset(12);
        make.top.equalTo(statusLabel->snp().bottom).offset(4);
        make.trailing.equalToSuperview().offset(-16);
    });
}

void TradeOrderDetailStatusCell::configure(const std::optional<TradeOrderItem>& order) {
    statusLabel->setText(order ? tradeOrderStatusWords(*order) : "未知状态");
    // The parentheses are needed because + binds tighter than ?:. Without an order the caption
    // stands with no number after it.
    statusDescLabel->setText("订单号: " + (order ? order->orderNo : std::string()));
}

TradeOrderDetailAddressCell::TradeOrderDetailAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : Trade::AddressCardCell(style, std::move(reuseIdentifier)) {}

// Unlike the confirmation's address row, this one passes empty texts, so a missing address brings
// no request to choose one.
void TradeOrderDetailAddressCell::configure(const std::optional<AddressItem>& address) {
    show(address ? &*address : nullptr, "", "", "");
}

TradeOrderDetailProductCell::TradeOrderDetailProductCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : Trade::ProductLineCell(style, std::move(reuseIdentifier), 40) {}

// Takes a line and not an optional, so the caller must have one for each product row.
void TradeOrderDetailProductCell::configure(const OrderItemDetail& line) {
    show(line.productName, line.price, line.quantity);
}

TradeOrderDetailAmountCell::TradeOrderDetailAmountCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(Trade::makeCard(10)),
      goodsAmountLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      goodsAmountValueLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textPrimary())),
      shippingLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      shippingValueLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textPrimary())),
      discountLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      discountValueLabel(Trade::makeLabel(13, ui::FontWeight::Regular, AppColors::cyberCyan())),
      totalLabel(Trade::makeLabel(15, ui::FontWeight::Semibold, AppColors::textPrimary())),
      totalValueLabel(Trade::makeLabel(18, ui::FontWeight::Bold, AppColors::cyberCyan())) {
    setupUI();
}

TradeOrderDetailAmountCell::~TradeOrderDetailAmountCell() = default;

void TradeOrderDetailAmountCell::setupUI() {
    clearBackgrounds(*this);
    goodsAmountLabel->setText("商品总额");
    shippingLabel->setText("运费");
    discountLabel->setText("优惠");
    totalLabel->setText("实付金额");
    contentView().addSubview(containerView);
    pinCard(*containerView);
    // Holds references to the cell's own labels and is used only within this method, so it owns
    // nothing.
    struct Line {
        ui::Label& caption;
        ui::Label& value;
        double gapAbove;
    };
    // The array's order is the order from top to bottom; a new amount needs an entry here and a
    // text in configure.
    const Line lines[] = {
        {*goodsAmountLabel, *goodsAmountValueLabel, 16},
        {*shippingLabel, *shippingValueLabel, 8},
        {*discountLabel, *discountValueLabel, 8},
        {*totalLabel, *totalValueLabel, 16},
    };
    // Null marks the first line, which hangs from the top of the card instead of from a caption.
    ui::Label* above = nullptr;
    for (const Line& line : lines) {
        // addSubview takes a shared pointer while the line holds references, so the owning pointer
        // is got back from the label. This works because each label is already owned by a
        // shared_ptr.
        containerView->addSubview(line.caption.shared_from_this());
        containerView->addSubview(line.value.shared_from_this());
        line.value.setTextAlignment(ui::TextAlignment::Right);
        // The closure reads above by reference, and above changes at the end of the round, so this
        // relies on makeConstraints running it at once.
        line.caption.snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading.equalToSuperview().offset(16);
            if (above) make.top.equalTo(above->snp().bottom).offset(line.gapAbove);
            else make.top.equalToSuperview().offset(line.gapAbove);
        });
        line.value.snp().makeConstraints([&](ui::ConstraintMaker& make) {
            make.top.equalTo(line.caption.snp().top);
            make.trailing.equalToSuperview().offset(-16);
        });
        // The next line is measured from the caption, not the value. Only the last line's value is
        // set larger than its caption, 18 against 15, so it pushes no line down.
        above = &line.caption;
    }
}

// The discount is worked out as total less payment, so the rows add up whatever the saving came
// from: a total of 100 with 95 paid shows "-¥5.00". Without an order both are 0 and each amount
// reads "¥0.00".
void TradeOrderDetailAmountCell::configure(const std::optional<TradeOrderItem>& order) {
    const double total = order ? order->totalAmount : 0;
    const double payable = order ? order->payAmount : 0;
    goodsAmountValueLabel->setText(priceText(total));
    shippingValueLabel->setText("¥0.00");
    discountValueLabel->setText(discountText(total - payable));
    totalValueLabel->setText(priceText(payable));
}

} // namespace OrderDetail
