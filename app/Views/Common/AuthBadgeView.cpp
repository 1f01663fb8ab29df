/*
 * Draws a verification level as a tinted symbol with a letter over it, on a faint wash of the same
 * colour. setAuthType stores the level, and updateStyle then takes colour, symbol and text from
 * the table in getBadgeStyle. setSize stores the side and changes just the icon's two constraints
 * and the corner radius. The view starts hidden and without a border; the first setAuthType brings
 * both into line with the level.
 */
#include "Views/Common/AuthBadgeView.h"

#include <optional>
#include <string>

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

struct AuthBadgeView::BadgeStyle {
    ui::Color color;
    std::shared_ptr<ui::Image> icon;
    std::string text;
};

AuthBadgeView::AuthBadgeView() : AuthBadgeView(ui::Rect{}) {}

AuthBadgeView::AuthBadgeView(const ui::Rect& frame)
    : View(frame),
      badgeLabel(std::make_shared<ui::Label>()),
      iconImageView(std::make_shared<ui::ImageView>()) {
    setupView();
}

AuthBadgeView::~AuthBadgeView() = default;

void AuthBadgeView::setAuthType(AuthType type) {
    currentAuthType = type;
    updateStyle();
}

void AuthBadgeView::setSize(double size) {
    currentSize = size;
    updateSizeConstraints();
}

void AuthBadgeView::setupView() {
    setBackgroundColor(ui::Color::clear());
    setHidden(true);

    addSubview(iconImageView);
    // Added after the icon, so the letter is drawn above it; both are centred on the same point.
    addSubview(badgeLabel);

    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The white here and on the label lasts until the first updateStyle, which gives both the
    // level's colour.
    iconImageView->setTintColor(ui::Color::white());
    iconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);

    badgeLabel->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
    badgeLabel->setTextColor(ui::Color::white());
    badgeLabel->setTextAlignment(ui::TextAlignment::Center);
    badgeLabel->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Kept as members so that updateSizeConstraints can change their constants in place;
    // activating a second pair with another size would conflict with these.
    iconWidth = iconImageView->widthAnchor().constraintEqualToConstant(currentSize);
    iconHeight = iconImageView->heightAnchor().constraintEqualToConstant(currentSize);
    ui::LayoutConstraint::activate({
        iconImageView->centerXAnchor().constraintEqualTo(centerXAnchor()),
        iconImageView->centerYAnchor().constraintEqualTo(centerYAnchor()),
        iconWidth,
        iconHeight,
        badgeLabel->centerXAnchor().constraintEqualTo(centerXAnchor()),
        badgeLabel->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

AuthBadgeView::BadgeStyle AuthBadgeView::getBadgeStyle(AuthType type) {
    const auto symbol = [](const char* name) { return ui::Image::systemName(name); };
    switch (type) {
    case AuthType::none: return {ui::Color::clear(), nullptr, ""};
    case AuthType::yellow: return {AppColors::authYellow(), symbol("star.fill"), "V"};
    case AuthType::gold: return {AppColors::authGold(), symbol("crown.fill"), "V"};
    case AuthType::purple: return {AppColors::authPurple(), symbol("mic.fill"), "V"};
    case AuthType::red: return {AppColors::authRed(), symbol("trophy.fill"), "V"};
    case AuthType::blue: return {AppColors::authBlue(), symbol("checkmark.seal.fill"), "V"};
    }
    // A value the switch doesn't list gets the same empty style as none.
    return {ui::Color::clear(), nullptr, ""};
}

void AuthBadgeView::updateStyle() {
    setHidden(currentAuthType == AuthType::none);
    const BadgeStyle style = getBadgeStyle(currentAuthType);

    // A faint wash of the level's colour; none stays fully clear rather than a faint black.
    setBackgroundColor(currentAuthType == AuthType::none ? ui::Color::clear() : style.color.withAlphaComponent(0.2));
    layer().setBorderWidth(1.5);
    layer().setBorderColor(style.color);
    // Half the side, so the default 24 gives a radius of 12. It is set here as well as in
    // updateSizeConstraints because a badge whose size is never changed gets its radius only from
    // this line.
    layer().setCornerRadius(currentSize / 2);

    iconImageView->setImage(style.icon);
    iconImageView->setTintColor(style.color);

    badgeLabel->setText(style.text);
    badgeLabel->setTextColor(style.color);
}

void AuthBadgeView::updateSizeConstraints() {
    iconWidth->setConstant(currentSize);
    iconHeight->setConstant(currentSize);
    layer().setCornerRadius(currentSize / 2);
}
