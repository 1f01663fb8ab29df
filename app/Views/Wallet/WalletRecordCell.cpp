/*
 * Draws one wallet row as a card with a symbol, a title over a time, and an amount at the right.
 * The constructor and setupUI build the fixed layout once; configure then fills it from a
 * WalletRecordItem, asking the functions of WalletRecord.h for the symbol, the colour and whether
 * the amount counts as money in or out. Since cells are reused, configure sets the image, texts
 * and changing colours afresh each time.
 */
#include "Views/Wallet/WalletRecordCell.h"

#include "Constants/AppColors.h"
#include "Utils/DateHelpers.h"
#include "Utils/NumberText.h"
#include "Views/Wallet/WalletRecord.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Wallet {

namespace {

std::shared_ptr<ui::Label> makeRecordLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

// The amount's green is just a starting colour, as configure sets it in both of its branches.
WalletRecordCell::WalletRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      iconView(std::make_shared<ui::ImageView>()),
      titleLabel(makeRecordLabel(14, ui::FontWeight::Medium, AppColors::textPrimary())),
      timeLabel(makeRecordLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      amountLabel(makeRecordLabel(16, ui::FontWeight::Bold, AppColors::success())) {
    setupUI();
}

WalletRecordCell::~WalletRecordCell() = default;

void WalletRecordCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    // A tap leaves no highlight on the card.
    setSelectionStyle(SelectionStyle::None);
    containerView->setBackgroundColor(AppColors::surface());
    containerView->layer().setCornerRadius(12);
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    amountLabel->setTextAlignment(ui::TextAlignment::Right);
    // The figure keeps its width; a long title gives way before it.
    amountLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);

    // The views enter the hierarchy before any constraint is made, since the constraints refer to
    // superviews and to sibling views.
    contentView().addSubview(containerView);
    // The list's type is spelled out because an image view and labels are mixed, and a bare braced
    // list of different pointer types would not be deduced.
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{iconView, titleLabel, timeLabel, amountLabel})
        containerView->addSubview(view);

    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    iconView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{32, 32});
    });
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // With the 16 point margin and the 32 point symbol, both lines of text start 16 + 32 + 12
        // = 60 points from the card's edge.
        make.leading.equalTo(iconView->snp().trailing).offset(12);
        make.top.equalToSuperview().offset(16);
        // An upper limit rather than a fixed edge: a short title keeps its own width, and a long
        // one stops 8 points before the amount.
        make.trailing.lessThanOrEqualTo(amountLabel->snp().leading).offset(-8);
    });
    timeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(titleLabel->snp().leading);
        make.top.equalTo(titleLabel->snp().bottom).offset(4);
        make.trailing.lessThanOrEqualTo(amountLabel->snp().leading).offset(-8);
    });
    amountLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
    });
}

// An amount of 12.5 shows as "+12.50" in green on a recharge row, but as "12.50" in the state's
// colour on a pending one.
void WalletRecordCell::configure(const WalletRecordItem& item) {
    iconView->setImage(ui::Image::systemName(icon(item.type)));
    iconView->setTintColor(color(item.type));
    titleLabel->setText(item.title);
    if (!movesMoney(item.type)) {
        // No money moved: the amount unsigned, in the colour of the row's state.
        amountLabel->setText(centsText(item.amount));
        amountLabel->setTextColor(color(item.type));
    } else {
        // The sign of the amount decides here, not the kind, so a spend or withdraw row has to
        // carry a negative amount to show as money out.
        const bool incoming = item.amount >= 0;
        // Adding 0 turns -0 into 0, which is shown as "+0" like any zero.
        amountLabel->setText((incoming ? "+" : "") + centsText(item.amount + 0.0));
        amountLabel->setTextColor(incoming ? AppColors::success() : AppColors::danger());
    }
    // A row without a date gets an empty text, which clears what a reused cell showed before. The
    // age is worked out at this moment and does not advance until the cell is configured again.
    timeLabel->setText(item.createdAt ? timeAgoDisplay(*item.createdAt) : "");
}

} // namespace Wallet
