/*
 * Lays out the row shared by user and game search results and fills it with text. The base cell
 * builds its views and constraints once, in the constructor, from a symbol name and a corner
 * radius that each subclass supplies. After that a subclass's configure picks the two texts from
 * its model, with a fallback for each missing value, and passes them to show. The icon stays as
 * built, so it tells the kind of result and not the single hit.
 */
#include "Views/Search/GlobalSearchIconCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/GameModels.h"
#include "Models/UserModels.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace Search {

GlobalSearchIconCell::GlobalSearchIconCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                           const char* symbolName, double iconCornerRadius)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      iconImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      detailLabel(std::make_shared<ui::Label>()) {
    setupUI(symbolName, iconCornerRadius);
}

GlobalSearchIconCell::~GlobalSearchIconCell() = default;

void GlobalSearchIconCell::setupUI(const char* symbolName, double iconCornerRadius) {
    // The row and its content view are clear so that whatever lies behind the table shows in the
    // 8-point margin around the glass card.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);

    iconImageView->layer().setCornerRadius(iconCornerRadius);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Without clipping, the rounded corners would shape the background but not the image drawn
    // over it.
    iconImageView->setClipsToBounds(true);
    iconImageView->setBackgroundColor(AppColors::cardBackground());
    iconImageView->setImage(ui::Image::systemName(symbolName));
    iconImageView->setTintColor(AppColors::cyberCyan());
    nameLabel->setFont(AppFonts::subtitle());
    nameLabel->setTextColor(AppColors::textPrimary());
    nameLabel->setNumberOfLines(1);
    detailLabel->setFont(AppFonts::caption());
    detailLabel->setTextColor(AppColors::textSecondary());
    detailLabel->setNumberOfLines(2);

    ui::View& content = contentView();
    // Switched off here and for the three inner views; otherwise constraints derived from their
    // frames would compete with the ones activated below.
    containerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerGlassView);
    ui::View& card = *containerGlassView;
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{iconImageView, nameLabel, detailLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card.addSubview(view);
    }
    // Activated last, since constraints between views need a common ancestor. Margins, paddings
    // and gap add up to 8 + 16 + 4 + 16 + 8 = 52 points, so the row is 52 plus the heights of the
    // two texts. The icon is only centred and doesn't stretch the card. The texts start 16 + 48 +
    // 12 = 76 points from the card's leading edge.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        iconImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        iconImageView->centerYAnchor().constraintEqualTo(card.centerYAnchor()),
        iconImageView->widthAnchor().constraintEqualToConstant(48),
        iconImageView->heightAnchor().constraintEqualToConstant(48),
        nameLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        nameLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        nameLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        detailLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 4),
        detailLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        detailLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        detailLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
    });
}

// Sets both labels on every call, so a reused cell keeps no text from its previous hit.
void GlobalSearchIconCell::show(const std::string& name, const std::string& detail) {
    nameLabel->setText(name);
    detailLabel->setText(detail);
}

// A radius of 24 is half the icon's 48-point side, which makes it a circle; the game cell's 8
// leaves a rounded square. If the icon's size changes, this has to follow.
GlobalSearchUserCell::GlobalSearchUserCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : GlobalSearchIconCell(style, std::move(reuseIdentifier), "person.circle.fill", 24) {}

void GlobalSearchUserCell::configure(const UserItem& user) {
    // Falls back in two steps: with no nickname and the user name "amy" the row shows "amy", and
    // the fixed text appears only when both are absent. A value that is present but empty counts
    // as present and is shown as it is.
    show(user.nickname ? *user.nickname : user.username.value_or("未知用户"),
         user.bio.value_or("这个人很懒，什么也没写"));
}

GlobalSearchGameCell::GlobalSearchGameCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : GlobalSearchIconCell(style, std::move(reuseIdentifier), "gamecontroller.fill", 8) {}

// Name and description fall back independently, so a game without a description still shows its
// name.
void GlobalSearchGameCell::configure(const GameItem& game) {
    show(game.name.value_or("未知游戏"), game.description.value_or("暂无描述"));
}

} // namespace Search
