/*
 * Keeps an editable text, its selection and an input method's composition. Offsets index the
 * UTF-16 text, and the UTF-8 copy handed to callers is remade after each change to it. Typing and
 * deleting go through one replace step that asks the delegate first. A composition bypasses that
 * step: it edits the shown text directly and keeps a snapshot of the text before it, which
 * committing or dropping it restores.
 */
#include "platform/ui/text/TextEditor.h"

#include <algorithm>

#include "platform/ui/text/Utf16Text.h"

namespace ui {

std::vector<std::string> TextEditor::graphemes(const std::string& text) {
    const std::u16string u = Utf16Text::fromUtf8(text);
    const auto b = Utf16Text::graphemeBoundaries(u);
    std::vector<std::string> out;
    // A cluster lies between two neighbouring boundaries, so the loop starts at the second one.
    // Fewer than two boundaries give an empty list.
    for (std::size_t i = 1; i < b.size(); ++i) {
        out.push_back(Utf16Text::toUtf8(std::u16string_view(u).substr(b[i - 1], b[i] - b[i - 1])));
    }
    return out;
}

void TextEditor::syncUtf8() { utf8_ = Utf16Text::toUtf8(text_); }

void TextEditor::setText(const std::string& text) {
    text_ = Utf16Text::fromUtf8(text);
    syncUtf8();
    marked_.reset();
    anchor_ = focus_ = text_.size();
}

TextRange TextEditor::selectedRange() const {
    const auto lo = std::min(anchor_, focus_), hi = std::max(anchor_, focus_);
    return {lo, hi - lo};
}

// The last boundary strictly before `offset`: with boundaries 0, 2, 3, offset 3 gives 2 and offset
// 2 gives 0. At 0 it stays at 0.
std::size_t TextEditor::previousBoundary(std::size_t offset) const {
    const auto b = Utf16Text::graphemeBoundaries(text_);
    auto it = std::lower_bound(b.begin(), b.end(), offset);
    return it == b.begin() ? 0 : *std::prev(it);
}

// The first boundary strictly after `offset`, or the text's end when there is none.
std::size_t TextEditor::nextBoundary(std::size_t offset) const {
    const auto b = Utf16Text::graphemeBoundaries(text_);
    auto it = std::upper_bound(b.begin(), b.end(), offset);
    return it == b.end() ? text_.size() : *it;
}

// Rounds down to a boundary, leaving an offset already on one as it is. With boundaries 0, 2, 3,
// offset 1 gives 0.
std::size_t TextEditor::snap(std::size_t offset) const {
    if (offset >= text_.size()) return text_.size();
    const auto b = Utf16Text::graphemeBoundaries(text_);
    auto it = std::upper_bound(b.begin(), b.end(), offset);
    return *std::prev(it);
}

void TextEditor::setSelectedRange(TextRange range) {
    const std::size_t lo = snap(std::min(range.location, text_.size()));
    std::size_t hi = std::min(range.location + range.length, text_.size());
    // The start rounds down and the end rounds up, so a partly covered character is taken whole:
    // with boundaries 0, 2, 3, the range 0 to 1 becomes 0 to 2.
    if (hi > lo && snap(hi) != hi) hi = nextBoundary(hi);
    anchor_ = lo;
    focus_ = std::max(hi, lo);
}

void TextEditor::select(std::size_t anchor, std::size_t focus) {
    if (marked_) return;
    anchor_ = snap(anchor);
    focus_ = snap(focus);
}

std::string TextEditor::textInRange(TextRange range) const {
    const auto lo = std::min(range.location, text_.size());
    const auto hi = std::min(range.location + range.length, text_.size());
    return Utf16Text::toUtf8(text_.substr(lo, hi - lo));
}

std::string TextEditor::selectedText() const { return textInRange(selectedRange()); }

// The delegate is asked before anything is touched, so its range refers to the old text, and a
// veto leaves text and selection as they were. An empty `shouldChange` allows the edit. `range`
// must start within the text, or the string's own replace throws.
bool TextEditor::replace(TextRange range, const std::u16string& with, const ShouldChange& shouldChange) {
    if (range.length == 0 && with.empty()) return false;
    if (shouldChange && !shouldChange(range, Utf16Text::toUtf8(with))) return false;
    text_.replace(range.location, range.length, with);
    syncUtf8();
    anchor_ = focus_ = range.location + with.size();
    return true;
}

bool TextEditor::insertText(const std::string& text, const ShouldChange& shouldChange) {
    if (marked_) {
        // The composition is replaced by what it became; the delegate sees the edit against the
        // text as it stood before composing.
        text_ = beforeComposition_;
        syncUtf8();
        marked_.reset();
        // compositionRange_ indexes the snapshot, so the text had to be restored first. Composing
        // "ni" at offset 1 of "ab" shows "anib"; committing one character goes back to "ab" and
        // inserts it at 1.
        anchor_ = compositionRange_.location;
        focus_ = compositionRange_.end();
        // The shown text changed even when the delegate vetoes: the composition is gone.
        replace(compositionRange_, Utf16Text::fromUtf8(text), shouldChange);
        return true;
    }
    return replace(selectedRange(), Utf16Text::fromUtf8(text), shouldChange);
}

bool TextEditor::setMarkedText(const std::string& text, int cursor) {
    if (!marked_) {
        if (text.empty()) return false;
        beforeComposition_ = text_;
        compositionRange_ = selectedRange();
        // The marked range starts out as the selection, so the first replacement below overwrites
        // the selected text and later ones overwrite the previous composition.
        marked_ = compositionRange_;
    }
    const std::u16string with = Utf16Text::fromUtf8(text);
    text_.replace(marked_->location, marked_->length, with);
    syncUtf8();
    marked_->length = with.size();
    // `cursor` counts from the start of the marked text and is clamped to it: with two units, -1
    // gives 0 and 9 gives 2.
    const auto inside = std::min(static_cast<std::size_t>(std::max(cursor, 0)), with.size());
    anchor_ = focus_ = marked_->location + inside;
    if (with.empty()) {
        // Dropped: the text before composing comes back, selection included.
        text_ = beforeComposition_;
        syncUtf8();
        anchor_ = compositionRange_.location;
        focus_ = compositionRange_.end();
        marked_.reset();
    }
    return true;
}

bool TextEditor::deleteBackward(const ShouldChange& shouldChange) {
    if (marked_) {
        if (marked_->length == 0) return false;
        std::u16string marked = text_.substr(marked_->location, marked_->length);
        const auto b = Utf16Text::graphemeBoundaries(marked);
        // Cuts at the start of the last cluster: boundaries 0, 1, 3 leave one unit. Removing the
        // only cluster leaves an empty text, which makes setMarkedText drop the composition and
        // bring back what was selected.
        marked.resize(b.size() >= 2 ? b[b.size() - 2] : 0);
        return setMarkedText(Utf16Text::toUtf8(marked), static_cast<int>(marked.size()));
    }
    const TextRange sel = selectedRange();
    if (sel.length > 0) return replace(sel, u"", shouldChange);
    if (sel.location == 0) return false;
    const std::size_t from = previousBoundary(sel.location);
    return replace({from, sel.location - from}, u"", shouldChange);
}

bool TextEditor::deleteForward(const ShouldChange& shouldChange) {
    if (marked_) return false;
    const TextRange sel = selectedRange();
    if (sel.length > 0) return replace(sel, u"", shouldChange);
    if (sel.location >= text_.size()) return false;
    const std::size_t to = nextBoundary(sel.location);
    return replace({sel.location, to - sel.location}, u"", shouldChange);
}

void TextEditor::moveTo(std::size_t offset, bool extend) {
    focus_ = offset;
    if (!extend) anchor_ = offset;
}

void TextEditor::moveLeft(bool extend) {
    if (marked_) return;
    const TextRange sel = selectedRange();
    // Without `extend` a selection collapses to its left edge instead of stepping past it. With
    // `extend` the focus moves, so a selection made rightwards shrinks.
    if (!extend && sel.length > 0) return moveTo(sel.location, false);
    moveTo(previousBoundary(focus_), extend);
}

void TextEditor::moveRight(bool extend) {
    if (marked_) return;
    const TextRange sel = selectedRange();
    if (!extend && sel.length > 0) return moveTo(sel.end(), false);
    moveTo(nextBoundary(focus_), extend);
}

void TextEditor::moveToStart(bool extend) {
    if (!marked_) moveTo(0, extend);
}

void TextEditor::moveToEnd(bool extend) {
    if (!marked_) moveTo(text_.size(), extend);
}

void TextEditor::selectAll() {
    if (marked_) return;
    anchor_ = 0;
    focus_ = text_.size();
}

} // namespace ui
