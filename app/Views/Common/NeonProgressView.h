#pragma once

#include <memory>

#include "platform/ui/views/View.h"

namespace ui {
class GradientLayer;
class Layer;
} // namespace ui

// A thin rounded progress bar: a dark track with a left-to-right gradient fill in the progress
// colour. Progress outside 0...1 is drawn clamped and kept as set.
class NeonProgressView : public ui::View {
public:
    NeonProgressView();
    explicit NeonProgressView(const ui::Rect& frame);
    ~NeonProgressView() override;

    double progress() const { return progressValue; }
    void setProgress(double progress);
    const ui::Color& progressColor() const { return fillColor; }
    // Recolours the fill.
    void setProgressColor(const ui::Color& color);

    void layoutSubviews() override;

private:
    void setupUI();
    void applyColors();
    void updateProgress();

    double progressValue = 0;
    ui::Color fillColor;
    std::shared_ptr<ui::GradientLayer> progressLayer;
    std::shared_ptr<ui::Layer> trackLayer;
};
