#include "Views/Common/LiquidGlassCardView.h"

#include <utility>

#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassCardView::LiquidGlassCardView() : LiquidGlassCardView(ui::Rect{}) {}

LiquidGlassCardView::LiquidGlassCardView(const ui::Rect& frame)
    : ui::View(frame),
      glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::prominent)),
      contentView_(std::make_shared<ui::View>())
{
    setupUI();
}

LiquidGlassCardView::~LiquidGlassCardView() = default;

void LiquidGlassCardView::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    glassView_->layer().setCornerRadius(radius);
    layer().setCornerRadius(radius);
}

void LiquidGlassCardView::addSubview(std::shared_ptr<ui::View> view)
{
    if (view == glassView_ || view == contentView_)
        ui::View::addSubview(std::move(view));
    else
        contentView_->addSubview(std::move(view));
}

void LiquidGlassCardView::setupUI()
{
    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);
    addSubview(contentView_);
    ui::LayoutConstraint::activate({
        glassView_->topAnchor().constraintEqualTo(topAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        contentView_->topAnchor().constraintEqualTo(topAnchor(), 16),
        contentView_->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        contentView_->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        contentView_->bottomAnchor().constraintEqualTo(bottomAnchor(), -16),
    });
}
