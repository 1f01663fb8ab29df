#pragma once

#include "platform/ui/views/View.h"

// The rounded dark card that holds a group of content: a 1-pt border, and a soft blue glow when
// highlighted. It does not clip, so the glow shows around it; screens add their content to it.
class TechCardView : public ui::View {
public:
    enum class Style { normal, highlighted };

    static const ui::Color& borderColor(Style style);

    explicit TechCardView(Style style = Style::normal);
    ~TechCardView() override;

    Style style() const { return style_; }
    void setStyle(Style style);

private:
    void setupUI();
    void applyStyle();

    Style style_;
};
