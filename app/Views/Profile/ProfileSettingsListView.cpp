/*
 * Builds a card of tappable settings rows, all of it during construction. The list walks its item
 * table once, making one row per entry and a separator between neighbours. A tap travels from the
 * row's gesture recognizer to the row's onTap, which the list has filled with a closure carrying
 * that row's type, and from there to the list's onItemTapped. With no callback set, a tap does
 * nothing.
 */
#include "Views/Profile/ProfileSettingsListView.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Profile/ProfileCardStyle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace Profile {

ProfileSettingsItemView::ProfileSettingsItemView(const std::string& icon, const std::string& title) {
    setupUI(icon, title);
}

ProfileSettingsItemView::~ProfileSettingsItemView() = default;

void ProfileSettingsItemView::setupUI(const std::string& icon, const std::string& title) {
    setUserInteractionEnabled(true);
    // onTap is read when the tap arrives, not here, because the list assigns it only after the row
    // has been constructed.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onTap) onTap();
    }));
    auto iconView = std::make_shared<ui::ImageView>(ui::Image::systemName(icon));
    iconView->setTintColor(AppColors::textSecondary());
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText(title);
    titleLabel->setFont(AppFonts::body());
    titleLabel->setTextColor(AppColors::textPrimary());
    auto chevron = std::make_shared<ui::ImageView>(ui::Image::systemName("chevron.right"));
    chevron->setTintColor(AppColors::textTertiary());
    chevron->setContentMode(ui::ContentMode::ScaleAspectFit);
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{iconView, titleLabel, chevron}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
    // No fixed row height: the title's 16-point insets decide it, so a title 20 points tall gives
    // a row of 16 + 20 + 16 = 52. Icon and chevron are only centred and do not stretch the row.
    ui::LayoutConstraint::activate({
        iconView->widthAnchor().constraintEqualToConstant(24),
        iconView->heightAnchor().constraintEqualToConstant(24),
        iconView->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        iconView->centerYAnchor().constraintEqualTo(centerYAnchor()),
        titleLabel->leadingAnchor().constraintEqualTo(iconView->trailingAnchor(), 12),
        titleLabel->centerYAnchor().constraintEqualTo(centerYAnchor()),
        titleLabel->topAnchor().constraintEqualTo(topAnchor(), 16),
        titleLabel->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
        chevron->widthAnchor().constraintEqualToConstant(16),
        chevron->heightAnchor().constraintEqualToConstant(16),
        chevron->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        chevron->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

// The order of this table is the order on screen. setupUI reads it, so it has to be filled before
// the constructor body runs.
ProfileSettingsListView::ProfileSettingsListView()
    : stackView(std::make_shared<ui::StackView>()),
      items({
          {ProfileSettingsType::account, "lock.shield.fill", "账号安全"},
          {ProfileSettingsType::notification, "bell.fill", "通知设置"},
          {ProfileSettingsType::privacy, "hand.raised.fill", "隐私设置"},
          {ProfileSettingsType::about, "info.circle.fill", "关于我们"},
      }) {
    setupUI();
}

ProfileSettingsListView::~ProfileSettingsListView() = default;

void ProfileSettingsListView::setupUI() {
    applyCardLook(*this);
    stackView->setAxis(ui::LayoutAxis::Vertical);
    stackView->setSpacing(0);
    stackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(stackView);

    for (std::size_t index = 0; index < items.size(); ++index) {
        auto row = std::make_shared<ProfileSettingsItemView>(items[index].icon, items[index].title);
        // The rows live inside the list, so the list outlives every tap on them.
        row->onTap = [this, type = items[index].type] {
            // The type was copied into the closure when the row was made, so the tap does not
            // depend on the loop's index.
            if (onItemTapped) onItemTapped(type);
        };
        stackView->addArrangedSubview(row);
        // With four items, separators follow indexes 0, 1 and 2; at index 3 the test 4 < 4 fails
        // and the last row gets none.
        if (index + 1 < items.size()) stackView->addArrangedSubview(createSeparator());
    }

    ui::LayoutConstraint::activate({
        stackView->topAnchor().constraintEqualTo(topAnchor()),
        stackView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        stackView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        stackView->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });
}

std::shared_ptr<ui::View> ProfileSettingsListView::createSeparator() const {
    auto separator = std::make_shared<ui::View>();
    separator->setBackgroundColor(AppColors::divider());
    // The stack adds no spacing, so this half point is the whole gap: four rows of 52 and three
    // separators make 209.5.
    separator->heightAnchor().constraintEqualToConstant(0.5)->setActive(true);
    return separator;
}

} // namespace Profile
