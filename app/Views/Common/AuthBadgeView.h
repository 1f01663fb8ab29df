#pragma once

#include <memory>

#include "Models/AuthType.h"
#include "platform/ui/views/View.h"

namespace ui {
class ImageView;
class Label;
class LayoutConstraint;
} // namespace ui

// A small round badge showing a verification level's colour and symbol with a "V", hidden for
// `none`. Whoever places it gives it its width and height; placed at size × size it is a circle.
class AuthBadgeView : public ui::View {
public:
    AuthBadgeView();
    explicit AuthBadgeView(const ui::Rect& frame);
    ~AuthBadgeView() override;

    AuthType authType() const { return currentAuthType; }
    // Restyles at every assignment, of the same level too.
    void setAuthType(AuthType type);
    // The icon's side in points (default 24); the corners round to half of it. Does not restyle.
    double size() const { return currentSize; }
    void setSize(double size);

private:
    struct BadgeStyle;

    void setupView();
    void updateStyle();
    static BadgeStyle getBadgeStyle(AuthType type);
    void updateSizeConstraints();

    std::shared_ptr<ui::Label> badgeLabel;
    std::shared_ptr<ui::ImageView> iconImageView;
    AuthType currentAuthType = AuthType::none;
    double currentSize = 24;
    std::shared_ptr<ui::LayoutConstraint> iconWidth;
    std::shared_ptr<ui::LayoutConstraint> iconHeight;
};
