#include "Views/Common/NeonProgressView.h"

#include <algorithm>

#include "Constants/AppColors.h"
#include "platform/ui/GradientLayer.h"

NeonProgressView::NeonProgressView() : NeonProgressView(ui::Rect{}) {}

NeonProgressView::NeonProgressView(const ui::Rect& frame)
    : ui::View(frame),
      progressColor_(AppColors::cyberCyan()),
      progressLayer_(ui::GradientLayer::make()),
      trackLayer_(ui::Layer::make())
{
    setupUI();
}

NeonProgressView::~NeonProgressView() = default;

void NeonProgressView::setProgress(double progress)
{
    progress_ = progress;
    updateProgress();
}

void NeonProgressView::setProgressColor(const ui::Color& color)
{
    progressColor_ = color;
    applyColors();
    updateProgress();
}

void NeonProgressView::setupUI()
{
    setBackgroundColor(ui::Color::clear());
    trackLayer_->setBackgroundColor(AppColors::darkSurface());
    trackLayer_->setCornerRadius(2);
    layer().addSublayer(trackLayer_);

    applyColors();
    progressLayer_->setStartPoint({0, 0.5});
    progressLayer_->setEndPoint({1, 0.5});
    progressLayer_->setCornerRadius(2);
    layer().addSublayer(progressLayer_);
}

void NeonProgressView::applyColors()
{
    progressLayer_->setColors({progressColor_.withAlphaComponent(0.5), progressColor_});
}

void NeonProgressView::layoutSubviews()
{
    ui::View::layoutSubviews();
    trackLayer_->setFrame(bounds());
    trackLayer_->setCornerRadius(bounds().height() / 2);
    updateProgress();
}

void NeonProgressView::updateProgress()
{
    const double fraction = std::clamp(progress_, 0.0, 1.0);
    const ui::Rect area = bounds();
    progressLayer_->setFrame({0, 0, area.width() * fraction, area.height()});
    progressLayer_->setCornerRadius(area.height() / 2);
}
