#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/drawing/Color.h"
#include "platform/ui/text/Font.h"

namespace ui {

enum class TextAlignment { Natural, Left, Center, Right, Justified };

enum class LineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle,
};

enum class UnderlineStyle { None, Single, Thick, Double };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::ByWordWrapping;
    double lineSpacing = 0;         // extra points between lines
    double lineHeightMultiple = 0;  // 0: the font's own line height
    double paragraphSpacing = 0;
    bool operator==(const ParagraphStyle&) const = default;
};

// Attributes of a run of text; unset ones fall back to the layout's defaults.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    UnderlineStyle underlineStyle = UnderlineStyle::None;
    std::optional<Color> underlineColor;
    UnderlineStyle strikethroughStyle = UnderlineStyle::None;
    std::optional<Color> strikethroughColor;
    std::optional<double> kern;     // extra points after each character
    std::optional<double> baselineOffset;
    std::optional<ParagraphStyle> paragraphStyle;
    bool operator==(const TextAttributes&) const = default;

    // `other`'s set values over these.
    TextAttributes merged(const TextAttributes& other) const;
};

// Text with attributes on runs of it. Ranges count characters (Unicode code points), not bytes.
class AttributedString {
public:
    struct Range {
        std::size_t location = 0, length = 0;
        bool operator==(const Range&) const = default;
    };
    struct Run {
        Range range; // in characters
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    std::size_t length() const { return length_; }
    bool isEmpty() const { return text_.empty(); }

    void append(const AttributedString& other);
    void append(const std::string& text, const TextAttributes& attributes = {});
    // Merges `attributes` over the characters of `range` (clamped to the text).
    void addAttributes(const TextAttributes& attributes, Range range);
    void setAttributes(const TextAttributes& attributes, Range range);

    // Runs covering the whole text in order, adjacent runs of equal attributes joined.
    const std::vector<Run>& runs() const { return runs_; }
    // The attributes at character `index` (those of the last character past the end).
    TextAttributes attributesAt(std::size_t index) const;
    // Byte offset in string() of character `index`.
    std::size_t byteOffset(std::size_t index) const;

    bool operator==(const AttributedString&) const = default;

private:
    void apply(const TextAttributes& attributes, Range range, bool merge);
    void normalize();

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
};

} // namespace ui
