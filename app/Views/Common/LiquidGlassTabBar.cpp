#include "Views/Common/LiquidGlassTabBar.h"

#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassTabBar::LiquidGlassTabBar() : LiquidGlassTabBar(ui::Rect{}) {}

LiquidGlassTabBar::LiquidGlassTabBar(const ui::Rect& frame)
    : ui::View(frame), glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent))
{
    setupUI();
}

LiquidGlassTabBar::~LiquidGlassTabBar() = default;

void LiquidGlassTabBar::setupUI()
{
    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);
    ui::LayoutConstraint::activate({
        glassView_->topAnchor().constraintEqualTo(topAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });
}
