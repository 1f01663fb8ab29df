/*
 * Shows a user's avatar, name, bio and two badges on a card with a settings button. The
 * constructor lays everything out with the badges hidden; afterwards configure fills the card from
 * a user record, or showUnavailable puts it back to placeholders. Either may follow the other,
 * because each sets the name, bio and badge visibility anew. Both cancel avatarLoad before
 * touching the avatar, so that a picture still being fetched for the earlier state does not land
 * on the new one. Taps on the avatar and the button are passed to the owner's callbacks.
 */
#include "Views/Profile/ProfileUserCardView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/UserModels.h"
#include "Utils/NumberText.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Profile/ProfileCardStyle.h"
#include "platform/core/URL.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/views/Window.h"

namespace Profile {

namespace {
// In points. It sets both the avatar's constraints and the pixel size asked of the fetcher; the
// corner radius in setupUI is half of it and has to change with it.
constexpr double cardAvatarSize = 80;
} // namespace

ProfileUserCardView::ProfileUserCardView()
    : avatarImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      bioLabel(std::make_shared<ui::Label>()),
      vipBadge(std::make_shared<ui::ImageView>()),
      authBadge(std::make_shared<ui::ImageView>()),
      settingsButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

ProfileUserCardView::~ProfileUserCardView() = default;

void ProfileUserCardView::setupUI() {
    applyCardLook(*this);

    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatarImageView->setClipsToBounds(true);
    // Half of the 80-point side, which turns the square into a circle. The clipping set above
    // makes the picture follow that outline.
    avatarImageView->layer().setCornerRadius(40);
    avatarImageView->layer().setBorderWidth(2);
    avatarImageView->layer().setBorderColor(AppColors::primary());

    // The crown and the seal show only what a loaded profile says.
    vipBadge->setHidden(true);
    authBadge->setHidden(true);
    vipBadge->setImage(ui::Image::systemName("crown.fill"));
    vipBadge->setTintColor(AppColors::accentGold());
    authBadge->setImage(ui::Image::systemName("checkmark.seal.fill"));
    authBadge->setTintColor(AppColors::primary());

    nameLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Bold));
    nameLabel->setTextColor(AppColors::textPrimary());
    nameLabel->setNumberOfLines(1);
    bioLabel->setFont(AppFonts::body());
    bioLabel->setTextColor(AppColors::textSecondary());
    bioLabel->setNumberOfLines(2);

    settingsButton->setImage(ui::Image::systemName("gearshape.fill"));
    settingsButton->setTintColor(AppColors::textSecondary());

    // The avatar comes first so that the badges, added after it, are drawn over its edge. They are
    // children of the card rather than of the avatar, whose clipping would cut off the parts that
    // stick out.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{avatarImageView, vipBadge, authBadge,
                                                                             nameLabel, bioLabel, settingsButton}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }

    avatarImageView->setUserInteractionEnabled(true);
    avatarImageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onAvatarTapped) onAvatarTapped();
    }));
    // Like the avatar's handler, this reads its callback at tap time, so the owner can set or
    // replace it after construction.
    settingsButton->addAction(
        [this](ui::Control&) {
            if (onSettingsTapped) onSettingsTapped();
        },
        ui::ControlEvent::TouchUpInside);

    // The last constraint sets the card's height from the avatar alone: 16 + 80 + 16 = 112. Name
    // and bio are placed inside that height and do not stretch it.
    ui::LayoutConstraint::activate({
        avatarImageView->widthAnchor().constraintEqualToConstant(cardAvatarSize),
        avatarImageView->heightAnchor().constraintEqualToConstant(cardAvatarSize),
        avatarImageView->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        avatarImageView->topAnchor().constraintEqualTo(topAnchor(), 16),
        vipBadge->widthAnchor().constraintEqualToConstant(20),
        vipBadge->heightAnchor().constraintEqualToConstant(20),
        vipBadge->topAnchor().constraintEqualTo(avatarImageView->topAnchor(), -4),
        vipBadge->trailingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 4),
        authBadge->widthAnchor().constraintEqualToConstant(20),
        authBadge->heightAnchor().constraintEqualToConstant(20),
        authBadge->bottomAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), -2),
        authBadge->trailingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 2),
        nameLabel->leadingAnchor().constraintEqualTo(avatarImageView->trailingAnchor(), 16),
        nameLabel->topAnchor().constraintEqualTo(avatarImageView->topAnchor(), 8),
        nameLabel->trailingAnchor().constraintLessThanOrEqualTo(settingsButton->leadingAnchor(), -8),
        bioLabel->leadingAnchor().constraintEqualTo(nameLabel->leadingAnchor()),
        bioLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 8),
        bioLabel->trailingAnchor().constraintLessThanOrEqualTo(settingsButton->leadingAnchor(), -8),
        settingsButton->widthAnchor().constraintEqualToConstant(44),
        settingsButton->heightAnchor().constraintEqualToConstant(44),
        settingsButton->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        settingsButton->topAnchor().constraintEqualTo(topAnchor(), 16),
        bottomAnchor().constraintEqualTo(avatarImageView->bottomAnchor(), 16),
    });
}

void ProfileUserCardView::configure(const UserItem& user) {
    // A nickname wins over a username, and the general word is used only when both are absent.
    nameLabel->setText(user.nickname ? *user.nickname : user.username ? *user.username : "用户");
    bioLabel->setText(user.bio.value_or("这个人很懒，什么都没写"));

    // Comes before the branch because the placeholder case needs it too: otherwise an earlier
    // user's picture could arrive later and replace the placeholder.
    avatarLoad.cancel();
    // Only an absolute URL is fetched. A missing avatar, text that does not parse and a relative
    // path such as "/a.png" all end at the placeholder icon.
    const std::optional<core::URL> address = user.avatar ? core::URL::parse(*user.avatar) : std::nullopt;
    if (address && address->isAbsolute()) {
        loadImage(*user.avatar);
    } else {
        avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
        avatarImageView->setTintColor(AppColors::textTertiary());
    }

    // An absent level counts as 0, and 0 or less hides the crown. Level 3 shows it, tinted with
    // the colour for 3.
    const int64_t level = user.vipLevel.value_or(0);
    vipBadge->setHidden(level <= 0);
    if (level > 0) vipBadge->setTintColor(AppColors::getVipColor(static_cast<int>(level)));

    // Visibility rests on verifiedAt alone; authType only picks the colour, so a type without a
    // verification date tints a seal that stays hidden.
    authBadge->setHidden(!user.verifiedAt);
    if (user.authType) authBadge->setTintColor(AppColors::getAuthColor(*user.authType));
}

void ProfileUserCardView::showUnavailable() {
    avatarLoad.cancel();
    // A name not had reads as not known; the failure page below says why, once.
    nameLabel->setText(unknownText);
    bioLabel->setText("");
    avatarImageView->setImage(ui::Image::systemName("person.circle.fill"));
    avatarImageView->setTintColor(AppColors::textTertiary());
    // An earlier configure may have shown the badges, so they are hidden again here.
    vipBadge->setHidden(true);
    authBadge->setHidden(true);
}

// Asks for the picture at the avatar's size in screen pixels: 80 points on a screen of scale 3
// means 240 by 240. The callback is registered with avatarLoad, which lets a later configure or
// showUnavailable cancel it, and is tied to the card's lifetime because it uses a bare this.
void ProfileUserCardView::loadImage(const std::string& url) {
    ui::ImageFetcher::shared().fetch(url, ui::Screen::main().pixels({cardAvatarSize, cardAvatarSize}),
                                     whileAlive(*this, avatarLoad.begin([this](std::shared_ptr<ui::Image> image) {
                                         if (image) avatarImageView->setImage(std::move(image));
                                     })));
}

} // namespace Profile
