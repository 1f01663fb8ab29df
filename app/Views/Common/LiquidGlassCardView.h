#pragma once

#include <memory>

#include "platform/ui/views/View.h"

class LiquidGlassView;

// A glass panel with an inset content area: views added to the card land 16 pt in from each of
// its edges.
class LiquidGlassCardView : public ui::View {
public:
    LiquidGlassCardView();
    explicit LiquidGlassCardView(const ui::Rect& frame);
    ~LiquidGlassCardView() override;

    // 16 until set; setting it rounds the glass and the card's own layer.
    double cornerRadius() const { return currentCornerRadius; }
    void setCornerRadius(double radius);

    // Adds `view` to the content area (the card's own glass and content views stay on the card).
    void addSubview(std::shared_ptr<ui::View> view);

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> glassView;
    std::shared_ptr<ui::View> contentView;
    double currentCornerRadius = 16;
};
