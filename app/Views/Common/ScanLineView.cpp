#include "Views/Common/ScanLineView.h"

#include "Constants/AppColors.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Timer.h"
#include "platform/ui/animation/Transaction.h"
#include "platform/ui/layers/GradientLayer.h"

ScanLineView::ScanLineView() : ScanLineView(ui::Rect{}) {}

ScanLineView::ScanLineView(const ui::Rect& frame) : ui::View(frame), scanLayer(ui::GradientLayer::make()) { setupUI(); }

ScanLineView::~ScanLineView() { stopAnimation(); }

void ScanLineView::setupUI() {
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(false);
    scanLayer->setColors({ui::Color::clear(), AppColors::cyberCyan().withAlphaComponent(0.1), ui::Color::clear()});
    scanLayer->setLocations({0, 0.5, 1});
    scanLayer->setStartPoint({0.5, 0});
    scanLayer->setEndPoint({0.5, 1});
    layer().addSublayer(scanLayer);
}

void ScanLineView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    scanLayer->setFrame({0, -h, w, 3 * h});
    // A view laid out outside any window has nothing to sweep for; it starts once it is shown.
    if (window()) startAnimation();
}

void ScanLineView::didMoveToWindow() {
    ui::View::didMoveToWindow();
    if (!window()) stopAnimation();
}

void ScanLineView::startAnimation() {
    if (displayLink) displayLink->invalidate();
    // The link holds the view weakly and the callback does too: a view whose screen is gone is
    // released, and its link ends itself at the next frame.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    displayLink = core::DisplayLink::make(weakSelf, whileAlive(*this, [this](core::DisplayLink&) { animate(); }));
    displayLink->addToRunLoop();
}

void ScanLineView::stopAnimation() {
    if (displayLink) {
        displayLink->invalidate();
        displayLink.reset();
    }
}

bool ScanLineView::isAnimating() const { return displayLink && displayLink->isValid(); }

void ScanLineView::animate() {
    const double h = bounds().height();
    const double bandHeight = scanLayer->bounds().height();
    // From the band's bottom edge at the view's top to its top edge at the view's bottom.
    const double start = -bandHeight / 2;
    const double end = h + bandHeight / 2;
    const double step = (end - start) * core::DisplayLink::frameInterval / sweepDuration;
    ui::Point position = scanLayer->position();
    position.y += step;
    if (position.y >= end) position.y = start;
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);
    scanLayer->setPosition(position);
    ui::Transaction::commit();
}
