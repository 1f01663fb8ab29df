#pragma once

#include <memory>

#include "platform/ui/views/View.h"

namespace core {
class DisplayLink;
}
namespace ui {
class GradientLayer;
}

// A soft horizontal band of light that sweeps down across the view, moved once per display frame.
// It takes no touches. Every layout pass (re)starts the sweep; it stops when the view leaves its
// window or goes away, and the display link never keeps the view alive.
class ScanLineView : public ui::View {
public:
    // Seconds the band takes from fully above the view to fully below it.
    static constexpr double sweepDuration = 3.0;

    ScanLineView();
    explicit ScanLineView(const ui::Rect& frame);
    ~ScanLineView() override;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    void setupUI();
    void animate();

    std::shared_ptr<ui::GradientLayer> scanLayer;
    std::shared_ptr<core::DisplayLink> displayLink;
};
