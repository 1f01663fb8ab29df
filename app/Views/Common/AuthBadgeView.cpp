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
    : View(frame), badgeLabel_(std::make_shared<ui::Label>()), iconImageView_(std::make_shared<ui::ImageView>())
{
    setupView();
}

AuthBadgeView::~AuthBadgeView() = default;

void AuthBadgeView::setAuthType(AuthType type)
{
    authType_ = type;
    updateStyle();
}

void AuthBadgeView::setSize(double size)
{
    size_ = size;
    updateSizeConstraints();
}

void AuthBadgeView::setupView()
{
    setBackgroundColor(ui::Color::clear());
    setHidden(true);

    addSubview(iconImageView_);
    addSubview(badgeLabel_);

    iconImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImageView_->setTintColor(ui::Color::white());
    iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);

    badgeLabel_->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
    badgeLabel_->setTextColor(ui::Color::white());
    badgeLabel_->setTextAlignment(ui::TextAlignment::Center);
    badgeLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);

    iconWidth_ = iconImageView_->widthAnchor().constraintEqualToConstant(size_);
    iconHeight_ = iconImageView_->heightAnchor().constraintEqualToConstant(size_);
    ui::LayoutConstraint::activate({
        iconImageView_->centerXAnchor().constraintEqualTo(centerXAnchor()),
        iconImageView_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        iconWidth_,
        iconHeight_,
        badgeLabel_->centerXAnchor().constraintEqualTo(centerXAnchor()),
        badgeLabel_->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

AuthBadgeView::BadgeStyle AuthBadgeView::getBadgeStyle(AuthType type)
{
    const auto symbol = [](const char* name) { return ui::Image::systemName(name); };
    switch (type) {
    case AuthType::none:
        return {ui::Color::clear(), nullptr, ""};
    case AuthType::yellow:
        return {AppColors::authYellow(), symbol("star.fill"), "V"};
    case AuthType::gold:
        return {AppColors::authGold(), symbol("crown.fill"), "V"};
    case AuthType::purple:
        return {AppColors::authPurple(), symbol("mic.fill"), "V"};
    case AuthType::red:
        return {AppColors::authRed(), symbol("trophy.fill"), "V"};
    case AuthType::blue:
        return {AppColors::authBlue(), symbol("checkmark.seal.fill"), "V"};
    }
    return {ui::Color::clear(), nullptr, ""};
}

void AuthBadgeView::updateStyle()
{
    setHidden(authType_ == AuthType::none);
    const BadgeStyle style = getBadgeStyle(authType_);

    // A faint wash of the level's colour; none stays fully clear rather than a faint black.
    setBackgroundColor(authType_ == AuthType::none ? ui::Color::clear() : style.color.withAlphaComponent(0.2));
    layer().setBorderWidth(1.5);
    layer().setBorderColor(style.color);
    layer().setCornerRadius(size_ / 2);

    iconImageView_->setImage(style.icon);
    iconImageView_->setTintColor(style.color);

    badgeLabel_->setText(style.text);
    badgeLabel_->setTextColor(style.color);
}

void AuthBadgeView::updateSizeConstraints()
{
    iconWidth_->setConstant(size_);
    iconHeight_->setConstant(size_);
    layer().setCornerRadius(size_ / 2);
}
