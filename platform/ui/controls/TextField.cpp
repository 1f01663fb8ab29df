/*
 * Runs a one-line text field on top of a TextEditor, which holds the text, the selection and the
 * marked range. Typing, pasting and deleting note the old selection, change the editor with
 * shouldChange as the delegate's veto, and pass the outcome to afterEdit, which announces the text
 * first and the selection second. Drawing, the caret and taps all measure the shown text (bullets
 * when secure) from textStartX, so a change to one must be matched in the others. The hidden flags
 * set by updateAccessories decide how much room textRect leaves for the text.
 */
#include "platform/ui/controls/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/system/Pasteboard.h"

namespace ui {

namespace {
// Taken off the left and right in textRect, and added above and below the line in
// intrinsicContentSize.
constexpr double bezelInset = 7;
constexpr double caretWidth = 2;
constexpr double clearButtonSide = 19;
} // namespace

TextField::TextField() { init(); }
TextField::TextField(const Rect& frame) : Control(frame) { init(); }

TextField::~TextField() = default;

void TextField::init() {
    setOpaque(false);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
    clearButton_ = std::make_shared<Button>(ButtonType::Custom);
    clearButton_->setImage(Image::systemName("xmark.circle.fill", 15));
    clearButton_->imageView().setTintColor(Color::tertiaryLabel());
    clearButton_->setHidden(true);
    clearButton_->setAccessibilityLabel("Clear text");
    addSubview(clearButton_);
    clearButton_->addAction(
        [this](Control&) {
            auto delegate = delegate_.lock();
            if (delegate && !delegate->shouldClear(*this)) return;
            // The delegate has been asked by now even if the field is empty; with nothing to
            // clear, no change is announced.
            if (text().empty()) return;
            const TextRange before = selectedRange();
            editor_.setText("");
            attributedText_.reset();
            afterEdit(before, true);
        },
        ControlEvent::TouchUpInside);
}

void TextField::setText(const std::string& text) {
    // The styled text belongs to the old string, so it is dropped and attributedText() builds a
    // plain one from the font and colour.
    attributedText_.reset();
    editor_.setText(text);
    keepCaretVisible();
    updateAccessories();
    setNeedsDisplay();
}

std::optional<AttributedString> TextField::attributedText() const {
    // The stored styled text counts only while its string equals the editor's text; otherwise the
    // answer is built from the current text, font and colour.
    if (attributedText_ && attributedText_->string() == text()) return attributedText_;
    TextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = textColor_;
    return AttributedString(text(), attributes);
}

void TextField::setAttributedText(std::optional<AttributedString> text) {
    // The string is read here, before the move below takes the contents of the argument. No value
    // means empty text.
    editor_.setText(text ? text->string() : std::string());
    attributedText_ = std::move(text);
    updateAccessories();
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    attributedPlaceholder_.reset();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    // The plain copy is kept in step so that placeholder() answers for a styled placeholder too.
    placeholder_ = placeholder ? placeholder->string() : std::string();
    attributedPlaceholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    // Only a field without a background gets one, so a colour set earlier stays.
    if (style == TextBorderStyle::RoundedRect && !backgroundColor()) setBackgroundColor(Color::systemBackground());
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    // Applies the view mode to the new view: under the default mode, Never, it is added but stays
    // hidden.
    updateAccessories();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    updateAccessories();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    updateAccessories();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    updateAccessories();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    updateAccessories();
}

// Compares the range before with the one the editor really took, so the delegate hears nothing
// when the selection ends up where it was.
void TextField::setSelectedRange(TextRange range) {
    const TextRange before = selectedRange();
    editor_.setSelectedRange(range);
    selectionChanged(before);
}

// Secure text gives one bullet per grapheme, not per byte or UTF-16 unit. endTracking relies on
// this to pair each bullet with the real character at the same index.
std::string TextField::displayedText() const {
    if (!secure_) return text();
    std::string out;
    for (std::size_t i = 0, n = TextEditor::graphemes(text()).size(); i < n; ++i) out += "\u2022";
    return out;
}

bool TextField::showsView(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return isEditing();
    case TextFieldViewMode::UnlessEditing: return !isEditing();
    default: return false;
    }
}

// Must run after any change to the text, the modes, the side views or the editing state, since all
// of them feed the hidden flags. The right view is settled before the clear button, which reads
// its flag.
void TextField::updateAccessories() {
    if (leftView_) leftView_->setHidden(!showsView(leftViewMode_));
    if (rightView_) rightView_->setHidden(!showsView(rightViewMode_));
    // The clear button shows only over some text, and gives way to a right view.
    const bool clear = showsView(clearButtonMode_) && !text().empty() && !(rightView_ && !rightView_->isHidden());
    clearButton_->setHidden(!clear);
    setNeedsLayout();
}

// Keeps the view's own size and only centres it vertically, so laying out again gives the same
// frame. A view 20 high in bounds 34 high lands 7 below the top.
Rect TextField::leftViewRect(const Rect& bounds) const {
    if (!leftView_) return {};
    const Size s = leftView_->frame().size;
    return {bounds.minX(), bounds.minY() + (bounds.size.height - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRect(const Rect& bounds) const {
    if (!rightView_) return {};
    const Size s = rightView_->frame().size;
    return {bounds.maxX() - s.width, bounds.minY() + (bounds.size.height - s.height) / 2, s.width, s.height};
}

// Sits 6 in from the right edge: in bounds 200 wide starting at 0, x is 200 - 19 - 6 = 175.
Rect TextField::clearButtonRect(const Rect& bounds) const {
    return {bounds.maxX() - clearButtonSide - 6, bounds.minY() + (bounds.size.height - clearButtonSide) / 2, clearButtonSide,
            clearButtonSide};
}

// What is left for the text between the accessories that show. With a border and bounds 200 wide,
// the text spans 7 to 193; a left view 30 wide moves the start to 30, and the clear button pulls
// the end in to 175, leaving 145. Inset and accessory are not added up: the one reaching further
// in wins.
Rect TextField::textRect(const Rect& bounds) const {
    Rect r = bounds;
    if (borderStyle_ != TextBorderStyle::None) r = r.insetBy(bezelInset, 0);
    if (leftView_ && !leftView_->isHidden()) {
        const double w = leftViewRect(bounds).maxX() - bounds.minX();
        r = {std::max(r.minX(), bounds.minX() + w), r.minY(), r.maxX() - std::max(r.minX(), bounds.minX() + w), r.size.height};
    }
    double right = r.maxX();
    if (rightView_ && !rightView_->isHidden()) right = std::min(right, rightViewRect(bounds).minX());
    if (!clearButton_->isHidden()) right = std::min(right, clearButtonRect(bounds).minX());
    // Accessories wider than the field would give a negative width, so it stops at zero.
    r.size.width = std::max(0.0, right - r.minX());
    return r;
}

Rect TextField::editingRect(const Rect& bounds) const { return textRect(bounds); }
Rect TextField::placeholderRect(const Rect& bounds) const { return textRect(bounds); }

// Measuring and drawing of plain text share this layout, so the widths behind the caret and the
// scroll match what is painted. Clipping keeps long text whole for scrolling.
TextLayout TextField::textLayout(const std::string& text, const Color& color) const {
    TextLayout layout(text, font_, color);
    layout.setNumberOfLines(1);
    layout.setLineBreakMode(LineBreakMode::ByClipping);
    layout.setAlignment(alignment_);
    layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
    return layout;
}

Size TextField::intrinsicContentSize() const {
    // Rounded up to whole points: a line height of 20.3 gives 21, or 35 with a border. The width
    // is left open.
    const double h = std::ceil(font_.lineHeight()) + (borderStyle_ == TextBorderStyle::None ? 0 : 2 * bezelInset);
    return {noIntrinsicMetric, h};
}

std::string TextField::shownTextBeforeCaret() const {
    // The end of the selection, counted in UTF-16 units.
    const std::size_t caret = selectedRange().end();
    if (!secure_) return editor_.textInRange({0, caret});
    std::string before;
    std::size_t units = 0;
    for (const auto& g : TextEditor::graphemes(text())) {
        if (units >= caret) break;
        // A scratch editor gives the grapheme's length in the same units as the caret. For a
        // letter followed by a two-unit emoji, a caret at 3 yields two bullets.
        TextEditor e;
        e.setText(g);
        units += e.length();
        before += "\u2022";
    }
    return before;
}

double TextField::textStartX(const Rect& rect) const {
    const double width = text().empty() ? 0 : textLayout(displayedText(), textColor_).size().width;
    // The caret's width counts too, so text that just fits still scrolls if the caret after it
    // would not. From here on the scroll offset replaces the alignment.
    if (width + caretWidth > rect.size.width) return rect.minX() - scrollX_;
    switch (alignment_) {
    case TextAlignment::Center: return rect.minX() + (rect.size.width - width) / 2;
    case TextAlignment::Right: return rect.maxX() - width - caretWidth;
    default: return rect.minX();
    }
}

void TextField::keepCaretVisible() {
    const Rect r = editingRect(bounds());
    const double width = text().empty() ? 0 : textLayout(displayedText(), textColor_).size().width;
    // Text that fits needs no scroll, and a field not being edited shows its long text from the
    // start.
    if (!isEditing() || width + caretWidth <= r.size.width) {
        scrollX_ = 0;
        return;
    }
    const std::string before = shownTextBeforeCaret();
    const double x = before.empty() ? 0 : textLayout(before, textColor_).size().width;
    // Scrolls only as far as needed. With 100 of room, text 150 wide and the caret at its end, the
    // offset becomes 150 - 100 + 2 = 52; moving the caret back to 30 then lowers it to 30.
    if (x - scrollX_ > r.size.width - caretWidth) scrollX_ = x - r.size.width + caretWidth;
    if (x - scrollX_ < 0) scrollX_ = x;
    // Pulls the offset back after a deletion shortens the text, so no gap opens on the right. The
    // upper bound is above zero because text that fits has returned already.
    scrollX_ = std::clamp(scrollX_, 0.0, width + caretWidth - r.size.width);
}

Rect TextField::caretRect() const {
    const Rect r = editingRect(bounds());
    // The caret sits after the text before it, measured in the shown form.
    const std::string before = shownTextBeforeCaret();
    const double x = before.empty() ? 0 : textLayout(before, textColor_).size().width;
    const double h = std::ceil(font_.lineHeight());
    return {textStartX(r) + x, r.minY() + (r.size.height - h) / 2, caretWidth, h};
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    if (leftView_) leftView_->setFrame(leftViewRect(bounds()));
    if (rightView_) rightView_->setFrame(rightViewRect(bounds()));
    // Hidden accessories are placed as well; only their hidden flag keeps them out of sight.
    clearButton_->setFrame(clearButtonRect(bounds()));
}

void TextField::draw(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    if (borderStyle_ == TextBorderStyle::RoundedRect || borderStyle_ == TextBorderStyle::Line ||
        borderStyle_ == TextBorderStyle::Bezel) {
        context.setStrokeColor(borderStyle_ == TextBorderStyle::RoundedRect ? Color::systemGray4() : Color::black());
        // A stroke straddles its path, so the insets below are half the line width (0.25 and 0.5)
        // to keep the border inside the bounds.
        context.setLineWidth(borderStyle_ == TextBorderStyle::RoundedRect ? 0.5 : 1);
        if (borderStyle_ == TextBorderStyle::RoundedRect) context.stroke(BezierPath::roundedRect(b.insetBy(0.25, 0.25), 5));
        else context.stroke(b.insetBy(0.5, 0.5));
    }
    const Rect r = text().empty() ? placeholderRect(b) : editingRect(b);
    context.save();
    context.clip(r);
    if (text().empty()) {
        if (attributedPlaceholder_ || !placeholder_.empty()) {
            TextLayout layout = attributedPlaceholder_ ? TextLayout(*attributedPlaceholder_) : textLayout(placeholder_, Color::placeholderText());
            // A styled placeholder bypasses textLayout, so the single line and the interface style
            // have to be set here.
            if (attributedPlaceholder_) {
                layout.setFont(font_);
                layout.setTextColor(Color::placeholderText());
                layout.setNumberOfLines(1);
                layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
            }
            const Size s = layout.size();
            layout.draw(context, {r.minX(), r.minY() + (r.size.height - s.height) / 2, r.size.width, s.height});
        }
    } else {
        // Secure entry never takes the styled path, which would draw the real characters instead
        // of bullets.
        TextLayout layout = attributedText_ && !secure_ ? TextLayout(*attributedText_) : textLayout(displayedText(), textColor_);
        if (attributedText_ && !secure_) {
            layout.setFont(font_);
            layout.setTextColor(textColor_);
            layout.setNumberOfLines(1);
            layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
        }
        // Placed where the caret is measured from; the clip hides what is scrolled out.
        layout.setAlignment(TextAlignment::Left);
        const Size s = layout.size();
        layout.draw(context, {textStartX(r), r.minY() + (r.size.height - s.height) / 2, s.width + caretWidth, s.height});
    }
    context.restore();
    // Drawn after the clip is lifted, and last, so the caret lies over the text.
    if (isEditing()) {
        context.setFillColor(tintColor());
        context.fill(caretRect());
    }
}

void TextField::didMoveToWindow() {
    Control::didMoveToWindow();
    // A field that leaves the screen stops editing; nobody is asked.
    if (!window() && isFirstResponder()) ui::endEditing(*this, true);
}

// Every call on an enabled field asks the delegate, not just the one that starts editing. The cast
// is needed because the delegate takes a non-const field.
bool TextField::canBecomeFirstResponder() const {
    if (!isEnabled()) return false;
    auto delegate = delegate_.lock();
    return !delegate || delegate->shouldBeginEditing(const_cast<TextField&>(*this));
}

bool TextField::shouldResignFirstResponder() {
    auto delegate = delegate_.lock();
    return !delegate || delegate->shouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
    // This clearing does not ask shouldClear, and its editingChanged goes out before
    // didBeginEditing.
    if (clearsOnBeginEditing_ && !text().empty()) {
        editor_.setText("");
        attributedText_.reset();
        textChanged();
    }
    updateAccessories();
    keepCaretVisible();
    setNeedsDisplay();
    // Holds the field alive in case the delegate or an action drops its last owner while this
    // method still runs.
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
    // A handler above may have given up the focus again, and then the keyboard must not appear.
    if (isFirstResponder()) Keyboard::shared().show(window());
}

void TextField::didResignFirstResponder() {
    keepCaretVisible();
    // A composition still open is kept as typed.
    if (editor_.markedRange()) {
        const std::string marked = editor_.textInRange(*editor_.markedRange());
        // The delegate may refuse this insertion; if it goes in, the text change is announced
        // before didEndEditing.
        if (editor_.insertText(marked, shouldChange())) textChanged();
    }
    updateAccessories();
    setNeedsDisplay();
    const auto keep = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
    // Left up while the focus is moving, so passing it on does not hide the keyboard.
    if (!isFocusMoving()) Keyboard::shared().hide();
}

void TextField::endTracking(const Touch* touch, const Event*) {
    if (!touch || !isTouchInside()) return;
    // The tap that brings focus does not place the caret; only later taps do.
    if (!isFirstResponder()) {
        becomeFirstResponder();
        return;
    }
    // A tap in a focused field puts the caret where it landed (to the nearest character end).
    const Point p = touch->locationIn(this);
    const double start = textStartX(editingRect(bounds()));
    const auto chars = TextEditor::graphemes(displayedText());
    const auto real = TextEditor::graphemes(text());
    std::size_t units = 0;
    std::string shown;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const double before = shown.empty() ? 0 : textLayout(shown, textColor_).size().width;
        shown += chars[i];
        const double after = textLayout(shown, textColor_).size().width;
        // Stops at the first character whose middle lies right of the tap. With characters 10 wide
        // and a tap at 16, the middles 5 and 15 are passed and 25 is not, so the caret goes after
        // the second.
        if (p.x - start < (before + after) / 2) break;
        TextEditor e;
        // Counts the real character, not its bullet, because the selection is in units of the real
        // text.
        e.setText(real[i]);
        units += e.length();
    }
    setSelectedRange({units, 0});
}

// The closure holds a bare pointer to the field, so it is for passing straight to an editor call,
// not for storing. Without a delegate each change is allowed.
TextEditor::ShouldChange TextField::shouldChange() {
    return [this](TextRange range, const std::string& replacement) {
        auto delegate = delegate_.lock();
        return !delegate || delegate->shouldChangeCharactersIn(*this, range, replacement);
    };
}

void TextField::textChanged() {
    attributedText_.reset();
    // The accessories are brought up to date before any handler runs, so handlers see the field in
    // its new state.
    updateAccessories();
    setNeedsDisplay();
    // An action may release the field, which the notification below still passes on as its sender.
    const auto keep = weak_from_this().lock();
    sendActions(ControlEvent::EditingChanged);
    core::NotificationCenter::defaultCenter().post(core::textFieldTextDidChangeNotification, this);
}

void TextField::selectionChanged(TextRange before, bool edited) {
    keepCaretVisible();
    setNeedsDisplay();
    // An edit can leave the range as it was, as when deleting forward from a caret, so the edited
    // flag forces the report.
    if (!edited && before == selectedRange()) return;
    if (auto delegate = delegate_.lock()) delegate->didChangeSelection(*this);
}

void TextField::afterEdit(TextRange before, bool changed) {
    if (changed) textChanged();
    selectionChanged(before, changed);
}

void TextField::copy() {
    if (!isEditing() || secure_ || selectedRange().length == 0) return;
    Pasteboard::general().setString(editor_.selectedText());
}

void TextField::cut() {
    if (!isEditing() || secure_ || selectedRange().length == 0) return;
    const TextRange before = selectedRange();
    // Read before the deletion removes it, and put on the pasteboard only once the delegate has
    // let the deletion through.
    const std::string cutText = editor_.selectedText();
    if (!editor_.deleteBackward(shouldChange())) return;
    Pasteboard::general().setString(cutText);
    afterEdit(before, true);
}

void TextField::paste() {
    if (!isEditing()) return;
    auto text = Pasteboard::general().string();
    if (!text || text->empty()) return;
    std::string oneLine;
    for (std::size_t i = 0; i < text->size(); ++i) {
        const char c = (*text)[i];
        // Skips the first half of a CR LF pair, so it becomes one space rather than two. A lone CR
        // or LF becomes one space each.
        if (c == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') continue;
        oneLine += c == '\n' || c == '\r' ? ' ' : c;
    }
    const TextRange before = selectedRange();
    afterEdit(before, editor_.insertText(oneLine, shouldChange()));
}

void TextField::selectAll() {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    editor_.selectAll();
    // Passing false means no text change is announced, and the delegate is told only if the
    // selection grew or moved.
    afterEdit(before, false);
}

void TextField::insertText(const std::string& text) {
    if (!isEditing()) return;
    // A line break in a one-line field is the return key.
    if (text == "\n" || text == "\r") return keyPressed(Key::Return, false);
    const TextRange before = selectedRange();
    afterEdit(before, editor_.insertText(text, shouldChange()));
}

// Unlike insertText, this does not ask the delegate about the composed text, though a change is
// still announced.
void TextField::setMarkedText(const std::string& text, int cursor) {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    afterEdit(before, editor_.setMarkedText(text, cursor));
}

void TextField::deleteBackward() {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    afterEdit(before, editor_.deleteBackward(shouldChange()));
}

void TextField::keyPressed(Key key, bool shift) {
    if (!isEditing()) return;
    const TextRange before = selectedRange();
    switch (key) {
    case Key::Return: {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->shouldReturn(*this)) return;
        // Noted before sending, since a handler could remove its own action. Without such an
        // action, return leaves the field focused.
        const bool resigns = hasActions(ControlEvent::EditingDidEndOnExit);
        const auto keep = weak_from_this().lock();
        sendActions(ControlEvent::EditingDidEndOnExit);
        if (resigns) resignFirstResponder();
        return;
    }
    case Key::Backspace: deleteBackward(); return;
    case Key::Delete: return afterEdit(before, editor_.deleteForward(shouldChange()));
    case Key::Copy: return copy();
    case Key::Cut: return cut();
    case Key::Paste: return paste();
    case Key::Left: editor_.moveLeft(shift); break;
    case Key::Right: editor_.moveRight(shift); break;
    // With a single line, up and down have no line to go to and act as home and end.
    case Key::Up:
    case Key::Home: editor_.moveToStart(shift); break;
    case Key::Down:
    case Key::End: editor_.moveToEnd(shift); break;
    case Key::SelectAll: return selectAll();
    default: return;
    }
    // Only the caret moves that break out of the switch arrive here; the editing and clipboard
    // keys report through their own methods or afterEdit.
    selectionChanged(before);
}

} // namespace ui
