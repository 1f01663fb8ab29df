/*
 * Builds and fills a table row that shows one team as a card that can be chosen. The constructor
 * makes the views and lays them out once; configure then rewrites the texts for whichever team the
 * row shows, and setSelected draws the choice. Those two write to different views, so they can be
 * called in either order and as often as the row is reused.
 */
#include "Views/Tournament/ExistingTeamCell.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Utils/CharacterText.h"
#include "Views/Common/FigureFit.h"
#include "Views/Tournament/ExistingTeam.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace TeamJoin {

ExistingTeamCell::ExistingTeamCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      card(std::make_shared<ui::View>()),
      logoContainer(std::make_shared<ui::View>()),
      logoLabel(std::make_shared<ui::Label>()),
      nameLabel(std::make_shared<ui::Label>()),
      statsLabel(std::make_shared<ui::Label>()),
      selectButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

ExistingTeamCell::~ExistingTeamCell() = default;

void ExistingTeamCell::setupUI() {
    setBackgroundColor(ui::Color::clear());
    // The built-in highlight is switched off because setSelected shows the choice with the card's
    // outline and the button's title.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    ui::View& content = contentView();
    content.setBackgroundColor(ui::Color::clear());

    card->setBackgroundColor(AppColors::surfaceVariant());
    card->layer().setCornerRadius(10);
    // Only the colour is set here. The outline appears when setSelected gives the border a width.
    card->layer().setBorderColor(AppColors::primary());
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(card);

    logoContainer->setBackgroundColor(AppColors::surface());
    // Half of the side of 36 fixed below, which makes the square a disc.
    logoContainer->layer().setCornerRadius(18);
    logoLabel->setFont(ui::Font::boldSystemFont(14));
    logoLabel->setTextColor(AppColors::textSecondary());
    logoLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    nameLabel->setTextColor(AppColors::textPrimary());
    nameLabel->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    statsLabel->setFont(ui::Font::systemFont(12));
    statsLabel->setTextColor(AppColors::textTertiary());
    // Figures are drawn smaller, then wrap, rather than cut: a cut figure reads as another one.
    fitFigure(*statsLabel);
    selectButton->setTitle("选择");
    selectButton->setTitleColor(ui::Color::white());
    selectButton->titleLabel().setFont(ui::Font::systemFont(13, ui::FontWeight::Medium));
    selectButton->setBackgroundColor(AppColors::primaryDark());
    selectButton->layer().setCornerRadius(6);
    // The row's selection is the choice: a tap on the button goes to the row.
    selectButton->setUserInteractionEnabled(false);

    // A braced list needs one element type, so the labels and the button are cast to the base
    // view, which the logo container already is. The logo's label is handled after the loop
    // because its parent is the disc and not the card.
    for (const std::shared_ptr<ui::View>& part :
         {logoContainer, std::static_pointer_cast<ui::View>(nameLabel), std::static_pointer_cast<ui::View>(statsLabel),
          std::static_pointer_cast<ui::View>(selectButton)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->addSubview(part);
    }
    logoLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    logoContainer->addSubview(logoLabel);

    // The card keeps 4 points free above and below, so in a row of 70 points it is 62 high and
    // neighbouring cards lie 8 apart. The name and the figures may end anywhere up to 8 points
    // before the button: short text keeps its natural width, and long text stops there and does
    // not run under the button.
    ui::LayoutConstraint::activate({
        card->topAnchor().constraintEqualTo(content.topAnchor(), 4),
        card->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        card->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        card->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -4),
        logoContainer->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 12),
        logoContainer->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        logoContainer->widthAnchor().constraintEqualToConstant(36),
        logoContainer->heightAnchor().constraintEqualToConstant(36),
        logoLabel->centerXAnchor().constraintEqualTo(logoContainer->centerXAnchor()),
        logoLabel->centerYAnchor().constraintEqualTo(logoContainer->centerYAnchor()),
        nameLabel->topAnchor().constraintEqualTo(card->topAnchor(), 12),
        nameLabel->leadingAnchor().constraintEqualTo(logoContainer->trailingAnchor(), 10),
        nameLabel->trailingAnchor().constraintLessThanOrEqualTo(selectButton->leadingAnchor(), -8),
        statsLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 4),
        statsLabel->leadingAnchor().constraintEqualTo(nameLabel->leadingAnchor()),
        statsLabel->trailingAnchor().constraintLessThanOrEqualTo(selectButton->leadingAnchor(), -8),
        selectButton->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -12),
        selectButton->centerYAnchor().constraintEqualTo(card->centerYAnchor()),
        selectButton->widthAnchor().constraintEqualToConstant(60),
        selectButton->heightAnchor().constraintEqualToConstant(30),
    });
}

void ExistingTeamCell::configure(const ExistingTeam& team) {
    // The initial is taken from the name as it came, not from the fallback text below; otherwise a
    // team without a name would show the first character of that fallback.
    logoLabel->setText(nameInitial(team.name));
    // A team without a name still says what it is, beside its "?" logo.
    nameLabel->setText(team.name.empty() ? "未命名战队" : team.name);
    statsLabel->setText(std::to_string(team.members) + "/" + std::to_string(team.maxMembers) +
                        "人 · 战绩: " + std::to_string(team.wins) + "胜" + std::to_string(team.losses) + "负");
}

// The base class is told first, so its own selected state agrees with what is drawn. Both marks
// are set on every call, for true and for false, so a row that loses the choice goes back to its
// plain look. The animated flag reaches only the base class.
void ExistingTeamCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    card->layer().setBorderWidth(selected ? 2 : 0);
    selectButton->setTitle(selected ? "已选择" : "选择");
}

} // namespace TeamJoin
