/*
 * Lays out one certification level as a centred column in a card that fills the whole grid item.
 * The fixed look is set once at construction, and `configure` then sets the badge, the texts and
 * the status colour, so a reused cell keeps nothing of the level it showed before. The cell does
 * not decide which level is held and has no tap handling here: the caller passes `isCurrent`, and
 * "立即申请" is a label, not a button.
 */
#include "Views/Profile/ProfileAuthTypeCell.h"

#include "Constants/AppColors.h"
#include "Views/Common/AuthBadgeView.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace AuthCenter {

ProfileAuthTypeCell::ProfileAuthTypeCell()
    : cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      badgeView(std::make_shared<AuthBadgeView>()),
      titleLabel(std::make_shared<ui::Label>()),
      descriptionLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()) {
    setupView();
}

ProfileAuthTypeCell::~ProfileAuthTypeCell() = default;

void ProfileAuthTypeCell::setupView() {
    ui::View& content = contentView();
    badgeView->setSize(40);
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    titleLabel->setTextColor(AppColors::textPrimary());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    descriptionLabel->setFont(ui::Font::systemFont(12));
    descriptionLabel->setTextColor(AppColors::textSecondary());
    descriptionLabel->setTextAlignment(ui::TextAlignment::Center);
    // Two lines at most, since the item's height is set from outside and cannot grow with a long
    // requirement.
    descriptionLabel->setNumberOfLines(2);
    statusLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    statusLabel->setTextAlignment(ui::TextAlignment::Center);

    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{badgeView, titleLabel, descriptionLabel, statusLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(view);
    }
    // The badge, title and description hang from the top while the status stands on the bottom,
    // with no constraint between the two groups. The item's height must therefore leave room: the
    // title starts at 16 + 40 + 12 = 68, and with a title of 20, a description of 30 and a status
    // of 15 the column needs 68 + 20 + 8 + 30 + 15 + 12 = 153.
    ui::LayoutConstraint::activate({
        cardView->topAnchor().constraintEqualTo(content.topAnchor()),
        cardView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        cardView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        cardView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        badgeView->topAnchor().constraintEqualTo(cardView->topAnchor(), 16),
        badgeView->centerXAnchor().constraintEqualTo(cardView->centerXAnchor()),
        badgeView->widthAnchor().constraintEqualToConstant(40),
        badgeView->heightAnchor().constraintEqualToConstant(40),
        titleLabel->topAnchor().constraintEqualTo(badgeView->bottomAnchor(), 12),
        titleLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 8),
        titleLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -8),
        descriptionLabel->topAnchor().constraintEqualTo(titleLabel->bottomAnchor(), 8),
        descriptionLabel->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 8),
        descriptionLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -8),
        statusLabel->centerXAnchor().constraintEqualTo(cardView->centerXAnchor()),
        statusLabel->bottomAnchor().constraintEqualTo(cardView->bottomAnchor(), -12),
    });
}

// Name, badge and requirements are derived from `type` alone; `isCurrent` affects nothing but the
// status line.
void ProfileAuthTypeCell::configure(AuthType type, bool isCurrent) {
    badgeView->setAuthType(type);
    titleLabel->setText(displayName(type));
    // Kept in a local so that the list is fetched once for both the check and the read. `front()`
    // on an empty vector is undefined, so a level without requirements shows a general hint
    // instead.
    const std::vector<std::string> needs = requirements(type);
    descriptionLabel->setText(needs.empty() ? "点击查看详情" : needs.front());
    // Text and colour hang on the same flag and must change together, or a level still open would
    // look like the one held.
    statusLabel->setText(isCurrent ? "已认证" : "立即申请");
    statusLabel->setTextColor(isCurrent ? AppColors::success() : AppColors::cyberCyan());
}

} // namespace AuthCenter
