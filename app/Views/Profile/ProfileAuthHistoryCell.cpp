/*
 * Shows one certification application in a card and works out how tall its row must be. `height`
 * runs the same `configure` and the same constraints on a hidden cell of its own, so the measured
 * height follows the real layout, and a change to fonts or spacing in `setupView` reaches both.
 * `configure` sets each part that varies between applications, which is what lets both reused rows
 * and the measuring cell go from one application to the next.
 */
#include "Views/Profile/ProfileAuthHistoryCell.h"

#include <algorithm>
#include <cmath>

#include "Constants/AppColors.h"
#include "Models/CertificationModels.h"
#include "Views/Common/AuthBadgeView.h"
#include "Views/Common/TechCardView.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace AuthCenter {

namespace {

// The switch has no default, so a compiler that checks enum switches can point at a status added
// later. States still in progress leave the switch and share the warning colour with a value
// outside the enum.
const ui::Color& statusColor(AuthApplicationStatus status) {
    switch (status) {
    case AuthApplicationStatus::approved: return AppColors::success();
    case AuthApplicationStatus::rejected:
    case AuthApplicationStatus::frozen: return AppColors::danger();
    case AuthApplicationStatus::pending:
    case AuthApplicationStatus::reviewing: break;
    }
    return AppColors::warning();
}

} // namespace

// Here `reuseIdentifier` is the parameter, which hides the class constant of the same name; in
// `height` the name means the constant.
ProfileAuthHistoryCell::ProfileAuthHistoryCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      badgeView(std::make_shared<AuthBadgeView>()),
      authTypeLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      dateLabel(std::make_shared<ui::Label>()),
      reasonLabel(std::make_shared<ui::Label>()) {
    setupView();
}

ProfileAuthHistoryCell::~ProfileAuthHistoryCell() = default;

void ProfileAuthHistoryCell::setupView() {
    setBackgroundColor(ui::Color::clear());
    contentView().setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    badgeView->setSize(36);
    authTypeLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Semibold));
    authTypeLabel->setTextColor(AppColors::textPrimary());
    statusLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    dateLabel->setFont(ui::Font::systemFont(12));
    dateLabel->setTextColor(AppColors::textTertiary());
    reasonLabel->setFont(ui::Font::systemFont(12));
    reasonLabel->setTextColor(AppColors::textSecondary());
    // Zero means no limit on lines: the reason wraps as far as it needs, and this is what makes
    // rows differ in height.
    reasonLabel->setNumberOfLines(0);

    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{badgeView, authTypeLabel, statusLabel,
                                                                             dateLabel, reasonLabel}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(view);
    }
    // Top to bottom, the fixed gaps add up to 8 + 16 + 4 + 8 + 12 + 8 = 56, with the texts on top
    // of that. The last label is held at least 12 above the card's bottom and not exactly there,
    // so a row at the standard height can have spare space below it. The reason is pinned on both
    // sides because its width decides where it wraps: in a table 375 wide it gets 343 - 64 - 16 =
    // 263.
    ui::LayoutConstraint::activate({
        cardView->topAnchor().constraintEqualTo(content.topAnchor(), 8),
        cardView->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -8),
        cardView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        cardView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        badgeView->topAnchor().constraintEqualTo(cardView->topAnchor(), 16),
        badgeView->leadingAnchor().constraintEqualTo(cardView->leadingAnchor(), 16),
        badgeView->widthAnchor().constraintEqualToConstant(36),
        badgeView->heightAnchor().constraintEqualToConstant(36),
        authTypeLabel->topAnchor().constraintEqualTo(cardView->topAnchor(), 16),
        authTypeLabel->leadingAnchor().constraintEqualTo(badgeView->trailingAnchor(), 12),
        statusLabel->topAnchor().constraintEqualTo(cardView->topAnchor(), 16),
        statusLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
        dateLabel->topAnchor().constraintEqualTo(authTypeLabel->bottomAnchor(), 4),
        dateLabel->leadingAnchor().constraintEqualTo(badgeView->trailingAnchor(), 12),
        reasonLabel->topAnchor().constraintEqualTo(dateLabel->bottomAnchor(), 8),
        reasonLabel->leadingAnchor().constraintEqualTo(badgeView->trailingAnchor(), 12),
        reasonLabel->trailingAnchor().constraintEqualTo(cardView->trailingAnchor(), -16),
        reasonLabel->bottomAnchor().constraintLessThanOrEqualTo(cardView->bottomAnchor(), -12),
    });
}

void ProfileAuthHistoryCell::configure(const AuthApplicationItem& application) {
    const AuthType type = application.authTypeValue();
    badgeView->setAuthType(type);
    authTypeLabel->setText(displayName(type));
    const AuthApplicationStatus status = application.authStatus();
    statusLabel->setText(displayText(status));
    statusLabel->setTextColor(statusColor(status));
    // Built on the first call and shared by later ones, so that scrolling and measuring do not
    // create a formatter per row.
    static const core::DateFormatter format("yyyy-MM-dd HH:mm");
    dateLabel->setText(format.format(application.createdAt));
    const std::optional<std::string> reason = application.rejectReason();
    // Two conditions: the application is rejected and a reason is present. The second also guards
    // the dereference below. A reason on an application in another state stays unseen.
    const bool showsReason = status == AuthApplicationStatus::rejected && reason;
    // The text is emptied as well as hidden, because a hidden view still takes part in layout: an
    // old reason left in the label would make the next row measured too tall.
    reasonLabel->setText(showsReason ? "驳回原因：" + *reason : "");
    reasonLabel->setHidden(!showsReason);
}

double ProfileAuthHistoryCell::height(const AuthApplicationItem& application, double width) {
    // One cell kept for measuring, never destroyed (views live on the main thread only).
    static const auto& sizing = *new std::shared_ptr<ProfileAuthHistoryCell>(
        std::make_shared<ProfileAuthHistoryCell>(ui::TableViewCellStyle::Default, reuseIdentifier));
    // The cell is shared between calls and still holds the last application, so it must be
    // configured before it is measured.
    sizing->configure(application);
    // The width is binding at priority 1000, while the height of 0 is a weak wish at 50 that the
    // constraints overrule; the result is the smallest height that fits at that width.
    const double fitted = sizing->contentView().systemLayoutSizeFitting({width, 0}, 1000, 50).height;
    // Rounded up so that no part of a line is cut off, then held to the minimum. With a title of
    // 20 and a date of 15, no reason gives 56 + 35 = 91 and so 100; a reason 30 high gives 121.
    return std::max(standardHeight, std::ceil(fitted));
}

} // namespace AuthCenter
