/*
 * Stacks a prominent glass view and an inset content view, and redirects added subviews into the
 * latter. Setup attaches the card's own two views through that same redirecting method, which
 * recognises them by pointer and keeps them on the card itself. Callers can therefore treat the
 * card as a plain container.
 */
#include "Views/Common/LiquidGlassCardView.h"

#include <utility>

#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassCardView::LiquidGlassCardView() : LiquidGlassCardView(ui::Rect{}) {}

LiquidGlassCardView::LiquidGlassCardView(const ui::Rect& frame)
    : ui::View(frame),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      contentView(std::make_shared<ui::View>()) {
    setupUI();
}

LiquidGlassCardView::~LiquidGlassCardView() = default;

void LiquidGlassCardView::setCornerRadius(double radius) {
    currentCornerRadius = radius;
    glassView->layer().setCornerRadius(radius);
    layer().setCornerRadius(radius);
}

void LiquidGlassCardView::addSubview(std::shared_ptr<ui::View> view) {
    // Both views must exist before the first call. Without the second test, setup would try to add
    // the content view to itself.
    if (view == glassView || view == contentView) ui::View::addSubview(std::move(view));
    else contentView->addSubview(std::move(view));
}

void LiquidGlassCardView::setupUI() {
    glassView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView);
    addSubview(contentView);
    // The glass spans the whole card while the content is inset on each side: a card 300 by 100
    // has a content area of 268 by 68.
    ui::LayoutConstraint::activate({
        glassView->topAnchor().constraintEqualTo(topAnchor()),
        glassView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView->bottomAnchor().constraintEqualTo(bottomAnchor()),
        contentView->topAnchor().constraintEqualTo(topAnchor(), 16),
        contentView->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        contentView->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        contentView->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
    });
}
