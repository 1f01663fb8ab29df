#pragma once

#include <memory>

#include "platform/ui/views/View.h"

class LiquidGlassView;

// A plain strip of prominent glass for a tab bar; its owner sizes it and lays the items on it.
class LiquidGlassTabBar : public ui::View {
public:
    LiquidGlassTabBar();
    explicit LiquidGlassTabBar(const ui::Rect& frame);
    ~LiquidGlassTabBar() override;

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> glassView;
};
