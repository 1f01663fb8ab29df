/*
 * Draws the bar from two layers: a track over the whole bounds and, added after it and so above
 * it, a gradient whose width is the progress share. The setters store their value and redraw the
 * fill at once, while a layout pass refits both layers to the new bounds.
 */
#include "Views/Common/NeonProgressView.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "platform/ui/layers/GradientLayer.h"

NeonProgressView::NeonProgressView() : NeonProgressView(ui::Rect{}) {}

NeonProgressView::NeonProgressView(const ui::Rect& frame)
    : ui::View(frame),
      fillColor(AppColors::cyberCyan()),
      progressLayer(ui::GradientLayer::make()),
      trackLayer(ui::Layer::make()) {
    setupUI();
}

NeonProgressView::~NeonProgressView() = default;

void NeonProgressView::setProgress(double progress) {
    progressValue = progress;
    updateProgress();
}

void NeonProgressView::setProgressColor(const ui::Color& color) {
    fillColor = color;
    applyColors();
    updateProgress();
}

void NeonProgressView::setupUI() {
    setBackgroundColor(ui::Color::clear());
    trackLayer->setBackgroundColor(AppColors::darkSurface());
    trackLayer->setCornerRadius(2);
    layer().addSublayer(trackLayer);

    applyColors();
    progressLayer->setStartPoint({0, 0.5});
    progressLayer->setEndPoint({1, 0.5});
    progressLayer->setCornerRadius(2);
    layer().addSublayer(progressLayer);
}

void NeonProgressView::applyColors() { progressLayer->setColors({fillColor.withAlphaComponent(0.5), fillColor}); }

void NeonProgressView::layoutSubviews() {
    ui::View::layoutSubviews();
    trackLayer->setFrame(bounds());
    // Half the height makes the ends semicircular and replaces the radius of 2 from setupUI().
    trackLayer->setCornerRadius(bounds().height() / 2);
    updateProgress();
}

void NeonProgressView::updateProgress() {
    // On a bar 200 points wide, 0.25 gives a fill of 50, and 1.4 gives 200, flush with the track's
    // end.
    const double fraction = std::clamp(progressValue, 0.0, 1.0);
    const ui::Rect area = bounds();
    progressLayer->setFrame({0, 0, area.width() * fraction, area.height()});
    progressLayer->setCornerRadius(area.height() / 2);
}
