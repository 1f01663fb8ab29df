#pragma once

#include <memory>

#include "platform/ui/controls/Button.h"

class LiquidGlassView;

// A button on subtle glass whose glass sinks slightly while pressed and springs back on release;
// the title and image keep their size. The creator sets the title, size and action.
class LiquidGlassButton : public ui::Button {
public:
    LiquidGlassButton();
    ~LiquidGlassButton() override;

    // 12 until set; setting it rounds the glass and the button's own layer.
    double cornerRadius() const { return currentCornerRadius; }
    void setCornerRadius(double radius);

    // Every write starts the press or release animation, also one that changes nothing.
    void setHighlighted(bool highlighted) override;

private:
    void setupUI();
    void animateHighlighted(bool highlighted);

    std::shared_ptr<LiquidGlassView> glassView;
    double currentCornerRadius = 12;
};
