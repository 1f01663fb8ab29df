/*
 * Builds a table cell that shows one membership package as a card. The work is split in two: the
 * constructor makes the views and setupUI fixes their looks and constraints once, while configure
 * fills in what depends on the package each time the cell is handed one. Table cells are reused
 * for other rows, so configure writes both the selected and the unselected look and leaves nothing
 * behind from the row before.
 */
#include "Views/Vip/VipSubscriptionCell.h"

#include "Constants/AppColors.h"
#include "Models/MembershipModels.h"
#include "Utils/NumberText.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace VipPackages {

namespace {

// Sets font and colour alone; alignment, line count and text are given later, in setupUI and
// configure.
std::shared_ptr<ui::Label> makePackageLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

VipSubscriptionCell::VipSubscriptionCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      selectedIndicator(std::make_shared<ui::View>()),
      badgeLabel(makePackageLabel(10, ui::FontWeight::Bold, ui::Color::white())),
      nameLabel(makePackageLabel(18, ui::FontWeight::Bold, AppColors::textPrimary())),
      levelLabel(makePackageLabel(12, ui::FontWeight::Regular, AppColors::textSecondary())),
      descLabel(makePackageLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      priceLabel(makePackageLabel(22, ui::FontWeight::Bold, AppColors::cyberCyan())),
      durationLabel(makePackageLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())) {
    // Runs after the initializer list because it dereferences the views made there.
    setupUI();
}

VipSubscriptionCell::~VipSubscriptionCell() = default;

void VipSubscriptionCell::setupUI() {
    // Both backgrounds are clear so that the table shows through in the gaps around the card, 8
    // points above and below and 16 at the sides.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());

    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(12);
    containerView->layer().setBorderWidth(1);
    containerView->layer().setBorderColor(AppColors::border());
    // The card is added before it is constrained, because equalToSuperview needs a superview to
    // refer to.
    contentView().addSubview(containerView);
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(8);
        make.leading.trailing.equalToSuperview().inset(16);
    });

    selectedIndicator->setBackgroundColor(AppColors::cyberCyan());
    // Half of the 8 point side set below, which makes the square a round dot.
    selectedIndicator->layer().setCornerRadius(4);
    selectedIndicator->setHidden(true);
    // The dot is a sibling of the card, not a child, and is added after it so that it is drawn on
    // top. Its position is still tied to the card's edges.
    contentView().addSubview(selectedIndicator);
    selectedIndicator->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(containerView->snp().leading).offset(8);
        make.centerY.equalTo(containerView->snp().centerY);
        make.size.equalTo(core::Size{8, 8});
    });

    // The labels are constrained to one another below, so they all have to be in the card before
    // the first of those constraints is made.
    for (const std::shared_ptr<ui::Label>& label :
         {nameLabel, badgeLabel, levelLabel, descLabel, priceLabel, durationLabel})
        containerView->addSubview(label);

    priceLabel->setTextAlignment(ui::TextAlignment::Right);
    // A price too long for its column shrinks rather than being cut.
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    // At a scale of 0.5 the 22 point figure goes no lower than 11 points.
    priceLabel->setMinimumScaleFactor(0.5);
    priceLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-20);
        // The fixed width is what the shrinking works against, and it keeps the left column's
        // limit in the same place whatever the price is.
        make.width.equalTo(100);
    });
    durationLabel->setTextAlignment(ui::TextAlignment::Right);
    durationLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(priceLabel->snp().bottom).offset(4);
        make.trailing.equalTo(priceLabel->snp().trailing);
    });

    nameLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalToSuperview().offset(16);
        // A hidden view still takes part in the layout, so the name does not shift when the dot
        // appears: it starts 8 + 8 + 12 = 28 points from the card's edge either way.
        make.leading.equalTo(selectedIndicator->snp().trailing).offset(12);
    });
    // The spaces in the text are the badge's side padding. The text is set once here, and
    // configure does not touch it.
    badgeLabel->setText(" 推荐 ");
    badgeLabel->setBackgroundColor(AppColors::neonPurpleLight());
    badgeLabel->setTextAlignment(ui::TextAlignment::Center);
    badgeLabel->layer().setCornerRadius(4);
    // Without clipping, the label's background could show square corners despite the radius.
    badgeLabel->setClipsToBounds(true);
    // The badge keeps its full width, so a long name is what gives way when the two meet the price
    // column.
    badgeLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    badgeLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(nameLabel->snp().trailing).offset(8);
        make.centerY.equalTo(nameLabel->snp().centerY);
        make.height.equalTo(20);
        make.trailing.lessThanOrEqualTo(priceLabel->snp().leading).offset(-8);
    });

    levelLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(nameLabel->snp().bottom).offset(6);
        make.leading.equalTo(nameLabel->snp().leading);
    });
    // Zero lifts the line limit, so the description wraps over as many lines as it needs, and the
    // limit on its bottom edge holds it 16 points inside the card.
    descLabel->setNumberOfLines(0);
    descLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.top.equalTo(levelLabel->snp().bottom).offset(8);
        make.leading.equalTo(nameLabel->snp().leading);
        make.trailing.equalTo(priceLabel->snp().leading).offset(-16);
        make.bottom.lessThanOrEqualToSuperview().offset(-16);
    });
}

// Can be called again and again on the same cell: each value is overwritten, never added to.
void VipSubscriptionCell::configure(const VipPackageItem& package, bool isSelected) {
    nameLabel->setText(package.name);
    levelLabel->setText("等级: LV." + std::to_string(package.level));
    // A package without a description gets an empty text, which also clears the one a reused cell
    // may still hold.
    descLabel->setText(package.description.value_or(""));
    priceLabel->setText(priceText(package.price));
    durationLabel->setText(std::to_string(package.durationDays) + "天");
    selectedIndicator->setHidden(!isSelected);
    // The border goes back to its setupUI colour and width of 1 when the package is not selected;
    // otherwise a reused cell would keep the look of the chosen one.
    containerView->layer().setBorderColor(isSelected ? AppColors::cyberCyan() : AppColors::border());
    containerView->layer().setBorderWidth(isSelected ? 2 : 1);
}

} // namespace VipPackages
