/*
 * Shows wrapped text that scrolls inside its bounds, and turns touches, keys and input method
 * calls into edits. A TextEditor holds the text, the selection and the open composition, while
 * lines_ caches the wrapped lines for one width; measuring, drawing, hit testing and vertical
 * moves all read that cache. Typing, deletion and cursor keys change the editor and then pass
 * through afterEdit, which drops stale lines after a change, tells the delegate and scrolls. The
 * bounds' origin is the scroll offset, so drawing and touch points work in content coordinates.
 * Whatever changes the text, the font or the insets must call invalidateText before lines() is
 * read again.
 */
#include "platform/ui/controls/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/text/TextLayout.h"

namespace ui {

namespace {
constexpr double textViewCaretWidth = 2;
// A finger that moves less than this is still a tap.
constexpr double tapSlop = 10;
} // namespace

TextView::TextView() { init(); }
TextView::TextView(const Rect& frame) : View(frame) { init(); }
TextView::~TextView() = default;

void TextView::init() {
    setClipsToBounds(true);
    setBackgroundColor(Color::systemBackground());
}

// Dropping the cache makes the next lines() call wrap again. The intrinsic height depends on the
// text only while scrolling is off, so only then is the layout told.
void TextView::invalidateText() {
    lines_.reset();
    if (!scrollEnabled_) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextView::setText(const std::string& text) {
    editor_.setText(text);
    goalX_.reset();
    invalidateText();
    // Clamps the old offset again, since a shorter text may end above it.
    setContentOffset(contentOffset());
}

void TextView::setFont(const Font& font) {
    font_ = font;
    invalidateText();
}

void TextView::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextContainerInset(EdgeInsets inset) {
    inset_ = inset;
    invalidateText();
}

void TextView::setLineFragmentPadding(double padding) {
    // A negative padding becomes 0, so the text never starts left of its inset.
    padding_ = std::max(padding, 0.0);
    invalidateText();
}

void TextView::setEditable(bool editable) {
    if (editable_ == editable) return;
    // Focus taken for one role ends before the view takes the other.
    if (isFirstResponder()) ui::endEditing(*this, true);
    // Assigned only after the focus has ended: didResignFirstResponder reads editable_, and with
    // false already in place it would skip committing the composition, didEndEditing and hiding
    // the keyboard.
    editable_ = editable;
    setNeedsDisplay();
}

void TextView::setSelectable(bool selectable) {
    selectable_ = selectable;
    // An editable view keeps its focus, because it can still be typed into; a read-only one holds
    // the focus only for selecting.
    if (!selectable && !editable_ && isFirstResponder()) ui::endEditing(*this, true);
    setNeedsDisplay();
}

void TextView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    // scrollEnabled_ is already false here, so setContentOffset clamps to 0 without wrapping the
    // text.
    if (!enabled) setContentOffset({0, 0});
    invalidateIntrinsicContentSize();
}

void TextView::setSelectedRange(TextRange range) {
    const TextRange before = selectedRange();
    editor_.setSelectedRange(range);
    goalX_.reset();
    setNeedsDisplay();
    // Compares what the editor holds afterwards, not the requested range, so setting the same
    // selection again announces nothing.
    if (before != selectedRange()) {
        if (auto delegate = delegate_.lock()) delegate->didChangeSelection(*this);
    }
}

// The width left for wrapping: bounds 320 wide with no side insets and a padding of 5 leave 310.
// The floor of 1 keeps it positive when insets exceed the bounds.
double TextView::textWidth(double boundsWidth) const {
    return std::max(1.0, boundsWidth - inset_.left - inset_.right - 2 * padding_);
}

// Keeps a single wrapping, for the last width asked. Measuring at another width replaces it, and
// the next lines() call wraps again for the bounds, so a reference from here must not be held
// across a call with a different width or across invalidateText.
const TextLines& TextView::linesForWidth(double width) const {
    if (!lines_ || linesWidth_ != width) {
        lines_.emplace(editor_.text(), font_, width);
        linesWidth_ = width;
    }
    return *lines_;
}

const TextLines& TextView::lines() const { return linesForWidth(textWidth(bounds().size.width)); }

Point TextView::textOrigin() const { return {inset_.left + padding_, inset_.top}; }

Size TextView::contentSize() const {
    const double h = lines().height() + inset_.top + inset_.bottom;
    return {bounds().size.width, std::ceil(h)};
}

void TextView::setFadesClippedText(bool fades) {
    fadesClippedText_ = fades;
    setNeedsDisplay();
}

// The top inset scrolls away before any text does: with an inset of 8, an offset of 8 still hides
// no text. The half point absorbs rounding.
bool TextView::hasTextAbove() const { return scrollEnabled_ && contentOffset().y > inset_.top + 0.5; }

bool TextView::hasTextBelow() const {
    return scrollEnabled_ && !bounds().isEmpty() && contentSize().height - inset_.bottom > bounds().maxY() + 0.5;
}

void TextView::setContentOffset(Point offset) {
    Rect b = bounds();
    // Nothing to scroll before the view has a size (and no reason to wrap the text yet).
    const bool scrolls = scrollEnabled_ && !b.isEmpty();
    // The furthest offset puts the end of the content at the bottom edge: content 300 high in
    // bounds of 100 gives 200, so a request for 250 ends at 200. Text shorter than the view gives
    // 0.
    const double maxY = scrolls ? std::max(0.0, contentSize().height - b.size.height) : 0;
    const double y = std::clamp(offset.y, 0.0, maxY);
    // An unchanged offset leaves the bounds alone, which matters because layoutSubviews comes
    // through here on each pass.
    if (b.origin.x == 0 && b.origin.y == y) return;
    b.origin = {0, y};
    setBounds(b);
}

Rect TextView::caretRect() const {
    const Rect r = lines().caretRect(selectedRange().end());
    const Point o = textOrigin();
    return {o.x + r.minX(), o.y + r.minY(), textViewCaretWidth, r.size.height};
}

// Moves the offset no further than needed to show the range. The insets are included, so reaching
// the first line brings back the space above it, and reaching the last line the space below.
void TextView::scrollRangeToVisible(TextRange range) {
    if (!scrollEnabled_ || bounds().isEmpty()) return;
    const Point o = textOrigin();
    const Rect first = lines().caretRect(range.location);
    const Rect last = lines().caretRect(range.end());
    const double top = o.y + first.minY() - inset_.top;
    const double bottom = o.y + last.maxY() + inset_.bottom;
    const Rect visible = bounds();
    double y = visible.minY();
    if (bottom > visible.maxY()) y = bottom - visible.size.height;
    // Tested after the bottom, so when the range is taller than the view its start wins.
    if (top < y) y = top;
    setContentOffset({0, y});
}

Size TextView::intrinsicContentSize() const {
    // A scrolling view has no natural height, and without a width the text can't be wrapped to
    // find one.
    if (scrollEnabled_ || bounds().size.width <= 0) return {noIntrinsicMetric, noIntrinsicMetric};
    return {noIntrinsicMetric, contentSize().height};
}

Size TextView::intrinsicContentSizeForWidth(double width) const {
    // The negated comparison also turns away NaN, which would pass a plain width <= 0 test.
    if (scrollEnabled_ || !(width > 0) || std::isinf(width)) return intrinsicContentSize();
    const double h = linesForWidth(textWidth(width)).height() + inset_.top + inset_.bottom;
    return {noIntrinsicMetric, std::ceil(h)};
}

Size TextView::sizeThatFits(Size size) const {
    // A missing or unbounded width falls back to the current one. The height is that of all the
    // text, even if it exceeds the height offered.
    const double width = size.width > 0 && !std::isinf(size.width) ? size.width : bounds().size.width;
    const double h = linesForWidth(textWidth(width)).height() + inset_.top + inset_.bottom;
    return {width, std::ceil(h)};
}

void TextView::layoutSubviews() {
    View::layoutSubviews();
    // A new width rewraps the text; the offset stays inside the new content.
    setContentOffset(contentOffset());
    setNeedsDisplay();
}

// A line counts as shown at an edge when at least a quarter of its height lies inside it.
std::optional<TextView::Fade> TextView::fadeAt(bool bottomEdge) const {
    if (!fadesClippedText_ || !(bottomEdge ? hasTextBelow() : hasTextAbove())) return std::nullopt;
    const Rect b = bounds();
    const double top = b.minY() + inset_.top, bottom = b.maxY() - inset_.bottom;
    const TextLines& shown = lines();
    const double lineHeight = shown.lineHeight(), originY = textOrigin().y;
    // The fade is one and a half lines long but at most a third of the text area, so in a low view
    // the two fades can't meet.
    const double length = std::min(lineHeight * 1.5, std::max(0.0, bottom - top) / 3);
    const auto& all = shown.lines();
    if (bottomEdge) {
        for (auto line = all.rbegin(); line != all.rend(); ++line) {
            const double lineTop = originY + line->y;
            if (lineTop + lineHeight * 0.25 > bottom || !shown.holdsText(*line)) continue;
            // This line and the ones before it lie above the visible area, so no text line is left
            // to fade and the plain edge is used.
            if (lineTop + lineHeight <= top) break;
            const double clear = std::min(bottom, lineTop + lineHeight);
            return Fade{clear - length, clear};
        }
        return Fade{bottom - length, bottom};
    }
    // The mirror image, walking down: with the edge at 108, a line at 94 shows less than a quarter
    // (94 + 12 < 108), so the next one at 110 sets clear to 110 and kept to 134.
    for (const TextLines::Line& line : all) {
        const double lineTop = originY + line.y;
        if (lineTop + lineHeight * 0.75 < top || !shown.holdsText(line)) continue;
        if (lineTop >= bottom) break;
        const double clear = std::max(top, lineTop);
        return Fade{clear + length, clear};
    }
    return Fade{top + length, top};
}

void TextView::draw(GraphicsContext& context, const Rect&) {
    const std::optional<Fade> fadeTop = topFade(), fadeBottom = bottomFade();
    if (!fadeTop && !fadeBottom) return drawText(context);
    // The layer confines the erasing by fadeOut to the text drawn within it; without it, whatever
    // was already in the context would be wiped too.
    context.beginTransparencyLayer();
    drawText(context);
    // What lies beyond a faded edge's clear line is cleared and the line or so before it fades, so
    // that no line shows cut in two.
    const Rect b = bounds();
    if (fadeTop)
        context.fadeOut({b.minX(), b.minY(), b.size.width, fadeTop->kept - b.minY()}, {0, fadeTop->clear},
                        {0, fadeTop->kept});
    if (fadeBottom)
        context.fadeOut({b.minX(), fadeBottom->kept, b.size.width, b.maxY() - fadeBottom->kept},
                        {0, fadeBottom->clear}, {0, fadeBottom->kept});
    context.endTransparencyLayer();
}

// Paints back to front: selection, text, composition underline, caret. Positions are content
// coordinates, with no offset subtracted.
void TextView::drawText(GraphicsContext& context) {
    const TextLines& shown = lines();
    const Point o = textOrigin();
    const TextRange selection = selectedRange();
    const bool focused = isFirstResponder();
    if (focused && selection.length > 0) {
        // The selection, line by line.
        context.setFillColor(tintColor().withAlphaComponent(0.25));
        for (const auto& line : shown.lines()) {
            const std::size_t from = std::max(line.start, selection.location);
            const std::size_t to = std::min(line.end, selection.end());
            if (from >= to) continue;
            const double x0 = shown.caretRect(from).minX();
            // The right edge is measured from the line's own text, because at a wrap the offset
            // `to` is also the start of the next line and doesn't say which line is meant.
            const double x1 = TextLayout(shown.slice(line.start, to), font_).size().width;
            context.fill(Rect{o.x + x0, o.y + line.y, x1 - x0, shown.lineHeight()});
        }
    }
    const Rect visible = bounds();
    for (const auto& line : shown.lines()) {
        const double y = o.y + line.y;
        // Lines wholly outside the visible bounds are not laid out, which keeps drawing a long
        // text cheap.
        if (y + shown.lineHeight() < visible.minY() || y > visible.maxY()) continue;
        if (line.end == line.start) continue;
        TextLayout layout(shown.slice(line.start, line.end), font_, textColor_);
        layout.setNumberOfLines(1);
        layout.setLineBreakMode(LineBreakMode::ByClipping);
        layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
        // The frame is one point size wider than the wrapping width, which leaves the line some
        // room before ByClipping cuts it.
        layout.draw(context, {o.x, y, textWidth(bounds().size.width) + font_.pointSize(), shown.lineHeight()});
    }
    if (const auto marked = editor_.markedRange(); marked && focused) {
        // The composition is underlined until the input method commits it.
        context.setFillColor(textColor_);
        for (const auto& line : shown.lines()) {
            const std::size_t from = std::max(line.start, marked->location);
            const std::size_t to = std::min(line.end, marked->end());
            if (from >= to) continue;
            const double x0 = shown.caretRect(from).minX();
            const double x1 = TextLayout(shown.slice(line.start, to), font_).size().width;
            context.fill(Rect{o.x + x0, o.y + line.y + shown.lineHeight() - 1, x1 - x0, 1});
        }
    }
    if (isEditing() && selection.length == 0) {
        context.setFillColor(tintColor());
        context.fill(caretRect());
    }
}

void TextView::didMoveToWindow() {
    View::didMoveToWindow();
    // A text view that leaves the screen stops editing; nobody is asked.
    if (!window() && isFirstResponder()) ui::endEditing(*this, true);
}

bool TextView::canBecomeFirstResponder() const {
    // A read-only view takes the focus only to select, and the delegate is not asked.
    if (!editable_) return selectable_;
    auto delegate = delegate_.lock();
    return !delegate || delegate->shouldBeginEditing(const_cast<TextView&>(*this));
}

bool TextView::shouldResignFirstResponder() {
    if (!editable_) return true;
    auto delegate = delegate_.lock();
    return !delegate || delegate->shouldEndEditing(*this);
}

void TextView::didBecomeFirstResponder() {
    setNeedsDisplay();
    if (!editable_) return;
    // Holds a shared reference during the callback, since the delegate may release the view. It
    // may also end the focus, hence the second isFirstResponder check before the keyboard is
    // shown.
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
    if (isFirstResponder()) {
        Keyboard::shared().show(window());
        scrollRangeToVisible(selectedRange());
    }
}

void TextView::didResignFirstResponder() {
    setNeedsDisplay();
    if (!editable_) return;
    // A composition still open is kept as typed.
    if (const auto marked = editor_.markedRange()) {
        const std::string composing = editor_.textInRange(*marked);
        // Goes straight to the editor, because the view's own insertText does nothing unless the
        // view is editing. The delegate can still refuse, and then no change is announced.
        if (editor_.insertText(composing, shouldChange())) textChanged();
    }
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
    // When the focus is passing to another responder the keyboard is left as it is.
    if (!isFocusMoving()) Keyboard::shared().hide();
}

std::size_t TextView::offsetAt(Point point) const {
    const Point o = textOrigin();
    return lines().offsetAt({point.x - o.x, point.y - o.y});
}

void TextView::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    if (touches.empty()) return;
    // Kept in window coordinates: the view's own coordinates shift as it scrolls, and a drag
    // measured in them would feed back on itself.
    touchStart_ = touches.front()->locationIn(nullptr);
    offsetAtTouch_ = contentOffset();
    touchMoved_ = false;
    touchScrolls_ = false;
    // A drag that starts in focused text selects from there; elsewhere it scrolls.
    touchSelects_ = isFirstResponder() && selectable_;
    selectAnchor_ = offsetAt(touches.front()->locationIn(this));
}

void TextView::touchesMoved(const std::vector<Touch*>& touches, const Event&) {
    if (touches.empty()) return;
    const Point p = touches.front()->locationIn(nullptr);
    if (!touchMoved_ && std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) < tapSlop) return;
    if (!touchMoved_) {
        touchMoved_ = true;
        // A mostly vertical drag over text taller than the view scrolls it.
        const bool tall = scrollEnabled_ && contentSize().height > bounds().size.height;
        // In focused text the drag must be more than twice as tall as it is wide to scroll: 5
        // across and 12 down scrolls, 8 across and 12 down selects. The choice is made once and
        // holds for the rest of the touch.
        touchScrolls_ = tall && (!touchSelects_ || std::abs(p.y - touchStart_.y) > std::abs(p.x - touchStart_.x) * 2);
        if (touchScrolls_) touchSelects_ = false;
    }
    if (touchScrolls_) {
        // Content follows the finger: from offset 40, a finger 30 higher than at the start gives
        // 70.
        setContentOffset({0, offsetAtTouch_.y - (p.y - touchStart_.y)});
    } else if (touchSelects_) {
        const TextRange before = selectedRange();
        editor_.select(selectAnchor_, offsetAt(touches.front()->locationIn(this)));
        afterEdit(before, false);
    }
}

void TextView::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
    if (touches.empty() || touchMoved_) return;
    // Read before focusing, which may scroll the view; a point in content coordinates still names
    // the same text afterwards.
    const Point p = touches.front()->locationIn(this);
    if (!isFirstResponder()) {
        if (!becomeFirstResponder()) return;
    }
    if (selectable_ || editable_) setSelectedRange({offsetAt(p), 0});
}

void TextView::touchesCancelled(const std::vector<Touch*>&, const Event&) {
    touchScrolls_ = touchSelects_ = touchMoved_ = false;
}

// The closure captures this, so it should be passed straight to an editor call, as here, and not
// stored. Without a delegate each change is allowed.
TextEditor::ShouldChange TextView::shouldChange() {
    return [this](TextRange range, const std::string& replacement) {
        auto delegate = delegate_.lock();
        return !delegate || delegate->shouldChangeTextIn(*this, range, replacement);
    };
}

void TextView::textChanged() {
    // Comes first, so that a delegate or observer asking for the content size gets the new text's
    // lines.
    invalidateText();
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->didChange(*this);
    // The view has several base classes; the cast posts the address of its View part.
    core::NotificationCenter::defaultCenter().post(core::textViewTextDidChangeNotification, static_cast<View*>(this));
}

// `before` must be read ahead of the edit. A vetoed edit arrives with `changed` false and, if the
// selection stayed put, announces nothing.
void TextView::afterEdit(TextRange before, bool changed) {
    if (changed) textChanged();
    setNeedsDisplay();
    if (changed || before != selectedRange()) {
        if (auto delegate = delegate_.lock()) delegate->didChangeSelection(*this);
    }
    if (isFirstResponder()) scrollRangeToVisible({selectedRange().end(), 0});
}

void TextView::insertText(const std::string& text) {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    goalX_.reset();
    afterEdit(before, editor_.insertText(text, shouldChange()));
}

void TextView::setMarkedText(const std::string& text, int cursor) {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    // Composition steps are not put to the delegate; the text is offered to it when it is
    // inserted.
    afterEdit(before, editor_.setMarkedText(text, cursor));
}

void TextView::deleteBackward() {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    goalX_.reset();
    afterEdit(before, editor_.deleteBackward(shouldChange()));
}

void TextView::moveVertically(bool down, bool extend) {
    if (editor_.markedRange()) return;
    const TextRange before = selectedRange();
    // A plain move leaves a selection from its edge; shift moves its free end.
    const std::size_t from = extend ? editor_.selectionFocus() : (down ? before.end() : before.location);
    // Set on the first vertical move and kept for the following ones: a caret at x 120 that passes
    // through a line only 40 wide returns to about 120 on the next long line. Left, Right, Home,
    // End, typing and taps clear it.
    if (!goalX_) goalX_ = lines().caretRect(from).minX();
    const std::size_t to = down ? lines().offsetBelow(from, *goalX_) : lines().offsetAbove(from, *goalX_);
    editor_.select(extend ? editor_.selectionAnchor() : to, to);
    afterEdit(before, false);
}

void TextView::copy() {
    if (!isFirstResponder() || selectedRange().length == 0) return;
    Pasteboard::general().setString(editor_.selectedText());
}

void TextView::cut() {
    if (!isEditing() || selectedRange().length == 0) return;
    const TextRange before = selectedRange();
    // Taken before the deletion, which removes it from the editor. The pasteboard is written only
    // once the delegate has let the deletion through, so a refused cut leaves its old contents.
    const std::string cutText = editor_.selectedText();
    if (!editor_.deleteBackward(shouldChange())) return;
    Pasteboard::general().setString(cutText);
    afterEdit(before, true);
}

void TextView::paste() {
    if (!isEditing()) return;
    const auto text = Pasteboard::general().string();
    if (!text || text->empty()) return;
    // Goes through insertText, so pasted text is put to the delegate like typed text.
    insertText(*text);
}

void TextView::selectAll() {
    if (!isFirstResponder()) return;
    const TextRange before = selectedRange();
    editor_.selectAll();
    afterEdit(before, false);
}

void TextView::keyPressed(Key key, bool shift) {
    if (!isFirstResponder()) return;
    const TextRange before = selectedRange();
    switch (key) {
    case Key::Copy: return copy();
    case Key::Cut: return cut();
    case Key::Paste: return paste();
    case Key::SelectAll: return selectAll();
    case Key::Up: return moveVertically(false, shift);
    case Key::Down: return moveVertically(true, shift);
    default: break;
    }
    // Up and Down have returned above and keep their column; the keys handled below start a new
    // one.
    goalX_.reset();
    switch (key) {
    case Key::Return:
        if (isEditing()) insertText("\n");
        return;
    case Key::Backspace: return deleteBackward();
    case Key::Delete:
        if (isEditing()) afterEdit(before, editor_.deleteForward(shouldChange()));
        return;
    case Key::Left: editor_.moveLeft(shift); break;
    case Key::Right: editor_.moveRight(shift); break;
    case Key::Home:
    case Key::End: {
        const std::size_t index = lines().lineOf(editor_.selectionFocus());
        const auto& all = lines().lines();
        std::size_t to = key == Key::Home ? all[index].start : all[index].end;
        // The end of a wrapped line is where the next begins: stop before its trailing space.
        if (key == Key::End && index + 1 < all.size() && all[index + 1].start == to && to > all[index].start) --to;
        editor_.select(shift ? editor_.selectionAnchor() : to, to);
        break;
    }
    default: return;
    }
    afterEdit(before, false);
}

} // namespace ui
