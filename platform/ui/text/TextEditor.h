#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A span of text in UTF-16 code units, as text input delegates see it.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// The editing state behind text fields and text views: the text, the selection (a caret when
// empty), the input method's marked text, and the edits typing makes. Positions count UTF-16 code
// units and always fall between whole characters (grapheme clusters): an emoji or a combined
// letter is inserted, deleted and stepped over as one. Every edit the user makes goes through
// `shouldChange`, which sees the range in the text before the edit and may veto it.
class TextEditor {
public:
    using ShouldChange = std::function<bool(TextRange range, const std::string& replacement)>;

    const std::string& text() const { return utf8_; }
    // Replaces everything without asking; the caret goes to the end and any composition is dropped.
    void setText(const std::string& text);
    std::size_t length() const { return text_.size(); }

    TextRange selectedRange() const;
    // Clamped to the text and widened to whole characters.
    void setSelectedRange(TextRange range);
    // The selection's fixed end and the end that moves (shift with cursor keys, a drag).
    std::size_t selectionAnchor() const { return anchor_; }
    std::size_t selectionFocus() const { return focus_; }
    // Selects from `anchor` to `focus` (either order), both snapped to character boundaries.
    void select(std::size_t anchor, std::size_t focus);
    std::string selectedText() const;
    std::string textInRange(TextRange range) const;
    // The composition the input method is showing, if any.
    std::optional<TextRange> markedRange() const { return marked_; }

    // Each returns true when the text changed.
    // Typed or pasted text: replaces the composition or the selection; the caret lands after it.
    bool insertText(const std::string& text, const ShouldChange& shouldChange);
    // The input method's composition, shown in place of the selection until committed with
    // insertText or dropped with an empty text. Only the committed text is offered to the delegate.
    bool setMarkedText(const std::string& text, int cursor);
    // The selection, or the character before the caret.
    bool deleteBackward(const ShouldChange& shouldChange);
    // The selection, or the character after the caret.
    bool deleteForward(const ShouldChange& shouldChange);
    // Moves the caret by one character, or extends the selection with `extend` (shift).
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveToStart(bool extend);
    void moveToEnd(bool extend);
    void selectAll();

    // The grapheme clusters of `text`, in order.
    static std::vector<std::string> graphemes(const std::string& text);

private:
    bool replace(TextRange range, const std::u16string& with, const ShouldChange& shouldChange);
    std::size_t previousBoundary(std::size_t offset) const;
    std::size_t nextBoundary(std::size_t offset) const;
    std::size_t snap(std::size_t offset) const;
    void syncUtf8();
    void moveTo(std::size_t offset, bool extend);

    std::u16string text_;
    std::string utf8_;
    std::size_t anchor_ = 0;
    std::size_t focus_ = 0;
    std::optional<TextRange> marked_;
    // The text and selection before the composition began.
    std::u16string beforeComposition_;
    TextRange compositionRange_;
};

} // namespace ui
