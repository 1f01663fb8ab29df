/*
 * Shows four counts side by side on a card, each in a tile with the number above its caption. The
 * constructor builds every tile with a placeholder value; configure later overwrites all four from
 * a stats record, and updatePoints overwrites one. The tiles are created once and kept, so an
 * update changes label text and leaves layout and tap handlers alone. A tap goes from the tile's
 * recognizer through its onTap to the card's onStatTapped, together with the tile's type.
 */
#include "Views/Profile/ProfileStatsCardView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/UserModels.h"
#include "Views/Profile/ProfileCardStyle.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace Profile {

ProfileStatItemView::ProfileStatItemView(const std::string& title, const std::string& value)
    : valueLabel(std::make_shared<ui::Label>()),
      titleLabel(std::make_shared<ui::Label>()) {
    setupUI(title, value);
}

ProfileStatItemView::~ProfileStatItemView() = default;

void ProfileStatItemView::setupUI(const std::string& title, const std::string& value) {
    setUserInteractionEnabled(true);
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onTap) onTap();
    }));

    valueLabel->setText(value);
    valueLabel->setFont(ui::Font::systemFont(20, ui::FontWeight::Bold));
    valueLabel->setTextColor(AppColors::textPrimary());
    valueLabel->setTextAlignment(ui::TextAlignment::Center);
    // A count too long for its quarter of the card (ten digits) shrinks rather than running into
    // the next one.
    valueLabel->setAdjustsFontSizeToFitWidth(true);
    // Half of the 20-point font is the limit, so the number never shrinks below 10 points.
    valueLabel->setMinimumScaleFactor(0.5);
    titleLabel->setText(title);
    titleLabel->setFont(AppFonts::caption());
    titleLabel->setTextColor(AppColors::textSecondary());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    valueLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(valueLabel);
    addSubview(titleLabel);
    // The two inequalities cap the number's width, which is what makes the shrinking take effect;
    // centring alone would let it grow past the tile. A tile 90 points wide leaves 90 - 4 - 4 = 82
    // for the number.
    ui::LayoutConstraint::activate({
        valueLabel->topAnchor().constraintEqualTo(topAnchor()),
        valueLabel->centerXAnchor().constraintEqualTo(centerXAnchor()),
        valueLabel->leadingAnchor().constraintGreaterThanOrEqualTo(leadingAnchor(), 4),
        valueLabel->trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor(), -4),
        titleLabel->topAnchor().constraintEqualTo(valueLabel->bottomAnchor(), 4),
        titleLabel->centerXAnchor().constraintEqualTo(centerXAnchor()),
        titleLabel->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });
}

void ProfileStatItemView::setValue(const std::string& value) { valueLabel->setText(value); }

ProfileStatsCardView::ProfileStatsCardView() : stackView(std::make_shared<ui::StackView>()) { setupUI(); }

ProfileStatsCardView::~ProfileStatsCardView() = default;

void ProfileStatsCardView::setupUI() {
    applyCardLook(*this);
    stackView->setAxis(ui::LayoutAxis::Horizontal);
    // Equal shares whatever the digits: a card 360 points wide gives each tile 90.
    stackView->setDistribution(ui::StackView::Distribution::FillEqually);
    stackView->setSpacing(0);
    stackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(stackView);

    // Created here, within the constructor, so configure and updatePoints can use the four
    // pointers without a null check.
    followingView = createStatView("关注", ProfileStatType::following);
    followersView = createStatView("粉丝", ProfileStatType::followers);
    likesView = createStatView("获赞", ProfileStatType::likes);
    pointsView = createStatView("积分", ProfileStatType::points);
    for (const auto& tile : {followingView, followersView, likesView, pointsView}) stackView->addArrangedSubview(tile);

    // The card's height comes from these constants: 16 above, 60 for the tiles and 16 below make
    // 92.
    ui::LayoutConstraint::activate({
        stackView->topAnchor().constraintEqualTo(topAnchor(), 16),
        stackView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        stackView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        stackView->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
        stackView->heightAnchor().constraintEqualToConstant(60),
    });
}

std::shared_ptr<ProfileStatItemView> ProfileStatsCardView::createStatView(const std::string& title,
                                                                          ProfileStatType type) {
    // The dashes keep a count that has not arrived apart from a real zero, which configure shows
    // as "0".
    auto tile = std::make_shared<ProfileStatItemView>(title, "--");
    // The tile lives inside the card, so the card outlives every tap on it.
    tile->onTap = [this, type] {
        if (onStatTapped) onStatTapped(type);
    };
    return tile;
}

void ProfileStatsCardView::configure(const UserStatsItem& stats) {
    followingView->setValue(std::to_string(stats.followingCount));
    followersView->setValue(std::to_string(stats.followerCount));
    likesView->setValue(std::to_string(stats.postCount));
    pointsView->setValue(std::to_string(stats.totalPoints));
}

// The other three tiles keep their text. A later configure replaces this number with the record's
// totalPoints, so the last call wins.
void ProfileStatsCardView::updatePoints(int64_t points) { pointsView->setValue(std::to_string(points)); }

} // namespace Profile
