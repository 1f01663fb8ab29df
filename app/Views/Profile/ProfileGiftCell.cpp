#include "Views/Profile/ProfileGiftCell.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Constants/AppColors.h"
#include "Models/GiftPackModels.h"
#include "Views/Common/NeonButton.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace GiftCenter {

namespace {

std::shared_ptr<ui::Label> makeGiftLabel(double size, ui::FontWeight weight, const ui::Color& color, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

ProfileGiftCell::ProfileGiftCell()
    : cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(makeGiftLabel(16, ui::FontWeight::Semibold, AppColors::textPrimary(), 2)),
      descriptionLabel(makeGiftLabel(12, ui::FontWeight::Regular, AppColors::textSecondary(), 2)),
      countLabel(makeGiftLabel(11, ui::FontWeight::Regular, AppColors::textTertiary(), 1)),
      actionButton(std::make_shared<NeonButton>(NeonButton::Style::primary)) {
    setupUI();
}

ProfileGiftCell::~ProfileGiftCell() = default;

void ProfileGiftCell::setupUI() {
    iconImageView->setBackgroundColor(AppColors::darkSurface());
    iconImageView->layer().setCornerRadius(8);
    iconImageView->setClipsToBounds(true);
    // The pack's picture area holds the gift symbol, so that it does not stand empty.
    iconImageView->setContentMode(ui::ContentMode::Center);
    iconImageView->setImage(ui::Image::systemName("gift.fill", 32));
    iconImageView->setTintColor(AppColors::textTertiary());
    actionButton->titleLabel().setFont(ui::Font::systemFont(13, ui::FontWeight::Medium));
    // The button lives and dies with this cell, so its action may hold it plainly.
    actionButton->addAction([this](ui::Control&) { actionButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    // A long description gives way first, so the count and the button stay inside the card.
    descriptionLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Vertical);

    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             iconImageView, titleLabel, descriptionLabel, countLabel, actionButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(view);
    }
    ui::View& card = *cardView;
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor()),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        iconImageView->topAnchor().constraintEqualTo(card.topAnchor(), 12),
        iconImageView->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        iconImageView->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        iconImageView->heightAnchor().constraintEqualToConstant(80),
        titleLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        titleLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        descriptionLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 4),
        descriptionLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        descriptionLabel->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        descriptionLabel->bottomAnchor().constraintLessThanOrEqualTo(countLabel->topAnchor(), -8),
        countLabel->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        countLabel->bottomAnchor().constraintEqualTo(actionButton->topAnchor(), -8),
        actionButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), 12),
        actionButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -12),
        actionButton->heightAnchor().constraintEqualToConstant(32),
        actionButton->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -12),
    });
}

std::optional<int64_t> ProfileGiftCell::remainingCount(const GiftItem& gift) {
    if (!gift.totalCount || !gift.usedCount) return std::nullopt;
    // Counts below 0 (a broken reply) count as 0, so the difference cannot overflow.
    const int64_t total = std::max<int64_t>(*gift.totalCount, 0);
    return std::max<int64_t>(total - std::max<int64_t>(*gift.usedCount, 0), 0);
}

void ProfileGiftCell::configure(const GiftItem& gift) {
    titleLabel->setText(gift.title.value_or(gift.name.value_or("")));
    descriptionLabel->setText(gift.description.value_or(""));
    // A count the pack does not carry is not known, not 0; only a pack known to have codes left offers
    // its claim.
    const std::optional<int64_t> remaining = remainingCount(gift);
    countLabel->setText("剩余: " + (remaining ? std::to_string(*remaining) : std::string("--")));
    actionButton->setTitle("领取");
    actionButton->setStyle(NeonButton::Style::primary);
    actionButton->setEnabled(remaining && *remaining > 0);
}

void ProfileGiftCell::configure(const MyGiftItem& gift) {
    titleLabel->setText(gift.giftName);
    descriptionLabel->setText(gift.description.value_or(""));
    countLabel->setText("已领取");
    actionButton->setTitle("查看详情");
    actionButton->setStyle(NeonButton::Style::secondary);
    // The neon purple itself is too dark to read on the card under its own tint: a lighter shade.
    actionButton->setTitleColor(AppColors::neonPurple().interpolated(ui::Color::white(), 0.35),
                                ui::ControlState::Normal);
    // A reused card may have come from an offered pack with none left.
    actionButton->setEnabled(true);
}

void ProfileGiftCell::actionButtonTapped() {
    if (onClaim) onClaim();
}

} // namespace GiftCenter
