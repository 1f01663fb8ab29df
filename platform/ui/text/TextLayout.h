#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"

namespace ui {

class GraphicsContext;

// Lays out, measures and draws a text: plain text in one font and colour, or an attributed
// string whose runs carry their own. Labels and buttons keep one per text and ask it for their
// size; the layout is built lazily and rebuilt only when something that affects it changes.
class TextLayout {
public:
    TextLayout();
    explicit TextLayout(AttributedString text);
    TextLayout(const std::string& text, const Font& font, const Color& color = Color::black());
    TextLayout(const TextLayout& other);
    TextLayout& operator=(const TextLayout& other);
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;
    ~TextLayout();

    const AttributedString& text() const;
    void setText(AttributedString text);
    void setText(const std::string& text);

    // Used by runs that set no font or colour of their own.
    const Font& font() const;
    void setFont(const Font& font);
    const Color& textColor() const;
    void setTextColor(const Color& color);

    // A paragraph style on the text's first character wins over these, as on the phone.
    TextAlignment alignment() const;
    void setAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const;
    void setLineBreakMode(LineBreakMode mode);
    // 0: as many lines as the text needs.
    int numberOfLines() const;
    void setNumberOfLines(int lines);

    // The width lines wrap at; none: every paragraph on one line.
    std::optional<double> width() const;
    void setWidth(std::optional<double> width);

    // The style dynamic colours resolve in.
    void setUserInterfaceStyle(UserInterfaceStyle style);

    // The size the shown lines take at the current width, rounded up to whole points.
    core::Size size() const;
    // The size for a width of at most `width` (none or infinite: unlimited); the current width is
    // left as it was.
    core::Size sizeThatFits(std::optional<double> width) const;
    // Lines shown (after the line limit) and lines the whole text would take.
    int lineCount() const;
    int totalLineCount() const;
    // True when the limit or an ellipsis hides part of the text.
    bool isTruncated() const;
    // The parts of the text that are not drawn, as byte ranges [first, second) of its string: what
    // an ellipsis stands in for and what lies past the line limit. Empty when all of it is shown.
    std::vector<std::pair<std::size_t, std::size_t>> hiddenByteRanges() const;
    // Baselines of the first and the last shown line, from the top.
    double firstBaseline() const;
    double lastBaseline() const;

    // Draws the text with its top-left at `rect`'s origin, wrapping at the rect's width (when no
    // width is set) and aligning within it.
    void draw(GraphicsContext& context, const core::Rect& rect) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
