/*
 * Builds the row's views and constraints once, in the constructor, and leaves only the icon, its
 * tint and the title to vary. The layout hangs on the card: the icon sits at its leading edge, the
 * title follows the icon, and the chevron sits at the trailing edge. configure() overwrites all
 * three varying values, so a recycled cell keeps nothing of its former row.
 */
#include "Views/Settings/SettingsTableItemCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace Settings {

SettingsTableItemCell::SettingsTableItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      arrowView(std::make_shared<ui::ImageView>(ui::Image::systemName("chevron.right"))) {
    setupUI();
}

SettingsTableItemCell::~SettingsTableItemCell() = default;

void SettingsTableItemCell::setupUI() {
    // Clear, so that the gaps around the card show what lies behind the table's rows.
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    contentView().addSubview(cardView);
    cardView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // In a 64-point row this leaves a card 56 points high, with 8 points between neighbouring
        // cards.
        make.top.bottom.equalToSuperview().inset(4);
        make.leading.trailing.equalToSuperview().inset(24);
    });

    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    cardView->addSubview(iconView);
    iconView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
        make.width.height.equalTo(24);
    });

    titleLabel->setFont(AppFonts::body());
    titleLabel->setTextColor(AppColors::textPrimary());
    cardView->addSubview(titleLabel);
    titleLabel->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // The title starts 16 + 24 + 16 = 56 points into the card.
        make.leading.equalTo(iconView->snp().trailing).offset(16);
        make.centerY.equalToSuperview();
    });

    arrowView->setTintColor(AppColors::textTertiary());
    arrowView->setContentMode(ui::ContentMode::ScaleAspectFit);
    cardView->addSubview(arrowView);
    arrowView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        // An offset moves in the positive direction, so moving in from the trailing edge takes a
        // negative value.
        make.trailing.equalToSuperview().offset(-16);
        make.centerY.equalToSuperview();
        make.width.height.equalTo(16);
    });
}

void SettingsTableItemCell::configure(const std::string& icon, const std::string& title, const ui::Color& color) {
    iconView->setImage(ui::Image::systemName(icon));
    iconView->setTintColor(color);
    titleLabel->setText(title);
}

} // namespace Settings
