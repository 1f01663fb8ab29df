/*
 * Measures and draws a block of text that can wrap, be cut short or shrink to fit. Each
 * measurement and each drawing builds a fresh text layout from the stored settings, so nothing is
 * cached that could go stale. The shrunken font size is worked out in one helper, which the size
 * queries, the truncation test and the drawing share. Setters that affect the size also invalidate
 * the intrinsic size; those that change only the look just ask for a redraw.
 */
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/GraphicsContext.h"

namespace ui {

Label::Label() { init(); }
Label::Label(const Rect& frame) : View(frame) { init(); }
Label::~Label() = default;

void Label::init() {
    setUserInteractionEnabled(false);
    setOpaque(false);
    setContentMode(ContentMode::Redraw);
}

void Label::rebuild() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setText(const std::string& text) {
    // The same string still has to go through when attributed text is set, because plain text must
    // replace its attributes.
    if (text_ == text && !attributedText_) return;
    text_ = text;
    attributedText_.reset();
    rebuild();
}

std::optional<AttributedString> Label::attributedText() const {
    if (attributedText_) return attributedText_;
    if (text_.empty()) return std::nullopt;
    return AttributedString(text_);
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    // Keeps the plain string in step with the attributed one, since the size and drawing methods
    // test it to see whether there is anything to show.
    text_ = attributedText_ ? attributedText_->string() : std::string();
    rebuild();
}

void Label::setFont(const Font& font) {
    font_ = font;
    rebuild();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, which means no limit.
    numberOfLines_ = std::max(lines, 0);
    rebuild();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    rebuild();
}

void Label::setAdjustsFontSizeToFitWidth(bool value) {
    adjustsFontSize_ = value;
    rebuild();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    rebuild();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = std::max(width, 0.0);
    rebuild();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

// Every layout starts here, so a new text setting has to be applied here to reach both measuring
// and drawing. Without a width the text is not wrapped, which gives its natural width. The font is
// the full-size one; callers that shrink replace it afterwards.
TextLayout Label::layoutForWidth(std::optional<double> width) const {
    TextLayout layout;
    if (attributedText_) layout.setText(*attributedText_);
    else layout.setText(text_);
    layout.setFont(font_);
    layout.setTextColor(enabled_ ? textColor_ : Color::tertiaryLabel());
    layout.setAlignment(alignment_);
    layout.setLineBreakMode(lineBreakMode_);
    layout.setNumberOfLines(numberOfLines_);
    layout.setWidth(width);
    layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
    return layout;
}

namespace {

// The size a label's font is drawn at in a width: its own, or smaller down to its minimum scale
// while one line of the text is wider. Labels of one line shrink; so do those of unlimited lines,
// which wrap only what still does not fit at the smallest size. Labels of 2 lines or more do not.
double labelFontSizeForWidth(const Label& label, double naturalWidth, double width) {
    const double size = label.font().pointSize();
    const double minimum = label.minimumScaleFactor();
    // A minimum scale of 0, the default, or of 1 leaves the font at full size even when shrinking
    // is turned on.
    if (!label.adjustsFontSizeToFitWidth() || label.numberOfLines() > 1 || minimum <= 0 || minimum >= 1) return size;
    // Written as a negated test so that a NaN width also keeps the full size.
    if (!(width > 0) || std::isinf(width) || naturalWidth <= width) return size;
    // Whole-point steps downwards keep the result stable between passes.
    const double scaled = std::floor(size * width / naturalWidth * 2) / 2;
    // The size is rounded down to half a point: 17 points with text 200 wide in 150 gives 12.75,
    // then 12.5. A minimum scale of 0.8 would raise that to 13.6, and the text would still be too
    // wide.
    return std::max(scaled, size * minimum);
}

// A label's layout at a width in the font drawn there: a shrinking label of unlimited lines wraps
// in it. `naturalWidth` gives the width of its text on one line, asked only while it shrinks.
template <typename NaturalWidth>
TextLayout labelDrawnLayout(const Label& label, TextLayout layout, NaturalWidth naturalWidth,
                            std::optional<double> width) {
    if (label.adjustsFontSizeToFitWidth() && width)
        layout.setFont(label.font().withSize(labelFontSizeForWidth(label, naturalWidth(), *width)));
    return layout;
}

} // namespace

double Label::drawnFontSize() const {
    if (!adjustsFontSize_) return font_.pointSize();
    // Depends on the current bounds, so the answer can change with each layout; at zero width it
    // is the full size.
    return labelFontSizeForWidth(*this, layoutForWidth(std::nullopt).size().width, bounds().size.width);
}

Size Label::intrinsicContentSize() const {
    if (text_.empty()) return {0, 0};
    const auto natural = [this] { return layoutForWidth(std::nullopt).size().width; };
    if (numberOfLines_ != 1) {
        const double wrap = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0;
        if (wrap > 0) return labelDrawnLayout(*this, layoutForWidth(wrap), natural, wrap).size();
    }
    // One-line labels report their unshrunk width, as do labels of more lines without a preferred
    // width, so shrinking starts only when the label gets less room than it asked for.
    return layoutForWidth(std::nullopt).size();
}

Size Label::intrinsicContentSizeForWidth(double width) const {
    if (text_.empty()) return {0, 0};
    const auto natural = [this] { return layoutForWidth(std::nullopt).size().width; };
    if (numberOfLines_ == 1 || !(width > 0) || std::isinf(width)) return intrinsicContentSize();
    // The narrower width wins: a preferred 200 within an offered 300 wraps at 200.
    const double wrap = preferredMaxLayoutWidth_ > 0 ? std::min(width, preferredMaxLayoutWidth_) : width;
    return labelDrawnLayout(*this, layoutForWidth(wrap), natural, wrap).size();
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    const auto natural = [this] { return layoutForWidth(std::nullopt).size().width; };
    // A one-line label ignores the offered width, so the result may be wider than what was
    // offered.
    const std::optional<double> width = numberOfLines_ == 1 || size.width <= 0 || std::isinf(size.width)
                                            ? std::nullopt
                                            : std::optional<double>(size.width);
    return labelDrawnLayout(*this, layoutForWidth(width), natural, width).size();
}

Rect Label::textRect() const {
    const Rect b = bounds();
    TextLayout layout = layoutForWidth(b.size.width);
    if (adjustsFontSize_) layout.setFont(font_.withSize(drawnFontSize()));
    // Text taller than the label is held to its height, which makes the offset below 0 and starts
    // it at the top. Text 20 high in a label of 44 starts 12 down.
    const double h = std::min(layout.size().height, b.size.height);
    return {b.origin.x, b.origin.y + std::round((b.size.height - h) / 2), b.size.width, h};
}

std::optional<double> Label::firstBaselineOffsetFromTop() const {
    if (text_.empty()) return std::nullopt;
    // A label that has no width yet is measured unwrapped rather than wrapped at zero.
    return layoutForWidth(bounds().size.width > 0 ? std::optional<double>(bounds().size.width) : std::nullopt)
        .firstBaseline();
}

std::optional<double> Label::lastBaselineOffsetFromBottom() const {
    if (text_.empty()) return std::nullopt;
    const auto layout =
        layoutForWidth(bounds().size.width > 0 ? std::optional<double>(bounds().size.width) : std::nullopt);
    return layout.size().height - layout.lastBaseline();
}

bool Label::isTruncated() const {
    TextLayout layout = layoutForWidth(bounds().size.width);
    if (adjustsFontSize_) layout.setFont(font_.withSize(drawnFontSize()));
    if (layout.isTruncated()) return true;
    // Text that overflows the bounds counts as cut too. The half point of slack lets text 20.3
    // high pass in a label of 20.
    return layout.size().height > bounds().size.height + 0.5;
}

void Label::layoutSubviews() {
    View::layoutSubviews();
    // Wrapping, shrinking and vertical centring all follow the bounds, so the old drawing may no
    // longer fit after a layout.
    setNeedsDisplay();
}

void Label::draw(GraphicsContext& context, const Rect&) {
    if (text_.empty()) return;
    const Rect b = bounds();
    TextLayout layout = layoutForWidth(b.size.width);
    // Must be the same font choice as in textRect(), or the text would be placed by the height of
    // another size.
    if (adjustsFontSize_) layout.setFont(font_.withSize(drawnFontSize()));
    const Rect r = textRect();
    context.save();
    // The layout can be taller than the rectangle it is given, so the clip keeps extra lines
    // inside the label.
    context.clip(b);
    layout.draw(context, r);
    context.restore();
}

} // namespace ui
