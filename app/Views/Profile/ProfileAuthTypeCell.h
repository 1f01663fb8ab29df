#pragma once

#include <memory>

#include "Models/AuthType.h"
#include "platform/ui/lists/CollectionViewCell.h"

class AuthBadgeView;
class TechCardView;

namespace ui {
class Label;
}

namespace AuthCenter {

// One level that can be applied for: its badge, name, first requirement, and whether it is the
// level held ("已认证") or open ("立即申请").
class ProfileAuthTypeCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "ProfileAuthTypeCell";

    ProfileAuthTypeCell();
    ~ProfileAuthTypeCell() override;

    void configure(AuthType type, bool isCurrent);

private:
    void setupView();

    std::shared_ptr<TechCardView> cardView;
    std::shared_ptr<AuthBadgeView> badgeView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> statusLabel;
};

} // namespace AuthCenter
