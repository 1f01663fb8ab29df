#pragma once

#include <optional>
#include <string>

#include "platform/ui/text/TextLayout.h"
#include "platform/ui/views/View.h"

namespace ui {

// Read-only text: one line by default, tail-truncated; numberOfLines 0 wraps as far as needed.
// The text is centred vertically in the bounds, as on the phone. Labels ignore touches unless
// user interaction is turned on.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    // Setting the plain text replaces any attributed text, and the other way round.
    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    std::optional<AttributedString> attributedText() const;
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // Shrinks the font (down to minimumScaleFactor of its size) so one line fits the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool value);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    // The width multi-line text wraps at for its intrinsic size; 0: the bounds' width.
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The font size drawn (smaller than font() while shrunk to fit).
    double drawnFontSize() const;
    // True when the shown text is cut short at the current size.
    bool isTruncated() const;

    Size intrinsicContentSize() const override;
    Size intrinsicContentSizeForWidth(double width) const override;
    Size sizeThatFits(Size size) const override;
    std::optional<double> firstBaselineOffsetFromTop() const override;
    std::optional<double> lastBaselineOffsetFromBottom() const override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void layoutSubviews() override;

private:
    void init();
    void rebuild();
    TextLayout layoutForWidth(std::optional<double> width) const;
    Rect textRect() const;

    std::string text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::label();
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::ByTruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    bool enabled_ = true;
};

} // namespace ui
