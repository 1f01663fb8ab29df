/*
 * Builds the row cards in two steps: the base class lays out the icon, title, second line and
 * chevron and wires the tap, then a subclass's constructor sets the second line's font and, where
 * it is fixed, its text. The verification card leaves that text to `configure`, so it must be
 * called before the card says anything about the user.
 */
#include "Views/Profile/ProfileAuthCardView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Profile/ProfileCardStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace Profile {

ProfileRowCardView::ProfileRowCardView(const char* symbol, const char* title)
    : iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      secondLabel(std::make_shared<ui::Label>()),
      arrowImageView(std::make_shared<ui::ImageView>()) {
    setupUI(symbol, title);
}

ProfileRowCardView::~ProfileRowCardView() = default;

void ProfileRowCardView::setupUI(const char* symbol, const char* title) {
    setUserInteractionEnabled(true);
    // `onTap` is looked up at the tap, not copied here, so the owner can set or replace it after
    // construction; while it is empty a tap does nothing. The recogniser belongs to this view, so
    // it can capture `this` plainly.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onTap) onTap();
    }));
    applyCardLook(*this);

    iconView->setImage(ui::Image::systemName(symbol));
    iconView->setTintColor(AppColors::primary());
    titleLabel->setText(title);
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    titleLabel->setTextColor(AppColors::textPrimary());
    // Just the default colour: font and text are left to the subclass, and `configure` replaces
    // the colour on the verification card.
    secondLabel->setTextColor(AppColors::textSecondary());
    arrowImageView->setImage(ui::Image::systemName("chevron.right"));
    arrowImageView->setTintColor(AppColors::textTertiary());

    // The element type is spelled out because the list mixes image views and labels, from which
    // `auto` could deduce no common type.
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{iconView, titleLabel, secondLabel, arrowImageView}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
    ui::LayoutConstraint::activate({
        iconView->widthAnchor().constraintEqualToConstant(24),
        iconView->heightAnchor().constraintEqualToConstant(24),
        iconView->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        iconView->centerYAnchor().constraintEqualTo(centerYAnchor()),
        titleLabel->leadingAnchor().constraintEqualTo(iconView->trailingAnchor(), 12),
        titleLabel->topAnchor().constraintEqualTo(topAnchor(), 16),
        secondLabel->leadingAnchor().constraintEqualTo(titleLabel->leadingAnchor()),
        secondLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 4),
        secondLabel->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
        arrowImageView->widthAnchor().constraintEqualToConstant(16),
        arrowImageView->heightAnchor().constraintEqualToConstant(16),
        arrowImageView->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        arrowImageView->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

ProfileAuthCardView::ProfileAuthCardView() : ProfileRowCardView("checkmark.seal.fill", "认证状态") {
    secondLabel->setFont(AppFonts::body());
}

ProfileAuthCardView::~ProfileAuthCardView() = default;

// Can be called again as the state changes: both branches set the second line's text and colour,
// so neither is left over from the call before. `authType` is read for a verified user and ignored
// otherwise.
void ProfileAuthCardView::configure(bool isVerified, const std::optional<std::string>& authType) {
    if (isVerified) {
        secondLabel->setText("已认证");
        secondLabel->setTextColor(AppColors::success());
        iconView->setTintColor(AppColors::getAuthColor(authType.value_or("")));
    } else {
        secondLabel->setText("未认证");
        secondLabel->setTextColor(AppColors::textTertiary());
    }
}

// The second line is fixed here, so this card needs no `configure`; its owner has just `onTap` to
// set.
ProfileDataBoardView::ProfileDataBoardView() : ProfileRowCardView("chart.bar.fill", "数据看板") {
    secondLabel->setFont(AppFonts::caption());
    secondLabel->setText("查看您的数据统计");
}

ProfileDataBoardView::~ProfileDataBoardView() = default;

} // namespace Profile
