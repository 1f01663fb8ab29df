/*
 * Makes a tag whose word and colour both follow from its Style, through two static lookups that
 * also work without a badge. The constructor builds everything once and doesn't keep the style, so
 * a different tag needs a new badge.
 */
#include "Views/Common/CornerBadge.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"

const char* CornerBadge::text(Style style) {
    switch (style) {
    case Style::hot: return "HOT";
    case Style::new_: return "NEW";
    case Style::official: return "官方";
    case Style::top: return "置顶";
    }
    return "";
}

const ui::Color& CornerBadge::color(Style style) {
    switch (style) {
    case Style::hot: return AppColors::danger();
    case Style::new_: return AppColors::neonGreen();
    case Style::official: return AppColors::cyberCyan();
    // Leaves the switch for the shared return below, so a value outside the enumerators gets the
    // purple too and the function has a colour to refer to in every case.
    case Style::top: break;
    }
    return AppColors::neonPurple();
}

CornerBadge::CornerBadge(Style style) : label(std::make_shared<ui::Label>()) { setupUI(style); }

CornerBadge::~CornerBadge() = default;

void CornerBadge::setupUI(Style style) {
    const ui::Color& c = color(style);
    setBackgroundColor(c.withAlphaComponent(0.15)); // faint enough for the text in its colour to read
    layer().setCornerRadius(4);
    layer().setBorderWidth(1);
    layer().setBorderColor(c);

    label->setText(text(style));
    label->setFont(ui::Font::systemFont(10, ui::FontWeight::Bold));
    label->setTextColor(c);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(label);
    // The badge has no size constraints of its own: a word 24 wide and 12 high makes it 36 by 16.
    ui::LayoutConstraint::activate({
        label->topAnchor().constraintEqualTo(topAnchor(), 2),
        label->bottomAnchor().constraintEqualTo(bottomAnchor(), -2),
        label->leadingAnchor().constraintEqualTo(leadingAnchor(), 6),
        label->trailingAnchor().constraintEqualTo(trailingAnchor(), -6),
    });
}
