#pragma once

#include <memory>

#include "platform/ui/views/View.h"

namespace ui {
class Label;
}

// A small outlined tag with a fixed word: "HOT", "NEW", "官方" or "置顶". It takes its size from the
// word: 6 pt of room left and right, 2 pt above and below.
class CornerBadge : public ui::View {
public:
    enum class Style { hot, new_, official, top };

    static const char* text(Style style);
    static const ui::Color& color(Style style);

    explicit CornerBadge(Style style);
    ~CornerBadge() override;

private:
    void setupUI(Style style);

    std::shared_ptr<ui::Label> label;
};
