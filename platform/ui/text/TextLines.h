#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/text/Font.h"

namespace ui {

// Multi-line plain text broken into the lines a text view shows: paragraphs at line breaks,
// wrapped at word boundaries (inside a word only when the word alone is too wide) to a width.
// Offsets count UTF-16 code units, as the editing state and the delegates do. Coordinates are
// relative to the top-left of the first line.
class TextLines {
public:
    struct Line {
        std::size_t start = 0;   // first unit
        std::size_t end = 0;     // one past the last unit shown (a wrapped line's trailing spaces included)
        double y = 0;
    };

    TextLines(const std::string& text, const Font& font, double width);

    const std::vector<Line>& lines() const { return lines_; }
    double lineHeight() const { return lineHeight_; }
    // The space the lines take (width: the widest line, measured on first use).
    core::Size size() const;
    double height() const { return lineHeight_ * static_cast<double>(lines_.size()); }
    // The index of the line holding the caret at `offset` (at a wrap, the line that starts there).
    std::size_t lineOf(std::size_t offset) const;
    // Where a caret at `offset` stands: x from the left, the line's top and height.
    core::Rect caretRect(std::size_t offset) const;
    // The character boundary nearest to `point`.
    std::size_t offsetAt(core::Point point) const;
    // The boundary on the line above or below nearest to `x`; at the first (last) line, the start
    // (end) of the text.
    std::size_t offsetAbove(std::size_t offset, double x) const;
    std::size_t offsetBelow(std::size_t offset, double x) const;
    // The text of units [from, to) in UTF-8.
    std::string slice(std::size_t from, std::size_t to) const;
    // Whether a line shows a character, rather than only spaces or the end of a paragraph.
    bool holdsText(const Line& line) const;

private:
    double widthOf(std::size_t from, std::size_t to) const;
    std::size_t nearestOnLine(std::size_t line, double x) const;
    // Lays the paragraph out once on a single line and keeps where each character boundary falls.
    void measureParagraph(std::size_t from, std::size_t to);
    void wrapParagraph(std::size_t from, std::size_t to);

    std::u16string text_;
    Font font_;
    double width_;
    double lineHeight_;
    std::vector<std::size_t> graphemes_;
    // For each offset: its distance from the start of its paragraph's single line (at boundaries).
    std::vector<double> x_;
    std::vector<Line> lines_;
    // The widest line, measured on first use.
    mutable std::optional<double> widest_;
};

} // namespace ui
