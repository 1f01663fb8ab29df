#pragma once

#include <memory>

#include "platform/ui/views/View.h"

class LiquidGlassView;

// A glass pill with 4-pt corners marking the selected tab; its owner frames and moves it.
class LiquidGlassTabIndicator : public ui::View {
public:
    LiquidGlassTabIndicator();
    explicit LiquidGlassTabIndicator(const ui::Rect& frame);
    ~LiquidGlassTabIndicator() override;

private:
    void setupUI();

    std::shared_ptr<LiquidGlassView> glassView;
};
