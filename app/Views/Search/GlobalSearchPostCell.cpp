/*
 * Lays out one post as a card of three stacked labels and fills it from a Post. The constructor
 * builds the views and fixes their look and constraints once; configure() then only swaps the
 * texts, so a reused cell has to be configured again for the post it shows next. The labels form
 * an unbroken vertical chain through the card, which lets the row take its height from the texts.
 */
#include "Views/Search/GlobalSearchPostCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/PostModels.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace Search {

GlobalSearchPostCell::GlobalSearchPostCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      containerGlassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      titleLabel(std::make_shared<ui::Label>()),
      contentLabel(std::make_shared<ui::Label>()),
      authorLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

GlobalSearchPostCell::~GlobalSearchPostCell() = default;

void GlobalSearchPostCell::setupUI() {
    // Both the cell and its content view are cleared, since a colour on either would show around
    // the card.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);

    titleLabel->setFont(AppFonts::subtitle());
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setNumberOfLines(2);
    contentLabel->setFont(AppFonts::caption());
    contentLabel->setTextColor(AppColors::textSecondary());
    contentLabel->setNumberOfLines(3);
    authorLabel->setFont(AppFonts::caption());
    authorLabel->setTextColor(AppColors::cyberCyan());
    authorLabel->setNumberOfLines(1);

    ui::View& content = contentView();
    containerGlassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The card goes into the content view, and the labels into the card, before the constraints
    // below are activated, because those tie views to their parents.
    content.addSubview(containerGlassView);
    ui::View& card = *containerGlassView;
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{titleLabel, contentLabel, authorLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        card.addSubview(view);
    }
    // From top to bottom the fixed gaps are 8 + 16 + 8 + 8 + 16 + 8 = 64, so labels 40, 45 and 15
    // high make a row of 164. Without the author's bottom tie the chain would break and the texts
    // could no longer set the height.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        contentLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        contentLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        contentLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        authorLabel->topAnchor().constraintEqualTo(contentLabel->bottomAnchor(), 8),
        authorLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        // A long name stops at the card's edge instead of running past it.
        authorLabel->trailingAnchor().constraintLessThanOrEqualTo(card.trailingAnchor(), -16),
        authorLabel->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
    });
}

// Writes all three labels on each call, so no text of the previous post stays in a reused cell. A
// fallback replaces only a missing value: a title that is present but empty stays empty.
void GlobalSearchPostCell::configure(const Post& post) {
    titleLabel->setText(post.title.value_or("无标题"));
    contentLabel->setText(post.content.value_or(""));
    std::string author = "未知作者";
    // The first name that is present wins, even an empty one. With no authorName and a user who
    // has only the username "player1", the line reads "player1".
    if (post.authorName) author = *post.authorName;
    else if (post.user && post.user->nickname) author = *post.user->nickname;
    else if (post.user && post.user->username) author = *post.user->username;
    authorLabel->setText(author);
}

} // namespace Search
