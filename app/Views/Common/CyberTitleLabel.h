#pragma once

#include "platform/ui/controls/Label.h"

// The headline label of the app's forms in three sizes, white on the dark theme. The style only
// picks the font when the label is made.
class CyberTitleLabel : public ui::Label {
public:
    enum class Style { h1, h2, h3 };

    static ui::Font font(Style style);
    using ui::Label::font;

    explicit CyberTitleLabel(Style style = Style::h1);
    ~CyberTitleLabel() override;
};
