/*
 * Shows one team-up post as a highlighted card with a join button. The views are created and
 * constrained once in the constructor, while configure refills the same labels each time the cell
 * is given another post. The card's height follows from its content through one vertical chain of
 * constraints. Join taps are passed on through onJoin; configure does not touch that callback, so
 * it has to be set along with each post.
 */
#include "Views/Community/CommunityTeamPostCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/TeamUpModels.h"
#include "Views/Common/CyberAvatarView.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace CommunityScreen {

CommunityTeamPostCell::CommunityTeamPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<TechCardView>(TechCardView::Style::highlighted)),
      avatarImageView(std::make_shared<CyberAvatarView>()),
      nameLabel(std::make_shared<ui::Label>()),
      gameLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      tagsContainer(std::make_shared<ui::StackView>()),
      membersLabel(std::make_shared<ui::Label>()),
      joinButton(std::make_shared<NeonButton>(NeonButton::Style::primary)) {
    setupUI();
}

CommunityTeamPostCell::~CommunityTeamPostCell() = default;

void CommunityTeamPostCell::setupUI() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);

    nameLabel->setFont(AppFonts::subtitle());
    nameLabel->setTextColor(AppColors::textPrimary());
    gameLabel->setFont(AppFonts::caption());
    gameLabel->setTextColor(AppColors::cyberCyan());
    gameLabel->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.2));
    gameLabel->layer().setCornerRadius(4);
    gameLabel->setClipsToBounds(true);
    // Matters for short names, which are narrower than the 50-point minimum width set below.
    gameLabel->setTextAlignment(ui::TextAlignment::Center);
    auto headerRow =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{avatarImageView, nameLabel, gameLabel});
    headerRow->setAxis(ui::LayoutAxis::Horizontal);
    headerRow->setSpacing(12);
    headerRow->setAlignment(ui::StackView::Alignment::Center);

    titleLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);
    contentLabel->setFont(AppFonts::body());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(2);
    tagsContainer->setAxis(ui::LayoutAxis::Horizontal);
    tagsContainer->setSpacing(8);
    membersLabel->setFont(AppFonts::caption());
    membersLabel->setTextColor(AppColors::textTertiary());

    joinButton->setTitle("加入");
    joinButton->titleLabel().setFont(AppFonts::caption());
    // The button lives and dies with the cell.
    joinButton->addAction([this](ui::Control&) { joinButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    // The avatar, name and game label are not listed, because headerRow already contains them;
    // adding them to the card would pull them out of the row.
    for (const std::shared_ptr<ui::View>& member : std::initializer_list<std::shared_ptr<ui::View>>{
             headerRow, titleLabel, contentLabel, tagsContainer, membersLabel, joinButton}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(member);
    }
    avatarImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    gameLabel->setTranslatesAutoresizingMaskIntoConstraints(false);

    // The tag row holds nothing yet; without a size of its own it would take up any spare height.
    auto emptyTagsHeight = tagsContainer->heightAnchor().constraintEqualToConstant(0);
    // The low priority lets the zero height give way as soon as tags bring a stronger height of
    // their own.
    emptyTagsHeight->setPriority(250);

    // The chain runs from the header through the title, text, tag row and member count to the
    // card's bottom, with fixed gaps of 16 + 12 + 8 + 12 + 12 + 16 = 76 points. The join button is
    // outside it, centred on the member count: beside a label 14 points high, its 32 points reach
    // 9 beyond the label above and below, still inside the 16-point margin. A much taller button
    // would need more room there.
    ui::LayoutConstraint::activate({
        emptyTagsHeight,
        cardView->topAnchor().constraintEqualTo(content.topAnchor(), 8),
        cardView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        cardView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 24),
        cardView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -24),
        headerRow->topAnchor().constraintEqualTo(cardView->topAnchor(), 16),
        headerRow->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 16),
        headerRow->trailingAnchor().constraintLessThanOrEqualTo(cardView->trailingAnchor(), -16),
        avatarImageView->widthAnchor().constraintEqualToConstant(44),
        avatarImageView->heightAnchor().constraintEqualToConstant(44),
        gameLabel->widthAnchor().constraintGreaterThanOrEqualToConstant(50),
        gameLabel->heightAnchor().constraintEqualToConstant(22),
        titleLabel->topAnchor().constraintEqualTo(headerRow->bottomAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        contentLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        contentLabel->trailingAnchor().constraintEqualTo(titleLabel->trailingAnchor()),
        tagsContainer->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 12),
        tagsContainer->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        membersLabel->topAnchor().constraintEqualTo(tagsContainer->bottomAnchor(), 12),
        membersLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        membersLabel->bottomAnchor().constraintEqualTo(cardView->bottomAnchor(), -16),
        joinButton->widthAnchor().constraintEqualToConstant(70),
        joinButton->heightAnchor().constraintEqualToConstant(32),
        joinButton->centerYAnchor().constraintEqualTo(membersLabel->centerYAnchor()),
        joinButton->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
    });
}

void CommunityTeamPostCell::configure(const TeamPostItem& post) {
    // The substitute covers an absent name only; an empty one is shown empty.
    nameLabel->setText(post.userName.value_or("用户"));
    titleLabel->setText(post.title);
    contentLabel->setText(post.content);
    // The two spaces on each side act as padding within the tinted background. Without a game name
    // only spaces remain, and the label keeps its minimum width of 50 points.
    gameLabel->setText("  " + post.gameName.value_or("") + "  ");
    // Three members of five read as "成员：3/5"; both numbers are shown as they come.
    membersLabel->setText("成员：" + std::to_string(post.currentMembers) + "/" + std::to_string(post.maxMembers));
    for (const auto& tag : std::vector<std::shared_ptr<ui::View>>(tagsContainer->arrangedSubviews())) {
        // Removal changes the stack's own list, so the loop walks a copy. The first call ends only
        // the arrangement, and the second takes the view off the screen.
        tagsContainer->removeArrangedSubview(*tag);
        tag->removeFromSuperview();
    }
}

// The callback is copied before the call, so its captured state survives a handler that replaces
// onJoin while running. With no callback set, the tap has no effect.
void CommunityTeamPostCell::joinButtonTapped() {
    if (auto callback = onJoin) callback();
}

} // namespace CommunityScreen
