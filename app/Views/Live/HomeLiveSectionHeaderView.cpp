/*
 * Builds a section's heading row, with fixed fonts, colours and constraints set once on
 * construction, and leaves the title text and the button's visibility to configure.
 */
#include "Views/Live/HomeLiveSectionHeaderView.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

namespace LiveHome {

HomeLiveSectionHeaderView::HomeLiveSectionHeaderView()
    : titleLabel(std::make_shared<ui::Label>()),
      moreButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    titleLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Bold));
    titleLabel->setTextColor(AppColors::textPrimary());

    moreButton->setTitle("更多 >", ui::ControlState::Normal);
    moreButton->titleLabel().setFont(ui::Font::systemFont(12));
    moreButton->setTintColor(AppColors::textTertiary());

    setupUI();
}

HomeLiveSectionHeaderView::~HomeLiveSectionHeaderView() = default;

void HomeLiveSectionHeaderView::setupUI() {
    setBackgroundColor(ui::Color::clear());
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    moreButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Both views join the header before the constraints are activated, because these refer to the
    // header's own anchors and need it as common ancestor.
    addSubview(titleLabel);
    addSubview(moreButton);
    ui::LayoutConstraint::activate({
        titleLabel->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        titleLabel->centerYAnchor().constraintEqualTo(centerYAnchor()),
        moreButton->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        moreButton->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

// Sets the hidden flag in both directions, so a header reused from a section without the button
// shows it again when showMore is true. Hiding leaves the constraints in place.
void HomeLiveSectionHeaderView::configure(const std::string& title, bool showMore) {
    titleLabel->setText(title);
    moreButton->setHidden(!showMore);
}

} // namespace LiveHome
