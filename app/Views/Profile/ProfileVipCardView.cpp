/*
 * Draws the membership card in one of three states: loading, a known level with progress, or
 * unavailable. The constructor lays everything out and leaves the card in the loading state;
 * configure and showUnavailable then switch between the other two any number of times. They share
 * the same two labels and bar, so each sets all that the other may have changed. A tap goes out
 * through onTap in whichever state the card is.
 */
#include "Views/Profile/ProfileVipCardView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/MembershipModels.h"
#include "Views/Profile/ProfileCardStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace Profile {

ProfileVipCardView::ProfileVipCardView()
    : levelLabel(std::make_shared<ui::Label>()),
      progressView(std::make_shared<ui::ProgressView>()),
      progressLabel(std::make_shared<ui::Label>()),
      arrowImageView(std::make_shared<ui::ImageView>()) {
    setupUI();
}

ProfileVipCardView::~ProfileVipCardView() = default;

void ProfileVipCardView::setupUI() {
    setUserInteractionEnabled(true);
    // onTap is read at the moment of the tap, so it may be set or replaced after construction;
    // while it is empty a tap does nothing.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onTap) onTap();
    }));
    applyCardLook(*this);

    auto crown = std::make_shared<ui::ImageView>(ui::Image::systemName("crown.fill"));
    crown->setTintColor(AppColors::accentGold());
    levelLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    levelLabel->setTextColor(AppColors::accentGold());
    levelLabel->setNumberOfLines(1);
    progressView->setProgressTintColor(AppColors::accentGold());
    progressView->setTrackTintColor(AppColors::surfaceVariant());
    progressLabel->setFont(AppFonts::caption());
    progressLabel->setTextColor(AppColors::textSecondary());
    progressLabel->setNumberOfLines(1);
    arrowImageView->setImage(ui::Image::systemName("chevron.right"));
    arrowImageView->setTintColor(AppColors::textTertiary());

    levelLabel->setText("会员等级");
    // The bar has nothing to measure until a status comes; configure uncovers it.
    progressView->setHidden(true);
    progressLabel->setText("正在加载会员信息");

    // The list's type is spelled out because the elements are pointers to different view classes
    // and are converted to the common base here.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{crown, levelLabel, progressView,
                                                                             progressLabel, arrowImageView}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
    // The vertical chain sets the card's height: 16, the level's name, 8, the bar, 4, the caption,
    // 16. A hidden bar still takes part in it, so the card does not change height when the bar
    // appears or goes.
    ui::LayoutConstraint::activate({
        crown->widthAnchor().constraintEqualToConstant(24),
        crown->heightAnchor().constraintEqualToConstant(24),
        crown->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        crown->centerYAnchor().constraintEqualTo(centerYAnchor()),
        levelLabel->leadingAnchor().constraintEqualTo(crown->trailingAnchor(), 12),
        levelLabel->topAnchor().constraintEqualTo(topAnchor(), 16),
        progressView->leadingAnchor().constraintEqualTo(levelLabel->leadingAnchor()),
        progressView->topAnchor().constraintEqualTo(levelLabel->bottomAnchor(), 8),
        progressView->trailingAnchor().constraintEqualTo(arrowImageView->leadingAnchor(), -16),
        progressLabel->leadingAnchor().constraintEqualTo(progressView->leadingAnchor()),
        progressLabel->topAnchor().constraintEqualTo(progressView->bottomAnchor(), 4),
        progressLabel->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
        arrowImageView->widthAnchor().constraintEqualToConstant(16),
        arrowImageView->heightAnchor().constraintEqualToConstant(16),
        arrowImageView->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        arrowImageView->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

void ProfileVipCardView::configure(const VipStatusItem& status) {
    levelLabel->setText(vipLevelName(status.level));
    // Needed on each call, since the bar is hidden both at the start and after showUnavailable.
    progressView->setHidden(false);
    // Both values are turned into floats before the division, so that the fraction is kept. With
    // 150 of 600 the bar moves, animated, to 0.25 and the caption below reads "150/600 升级".
    progressView->setProgress(static_cast<float>(status.exp()) / static_cast<float>(status.nextLevelExp()), true);
    progressLabel->setText(std::to_string(status.exp()) + "/" + std::to_string(status.nextLevelExp()) + " 升级");
}

// Puts the general title back, because an earlier configure may have left a level's name there.
// The bar keeps its old value but is hidden.
void ProfileVipCardView::showUnavailable() {
    levelLabel->setText("会员等级");
    progressView->setHidden(true);
    progressLabel->setText("会员信息加载失败");
}

} // namespace Profile
