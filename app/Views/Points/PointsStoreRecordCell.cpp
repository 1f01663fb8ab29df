/*
 * Draws one ledger entry as a row: a round icon, the reason over the direction, and the amount
 * over the date at the right edge. The constructor sets up layout and lasting looks once;
 * configure fills in a record. It asks the record once whether it is income and derives sign,
 * wording, arrow and colour from that one answer, so they cannot contradict each other, and it
 * sets them for both cases, so a reused row keeps nothing of its last record.
 */
#include "Views/Points/PointsStoreRecordCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Models/WalletModels.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace PointsHistory {

namespace {

// The colour given here lasts for the title, the description and the date. For pointsLabel it is
// just a start, as configure colours the amount anew for each record.
std::shared_ptr<ui::Label> makeRecordLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

// The parameter reuseIdentifier hides the class constant of the same name in here, and it has been
// moved from once the base is built, so code added below should not read it.
PointsStoreRecordCell::PointsStoreRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerView(std::make_shared<ui::View>()),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(makeRecordLabel(15, ui::FontWeight::Semibold, AppColors::textPrimary())),
      descLabel(makeRecordLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      pointsLabel(makeRecordLabel(16, ui::FontWeight::Bold, AppColors::cyberCyan())),
      dateLabel(makeRecordLabel(11, ui::FontWeight::Regular, AppColors::textTertiary())) {
    setupUI();
}

PointsStoreRecordCell::~PointsStoreRecordCell() = default;

void PointsStoreRecordCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    // PointsRecordsViewController handles no selection, so a tapped row shows no highlight either.
    setSelectionStyle(SelectionStyle::None);
    containerView->setBackgroundColor(AppColors::darkSurface());
    containerView->layer().setCornerRadius(10);
    iconImageView->setBackgroundColor(AppColors::deepSpaceBlue());
    // Half of the 36 point side set below, which turns the square into a circle. A new icon size
    // needs a new radius.
    iconImageView->layer().setCornerRadius(18);
    iconImageView->setClipsToBounds(true);
    iconImageView->setContentMode(ui::ContentMode::Center);
    pointsLabel->setTextAlignment(ui::TextAlignment::Right);
    pointsLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);
    dateLabel->setTextAlignment(ui::TextAlignment::Right);
    // The date keeps its full width as the amount does; it is the description on its left that
    // shortens.
    dateLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Horizontal);

    contentView().addSubview(containerView);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{iconImageView, titleLabel, descLabel, pointsLabel, dateLabel})
        containerView->addSubview(view);

    // An inset of 4 at top and bottom leaves 68 of the row's 76 points to the box and puts 8
    // points between the boxes of neighbouring rows.
    containerView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(16);
    });
    iconImageView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.size.equalTo(core::Size{36, 36});
    });
    pointsLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.top.equalToSuperview().offset(14);
    });
    dateLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing.equalToSuperview().offset(-16);
        make.top.equalTo(pointsLabel->snp().bottom).offset(6);
    });
    // A long reason gives way to the amount beside it.
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.top.equalToSuperview().offset(14);
        // At most, not exactly: a short reason keeps its own width, and a long one stops 8 points
        // before the amount.
        make.trailing.lessThanOrEqualTo(pointsLabel->snp().leading).offset(-8);
    });
    descLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(iconImageView->snp().trailing).offset(12);
        make.top.equalTo(titleLabel->snp().bottom).offset(4);
        make.trailing.lessThanOrEqualTo(dateLabel->snp().leading).offset(-8);
    });
}

void PointsStoreRecordCell::configure(const PointsRecordItem& record) {
    titleLabel->setText(record.reason);
    const bool income = record.isIncome();
    const ui::Color colour = income ? AppColors::cyberCyan() : AppColors::neonPurple();
    descLabel->setText(income ? "积分增加" : "积分减少");
    // Just the plus has to be added, since to_string writes the minus of a negative number itself:
    // an income of 50 shows as "+50", a change of -30 as "-30", and 0, which is no income, as a
    // bare "0".
    pointsLabel->setText((income ? "+" : "") + std::to_string(record.changeAmount));
    pointsLabel->setTextColor(colour);
    iconImageView->setImage(ui::Image::systemName(income ? "arrow.down.circle.fill" : "arrow.up.circle.fill"));
    iconImageView->setTintColor(colour);
    // Month, day and time on the 24-hour clock, without the year: seven minutes past two in the
    // afternoon of 5 March shows as "03-05 14:07".
    const core::DateFormatter formatter("MM-dd HH:mm");
    dateLabel->setText(formatter.format(record.createdAt));
}

} // namespace PointsHistory
