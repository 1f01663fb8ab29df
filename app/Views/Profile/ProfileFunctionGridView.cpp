/*
 * Builds a card of icon-and-title entries in rows of three and reports a tap on one of them as its
 * ProfileFunctionType. The constructor fills the entry table first, because setupUI then cuts that
 * table into horizontal stacks inside one vertical stack. A tap goes from the entry's gesture
 * recognizer to its onTap, which the grid has bound to onItemTapped; either may be unset, and the
 * tap then has no effect.
 */
#include "Views/Profile/ProfileFunctionGridView.h"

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

namespace {
// Both the step from one row to the next and the length limit of a row, so the two cannot drift
// apart.
constexpr std::size_t columns = 3;
} // namespace

ProfileFunctionItemView::ProfileFunctionItemView(const std::string& icon, const std::string& title,
                                                 const ui::Color& color) {
    setupUI(icon, title, color);
}

ProfileFunctionItemView::~ProfileFunctionItemView() = default;

void ProfileFunctionItemView::setupUI(const std::string& icon, const std::string& title, const ui::Color& color) {
    setUserInteractionEnabled(true);
    // onTap is read when the tap comes, not when the recognizer is made, so the grid can set it
    // after the entry is built.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (onTap) onTap();
    }));
    auto imageView = std::make_shared<ui::ImageView>(ui::Image::systemName(icon));
    imageView->setTintColor(color);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText(title);
    titleLabel->setFont(AppFonts::caption());
    titleLabel->setTextColor(AppColors::textSecondary());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(imageView);
    addSubview(titleLabel);
    // The chain from top to bottom gives the entry its height: 12 + 28 + 8 + 12 = 60 points plus
    // the title's own height.
    ui::LayoutConstraint::activate({
        imageView->widthAnchor().constraintEqualToConstant(28),
        imageView->heightAnchor().constraintEqualToConstant(28),
        imageView->topAnchor().constraintEqualTo(topAnchor(), 12),
        imageView->centerXAnchor().constraintEqualTo(centerXAnchor()),
        titleLabel->topAnchor().constraintEqualTo(imageView->bottomAnchor(), 8),
        titleLabel->centerXAnchor().constraintEqualTo(centerXAnchor()),
        titleLabel->bottomAnchor().constraintEqualTo(bottomAnchor(), -12),
    });
}

// The order of this table is the order on screen. Each type stands beside its own icon and title,
// so moving a line moves the entry without changing what its tap reports.
ProfileFunctionGridView::ProfileFunctionGridView()
    : stackView(std::make_shared<ui::StackView>()),
      items({
          {ProfileFunctionType::collection, "heart.fill", "收藏", AppColors::danger()},
          {ProfileFunctionType::history, "clock.fill", "历史", AppColors::textSecondary()},
          {ProfileFunctionType::wallet, "wallet.fill", "钱包", AppColors::accentGold()},
          {ProfileFunctionType::orders, "doc.text.fill", "订单", AppColors::primary()},
          {ProfileFunctionType::customerService, "headphones", "客服", AppColors::accentGreen()},
          // Purple in the neon shade: the deeper accent stands out at only 2.3:1 from the card.
          {ProfileFunctionType::help, "questionmark.circle.fill", "帮助", AppColors::neonPurple()},
          {ProfileFunctionType::certification, "person.badge.shield.checkmark", "认证", AppColors::primary()},
          {ProfileFunctionType::steamBind, "link.circle.fill", "Steam", AppColors::accentGold()},
          {ProfileFunctionType::pointsMall, "gift.fill", "积分商城", AppColors::danger()},
          {ProfileFunctionType::creator, "star.circle.fill", "创作者中心", AppColors::neonPurple()},
          {ProfileFunctionType::dataCenter, "chart.bar.fill", "数据中心", AppColors::cyberCyan()},
      }) {
    setupUI();
}

ProfileFunctionGridView::~ProfileFunctionGridView() = default;

void ProfileFunctionGridView::setupUI() {
    applyCardLook(*this);
    stackView->setAxis(ui::LayoutAxis::Vertical);
    stackView->setSpacing(0);
    stackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(stackView);

    // With the eleven entries, first takes 0, 3, 6 and 9. In the last round std::min stops the row
    // at 11 instead of 12, so it holds entries 9 and 10.
    for (std::size_t first = 0; first < items.size(); first += columns) {
        auto row = std::make_shared<ui::StackView>();
        row->setAxis(ui::LayoutAxis::Horizontal);
        row->setDistribution(ui::StackView::Distribution::FillEqually);
        row->setSpacing(0);
        for (std::size_t index = first; index < std::min(first + columns, items.size()); ++index) {
            const Item& item = items[index];
            auto entry = std::make_shared<ProfileFunctionItemView>(item.icon, item.title, item.color);
            // The entries live inside the grid, so the grid outlives every tap on them.
            entry->onTap = [this, type = item.type] {
                // The type is copied into the closure, so the report does not depend on the loop's
                // item.
                if (onItemTapped) onItemTapped(type);
            };
            row->addArrangedSubview(entry);
        }
        stackView->addArrangedSubview(row);
    }

    // The 16 here adds to the entry's own 12, so the first row's icons begin 28 below the card's
    // top edge.
    ui::LayoutConstraint::activate({
        stackView->topAnchor().constraintEqualTo(topAnchor(), 16),
        stackView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        stackView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        stackView->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
    });
}

} // namespace Profile
