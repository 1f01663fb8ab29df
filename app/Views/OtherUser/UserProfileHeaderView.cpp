/*
 * Builds the card at the top of another user's page and keeps its views in step with the user it
 * is given. The constructor creates, styles and lays out the subviews, so the card is complete
 * before any data arrives. A later configure fills in the texts and the seal and passes the follow
 * state on to updateFollowState, which can also be called alone when only that state changes. Taps
 * leave through callbacks the owner sets; a tap by itself changes nothing on the card.
 */
#include "Views/OtherUser/UserProfileHeaderView.h"

#include "Constants/AppColors.h"
#include "Models/UserModels.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace OtherUserProfile {

UserProfileHeaderView::UserProfileHeaderView()
    : avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      authBadge(std::make_shared<ui::ImageView>()),
      bioLabel(std::make_shared<ui::Label>()),
      statsStackView(std::make_shared<ui::StackView>()),
      followButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      messageButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    // Comes last, since the setup methods dereference the views created in the initialiser list.
    setupUI();
}

UserProfileHeaderView::~UserProfileHeaderView() = default;

// Works in a fixed order: style the views, fill the statistics and buttons, add everything as
// subviews, then activate the constraints. The top-to-bottom chain of constraints gives the card
// its height: fixed sizes and gaps add up to 290 points, plus the heights of the name and the bio.
// The name sits 10 points left of centre to make room for the seal: a 4-point gap and 20 points of
// seal put the middle of the pair 2 points right of centre.
void UserProfileHeaderView::setupUI() {
    setBackgroundColor(AppColors::surface());
    avatarImageView->setBackgroundColor(AppColors::surfaceVariant());
    // Half of the 100-point side set below, which makes the avatar a circle; change the two
    // together. Clipping is what cuts the image to that shape.
    avatarImageView->layer().setCornerRadius(50);
    avatarImageView->setClipsToBounds(true);
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::primary());
    nameLabel->setFont(ui::Font::systemFont(22, ui::FontWeight::Bold));
    nameLabel->setTextColor(AppColors::textPrimary());
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    authBadge->setContentMode(ui::ContentMode::ScaleAspectFit);
    bioLabel->setFont(ui::Font::systemFont(14));
    bioLabel->setTextColor(AppColors::textSecondary());
    bioLabel->setTextAlignment(ui::TextAlignment::Center);
    // Caps how far a long bio can push the statistics and the buttons down.
    bioLabel->setNumberOfLines(3);
    setupStats();
    setupButtons();

    // Kept as a local because no other method needs the row. At 200 points wide with a 16-point
    // gap, each button gets (200 - 16) / 2 = 92 points.
    auto buttonRow =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{followButton, messageButton});
    buttonRow->setAxis(ui::LayoutAxis::Horizontal);
    buttonRow->setDistribution(ui::StackView::Distribution::FillEqually);
    buttonRow->setSpacing(16);
    // Each view must be in the hierarchy before the constraints below are activated, because they
    // tie it to the card and to its siblings. Autoresizing translation is turned off so that no
    // generated constraints compete with them. The two buttons are absent here because the row
    // already arranges them.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, nameLabel, authBadge,
                                                                             bioLabel, statsStackView, buttonRow}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
    // The card ends 20 points below the button row.
    ui::LayoutConstraint::activate({
        avatarImageView->topAnchor().constraintEqualTo(topAnchor(), 20),
        avatarImageView->centerXAnchor().constraintEqualTo(centerXAnchor()),
        avatarImageView->widthAnchor().constraintEqualToConstant(100),
        avatarImageView->heightAnchor().constraintEqualToConstant(100),
        nameLabel->topAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 12),
        nameLabel->centerXAnchor().constraintEqualTo(centerXAnchor(), -10),
        authBadge->leadingAnchor().constraintEqualTo(nameLabel->trailingAnchor(), 4),
        authBadge->centerYAnchor().constraintEqualTo(nameLabel->centerYAnchor()),
        authBadge->widthAnchor().constraintEqualToConstant(20),
        authBadge->heightAnchor().constraintEqualToConstant(20),
        // A long name ends in an ellipsis before the margins, its seal still beside it.
        nameLabel->leadingAnchor().constraintGreaterThanOrEqualTo(leadingAnchor(), 20),
        authBadge->trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor(), -20),
        bioLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 8),
        bioLabel->leadingAnchor().constraintEqualTo(leadingAnchor(), 40),
        bioLabel->trailingAnchor().constraintEqualTo(trailingAnchor(), -40),
        statsStackView->topAnchor().constraintEqualTo(bioLabel->bottomAnchor(), 20),
        statsStackView->centerXAnchor().constraintEqualTo(centerXAnchor()),
        statsStackView->widthAnchor().constraintEqualToConstant(280),
        statsStackView->heightAnchor().constraintEqualToConstant(50),
        buttonRow->topAnchor().constraintEqualTo(statsStackView->bottomAnchor(), 20),
        buttonRow->centerXAnchor().constraintEqualTo(centerXAnchor()),
        buttonRow->widthAnchor().constraintEqualToConstant(200),
        buttonRow->heightAnchor().constraintEqualToConstant(40),
        buttonRow->bottomAnchor().constraintEqualTo(bottomAnchor(), -20),
    });
}

// The stack is 280 points wide with two gaps of 20, so each of the three columns gets (280 - 40) /
// 3 = 80 points.
void UserProfileHeaderView::setupStats() {
    statsStackView->setAxis(ui::LayoutAxis::Horizontal);
    statsStackView->setDistribution(ui::StackView::Distribution::FillEqually);
    statsStackView->setSpacing(20);
    // The values are finished display text, so nothing formats or abbreviates a number here.
    const std::pair<const char*, const char*> stats[] = {{"发帖", "128"}, {"粉丝", "10.2w"}, {"关注", "256"}};
    for (const auto& [title, value] : stats) statsStackView->addArrangedSubview(createStatView(title, value));
}

// Builds one column, the value above its title, and uses no member of the header. The labels are
// pinned from the top down and nothing ties them to the container's bottom, so the column takes
// its height from the 50-point stack rather than from its text.
std::shared_ptr<ui::View> UserProfileHeaderView::createStatView(const std::string& title,
                                                                const std::string& value) const {
    auto container = std::make_shared<ui::View>();
    auto valueLabel = std::make_shared<ui::Label>();
    valueLabel->setText(value);
    valueLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    valueLabel->setTextColor(AppColors::textPrimary());
    valueLabel->setTextAlignment(ui::TextAlignment::Center);
    auto titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText(title);
    titleLabel->setFont(ui::Font::systemFont(12));
    titleLabel->setTextColor(AppColors::textTertiary());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    valueLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(valueLabel);
    container->addSubview(titleLabel);
    ui::LayoutConstraint::activate({
        valueLabel->topAnchor().constraintEqualTo(container->topAnchor()),
        valueLabel->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
        titleLabel->topAnchor().constraintEqualTo(valueLabel->bottomAnchor(), 2),
        titleLabel->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
    });
    return container;
}

void UserProfileHeaderView::setupButtons() {
    for (const auto& button : {followButton, messageButton}) {
        // Half of the row's 40-point height, which gives the buttons fully round ends; it has to
        // follow that height if it changes.
        button->layer().setCornerRadius(20);
        button->titleLabel().setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    }
    // Gives the follow button its title and colours before configure runs, through the same method
    // that changes them later, so the two looks are defined in one place.
    updateFollowState(false);
    messageButton->setTitle("私信");
    messageButton->setTitleColor(AppColors::primary());
    messageButton->setBackgroundColor(AppColors::primary().withAlphaComponent(0.1));
    // The buttons live inside the header, so the header outlives every tap on them.
    followButton->addAction(
        [this](ui::Control&) {
            // Checked at the time of the tap, so the owner may set the callback after
            // construction; calling an empty std::function would throw.
            if (onFollowTapped) onFollowTapped();
        },
        ui::ControlEvent::TouchUpInside);
    messageButton->addAction(
        [this](ui::Control&) {
            if (onMessageTapped) onMessageTapped();
        },
        ui::ControlEvent::TouchUpInside);
}

void UserProfileHeaderView::configure(const UserItem& user, bool isFollowing) {
    // Only a missing value falls through to the next choice: a nickname that is present but empty
    // is still the one shown.
    nameLabel->setText(user.nickname ? *user.nickname : user.username ? *user.username : "用户");
    bioLabel->setText(user.bio.value_or("这个人很懒，什么都没写"));
    // The seal gets its image only here, but its 20-point box takes part in the layout either way,
    // so the name keeps its place with or without a badge.
    if (user.authType) {
        authBadge->setImage(ui::Image::systemName("checkmark.seal.fill"));
        // The purple level's own shade stands out at only 2.7:1 from the header: its neon shade reads.
        authBadge->setTintColor(*user.authType == "purple" ? AppColors::neonPurple()
                                                           : AppColors::getAuthColor(*user.authType));
    }
    updateFollowState(isFollowing);
}

// Sets title, title colour and background on each call, so switching in either direction leaves
// nothing of the other look behind. The flag is not stored: the caller keeps the state and must
// pass it again after a change.
void UserProfileHeaderView::updateFollowState(bool isFollowing) {
    followButton->setTitle(isFollowing ? "已关注" : "关注");
    followButton->setTitleColor(isFollowing ? AppColors::textPrimary() : ui::Color::white());
    followButton->setBackgroundColor(isFollowing ? AppColors::surfaceVariant() : AppColors::primaryDark());
}

} // namespace OtherUserProfile
