/*
 * Draws one task as a card with its icon, texts, points, progress and a claim button. The
 * constructor makes the views and setupView lays them out once; configure then fills them, and
 * does so again when the cell is given another task. configure stores no task, and a tap only
 * calls onClaim, so the callback has to be set to match the task shown.
 */
#include "Views/Task/ProfileTaskCell.h"

#include <initializer_list>

#include "Constants/AppColors.h"
#include "Models/TaskModels.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/NeonProgressView.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace TaskCenter {

namespace {

// Gives a label its font and colour as it is made, so the constructor's initializer list can hold
// finished labels and setupView only has to place them.
std::shared_ptr<ui::Label> makeTaskLabel(double size, ui::FontWeight weight, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    return label;
}

} // namespace

ProfileTaskCell::ProfileTaskCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(makeTaskLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary())),
      descriptionLabel(makeTaskLabel(13, ui::FontWeight::Regular, AppColors::textSecondary())),
      progressView(std::make_shared<NeonProgressView>()),
      progressLabel(makeTaskLabel(12, ui::FontWeight::Regular, AppColors::textTertiary())),
      rewardLabel(makeTaskLabel(14, ui::FontWeight::Semibold, AppColors::warning())),
      actionButton(std::make_shared<NeonButton>(NeonButton::Style::primary)) {
    // Runs in the body, after the initializer list, because it dereferences the views made there.
    setupView();
}

ProfileTaskCell::~ProfileTaskCell() = default;

// Meant to run once for a cell: a second run would register the button's action and the
// constraints again.
void ProfileTaskCell::setupView() {
    // The cell and its content view are clear so that the page shows around the card, which is
    // inset by 8 above and below and by 16 at the sides.
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    iconImageView->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.2));
    iconImageView->layer().setCornerRadius(8);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImageView->setImage(ui::Image::systemName("checkmark.circle"));
    iconImageView->setTintColor(AppColors::cyberCyan());
    actionButton->titleLabel().setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    // The button lives and dies with this cell, so its action may hold it plainly.
    actionButton->addAction([this](ui::Control&) { actionButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    ui::View& content = contentView();
    // Constraints made from an autoresizing mask would clash with the ones below, so they are
    // turned off for the card and for each view in it.
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             iconImageView, titleLabel, descriptionLabel, progressView, progressLabel, rewardLabel, actionButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(view);
    }
    ui::View& card = *cardView;
    // Activated after the views are in the tree, since two views need a common ancestor to be
    // constrained to each other. The chain from title to description to bar sets the height: 16 +
    // 4 + 12 + 6 + 16 = 54 plus the two texts for the card, and 16 more for the cell. The icon has
    // no bottom constraint and does not stretch the card. Across, the button is fixed at 80, the
    // count sits before it and the bar takes what is left; a long title stops 8 short of the
    // points.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor(), 8),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        iconImageView->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        iconImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 16),
        iconImageView->widthAnchor().constraintEqualToConstant(44),
        iconImageView->heightAnchor().constraintEqualToConstant(44),
        titleLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        titleLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        titleLabel->trailingAnchor().constraintLessThanOrEqualTo(rewardLabel->leadingAnchor(), -8),
        descriptionLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 4),
        descriptionLabel->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        descriptionLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        progressView->topAnchor().constraintEqualTo(descriptionLabel->bottomAnchor(), 12),
        progressView->leadingAnchor().constraintEqualTo(iconImageView->trailingAnchor(), 12),
        // The bar runs up to its count, which sits before the button.
        progressView->trailingAnchor().constraintEqualTo(progressLabel->leadingAnchor(), -8),
        progressView->heightAnchor().constraintEqualToConstant(6),
        progressView->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -16),
        progressLabel->centerYAnchor().constraintEqualTo(progressView->centerYAnchor()),
        progressLabel->trailingAnchor().constraintEqualTo(actionButton->leadingAnchor(), -8),
        rewardLabel->topAnchor().constraintEqualTo(card.topAnchor(), 16),
        rewardLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        actionButton->centerYAnchor().constraintEqualTo(progressView->centerYAnchor()),
        actionButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -16),
        actionButton->widthAnchor().constraintEqualToConstant(80),
        actionButton->heightAnchor().constraintEqualToConstant(32),
    });
}

// The part of the target reached, worked out in double so the fraction survives: 3 of 4 gives
// 0.75. A target of zero or less gives 0, which also keeps zero out of the division. The result is
// not capped, so 6 of 5 gives 1.2.
double ProfileTaskCell::progressFraction(const TaskItem& task) {
    if (task.target <= 0) return 0;
    return static_cast<double>(task.progress) / static_cast<double>(task.target);
}

// Sets each text, the bar and the button anew, so nothing of an earlier task stays in a reused
// cell. onClaim is not touched here and remains the caller's to replace.
void ProfileTaskCell::configure(const TaskItem& task) {
    titleLabel->setText(task.title);
    descriptionLabel->setText(task.description);
    rewardLabel->setText("+" + std::to_string(task.points));
    progressView->setProgress(progressFraction(task));
    progressLabel->setText(std::to_string(task.progress) + "/" + std::to_string(task.target));
    // Claimed is tested before completed, so a task that is both does not offer its points again.
    // Only completed and not yet claimed enables the button. The flags decide, not the count: 5/5
    // without isCompleted still reads "去完成" and stays disabled.
    if (task.isClaimed) {
        actionButton->setTitle("已领取");
        actionButton->setEnabled(false);
    } else if (task.isCompleted) {
        actionButton->setTitle("领取");
        actionButton->setEnabled(true);
    } else {
        actionButton->setTitle("去完成");
        actionButton->setEnabled(false);
    }
}

// With no callback set, a tap does nothing. The cell changes nothing itself, so the button keeps
// its look until configure runs again.
void ProfileTaskCell::actionButtonTapped() {
    if (onClaim) onClaim();
}

} // namespace TaskCenter
