#include "Views/Common/LiquidGlassTabIndicator.h"

#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassTabIndicator::LiquidGlassTabIndicator() : LiquidGlassTabIndicator(ui::Rect{}) {}

LiquidGlassTabIndicator::LiquidGlassTabIndicator(const ui::Rect& frame)
    : ui::View(frame), glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle))
{
    setupUI();
}

LiquidGlassTabIndicator::~LiquidGlassTabIndicator() = default;

void LiquidGlassTabIndicator::setupUI()
{
    glassView_->layer().setCornerRadius(4);
    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);
    ui::LayoutConstraint::activate({
        glassView_->topAnchor().constraintEqualTo(topAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });
    layer().setCornerRadius(4);
}
