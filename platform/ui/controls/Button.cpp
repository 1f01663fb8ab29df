/*
 * Resolves a title, colours and images for the current control state from per-state tables, and
 * shows them through a label and an image view. The per-state setters and changes of state or tint
 * all lead to update(), which pushes the resolved values into those two views and requests layout.
 * Layout and intrinsic size both start from titleSize() and imageSize(), which read what the views
 * hold at that moment, so update() has to run before either gives current results. The background
 * image has no view and is painted by draw().
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/GraphicsContext.h"

namespace ui {

namespace {
// State flags combine into one integer, so a combination such as highlighted plus selected has a
// table entry of its own.
unsigned key(ControlState state) { return static_cast<unsigned>(state); }
constexpr double highlightedAlpha = 0.2;
} // namespace

// Both subviews must exist before setImage() or update() is called, since update() writes to them
// unchecked.
Button::Button(ButtonType type) : type_(type) {
    setOpaque(false);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(type == ButtonType::System ? 17 : 18));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::ByTruncatingMiddle);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::Center);
    imageView_->setHidden(true);
    titleLabel_->setHidden(true);
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (type == ButtonType::Close) setImage(Image::systemName("xmark.circle.fill", 22));
    update();
}

Button::~Button() = default;

// Tries the exact combination first, then selected, disabled, highlighted and normal alone, and
// returns the first entry found. Focus is masked out, so a focused button looks up the same entry
// as an unfocused one. For example, disabled plus highlighted with entries only for normal and
// highlighted gives the highlighted one.
template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& table, ControlState state) {
    const unsigned s = key(state) & ~key(ControlState::Focused);
    if (auto it = table.find(s); it != table.end()) return it->second;
    // Highlighted while selected looks like selected when it has no look of its own.
    if (contains(state, ControlState::Selected)) {
        if (auto it = table.find(key(ControlState::Selected)); it != table.end()) return it->second;
    }
    if (contains(state, ControlState::Disabled)) {
        if (auto it = table.find(key(ControlState::Disabled)); it != table.end()) return it->second;
    }
    if (contains(state, ControlState::Highlighted)) {
        if (auto it = table.find(key(ControlState::Highlighted)); it != table.end()) return it->second;
    }
    if (auto it = table.find(key(ControlState::Normal)); it != table.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    // No title erases the entry and brings the fallback back, whereas an empty string is stored
    // and stops it: an empty title for the selected state hides the label while selected.
    if (title) titles_[key(state)] = *title;
    else titles_.erase(key(state));
    update();
}

std::optional<std::string> Button::title(ControlState state) const {
    // An attributed title wins even when it was reached by fallback: one set for the normal state
    // hides a plain title set for the selected state.
    if (auto attributed = lookup(attributedTitles_, state)) return attributed->string();
    return lookup(titles_, state);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    if (title) attributedTitles_[key(state)] = *title;
    else attributedTitles_.erase(key(state));
    update();
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    return lookup(attributedTitles_, state);
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    if (color) titleColors_[key(state)] = *color;
    else titleColors_.erase(key(state));
    update();
}

Color Button::titleColor(ControlState state) const {
    if (auto c = lookup(titleColors_, state)) {
        // A colour set only for the normal state still greys out on a disabled system button.
        if (!(type_ == ButtonType::System && contains(state, ControlState::Disabled) &&
              !titleColors_.contains(key(ControlState::Disabled))))
            return *c;
    }
    // Reached when no colour was found, or when a disabled system button passed over the one it
    // found.
    if (type_ == ButtonType::System) {
        if (contains(state, ControlState::Disabled)) return Color::tertiaryLabel();
        return tintColor();
    }
    return Color::white();
}

void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
    if (image) images_[key(state)] = std::move(image);
    else images_.erase(key(state));
    update();
}

std::shared_ptr<Image> Button::image(ControlState state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
    if (image) backgroundImages_[key(state)] = std::move(image);
    else backgroundImages_.erase(key(state));
    update();
}

std::shared_ptr<Image> Button::backgroundImage(ControlState state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    contentInsets_ = insets;
    // Content insets are part of the intrinsic size. The title and image insets are not, so their
    // setters request only layout.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::setImagePadding(double padding) {
    imagePadding_ = padding;
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void Button::stateDidChange() {
    Control::stateDidChange();
    update();
}

void Button::tintColorDidChange() {
    // A system button without a title colour of its own takes tintColor(), so the label's colour
    // has to be resolved again.
    Control::tintColorDidChange();
    update();
}

// Brings both subviews in line with the current state. It rewrites the label's text, text colour,
// alpha and hidden flag each time, but leaves its font and alignment alone.
void Button::update() {
    const ControlState s = state();
    // Measured before the views are changed, because both sizes are read from the views; taken
    // later, they would equal the new sizes and the comparison below would find no difference.
    const Size oldTitle = titleSize(), oldImage = imageSize();
    if (auto attributed = attributedTitle(s)) titleLabel_->setAttributedText(*attributed);
    else titleLabel_->setText(title(s).value_or(""));
    titleLabel_->setTextColor(titleColor(s));
    titleLabel_->setHidden(titleLabel_->text().empty());
    const auto img = image(s);
    imageView_->setImage(img);
    imageView_->setHidden(!img);
    imageView_->setTintColor(type_ == ButtonType::System ? std::nullopt : std::optional<Color>(titleColor(s)));
    // Replaces the tint set just above, so a disabled template image greys out along with the
    // default title colour.
    if (type_ == ButtonType::System && img && img->isTemplate() && contains(s, ControlState::Disabled)) {
        imageView_->setTintColor(Color::tertiaryLabel());
    }
    const double alpha = type_ == ButtonType::System && adjustsImageWhenHighlighted_ && isHighlighted() ? highlightedAlpha : 1;
    titleLabel_->setAlpha(alpha);
    imageView_->setAlpha(alpha);
    if (!(titleSize() == oldTitle) || !(imageSize() == oldImage)) invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->intrinsicContentSize();
}

Size Button::imageSize() const {
    const auto img = imageView_ ? imageView_->image() : nullptr;
    return img ? img->size() : Size{0, 0};
}

// A 60 x 20 title, a 22 x 22 image, padding 8 and content insets of 10 at the sides and 6 above
// and below give 60 + 22 + 8 + 20 = 110 by 22 + 12 = 34. Padding counts only when both parts have
// width. A background image sets a minimum, compared after the insets are added.
Size Button::intrinsicContentSize() const {
    const Size t = titleSize(), i = imageSize();
    const double gap = t.width > 0 && i.width > 0 ? imagePadding_ : 0;
    double w = t.width + i.width + gap + contentInsets_.left + contentInsets_.right;
    double h = std::max(t.height, i.height) + contentInsets_.top + contentInsets_.bottom;
    if (const auto bg = currentBackgroundImage()) {
        w = std::max(w, bg->size().width);
        h = std::max(h, bg->size().height);
    }
    // An empty system button is still the height of a line of its text.
    if (type_ == ButtonType::System && t.height == 0 && i.height == 0) h = std::max(h, 34.0);
    return {w, h};
}

Size Button::sizeThatFits(Size) const { return intrinsicContentSize(); }

Rect Button::contentRect() const { return bounds().inset(contentInsets_); }

namespace {
// Places a block of `size` inside `area` by the control's alignments.
Rect place(Size size, const Rect& area, ContentHorizontalAlignment h, ContentVerticalAlignment v) {
    // Clamping to the area keeps oversized content from starting before its near edge when centred
    // or trailing. A width of 60 in an area of 100 starts 20 in when centred and 40 in when
    // trailing.
    double x, y, w = std::min(size.width, area.size.width), hgt = std::min(size.height, area.size.height);
    switch (h) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Leading: x = area.minX(); break;
    case ContentHorizontalAlignment::Right:
    case ContentHorizontalAlignment::Trailing: x = area.maxX() - w; break;
    case ContentHorizontalAlignment::Fill: x = area.minX(); w = area.size.width; break;
    default: x = area.minX() + (area.size.width - w) / 2; break;
    }
    switch (v) {
    case ContentVerticalAlignment::Top: y = area.minY(); break;
    case ContentVerticalAlignment::Bottom: y = area.maxY() - hgt; break;
    case ContentVerticalAlignment::Fill: y = area.minY(); hgt = area.size.height; break;
    default: y = area.minY() + (area.size.height - hgt) / 2; break;
    }
    return {x, y, w, hgt};
}
} // namespace

// Title and image are aligned horizontally as one block with the image at its left end. In a
// content width of 100, a 60 wide title, a 22 wide image and padding 8 make a block of 90 starting
// at 5, so the image spans 5 to 27. Only the block's x is used; vertical alignment works on the
// full content height.
Rect Button::imageRect() const {
    const Size t = titleSize(), i = imageSize();
    const double gap = t.width > 0 && i.width > 0 ? imagePadding_ : 0;
    const Rect block = place({t.width + i.width + gap, std::max(t.height, i.height)}, contentRect(),
                             contentHorizontalAlignment(), ContentVerticalAlignment::Center);
    const Rect area{block.minX(), contentRect().minY(), i.width, contentRect().size.height};
    return place(i, area, ContentHorizontalAlignment::Left, contentVerticalAlignment()).inset(imageInsets_);
}

Rect Button::titleRect() const {
    const Size t = titleSize(), i = imageSize();
    const double gap = t.width > 0 && i.width > 0 ? imagePadding_ : 0;
    const Rect content = contentRect();
    const Rect block = place({t.width + i.width + gap, std::max(t.height, i.height)}, content,
                             contentHorizontalAlignment(), ContentVerticalAlignment::Center);
    const double x = block.minX() + i.width + gap;
    // The title alone gives way when room is short, as the image keeps its width. With the sizes
    // 60, 22 and 8 in a content width of 70, the title starts at 30 and gets 40.
    const double w = std::max(0.0, std::min(t.width, content.maxX() - x));
    const Rect area{x, content.minY(), w, content.size.height};
    // The insets move the title (left and top push it right and down); it is shortened only where
    // the moved title would pass the content's far edge less the right inset.
    Rect title = place({w, t.height}, area, ContentHorizontalAlignment::Left, contentVerticalAlignment());
    // The origin moves first because the width and height limits read it through minX() and
    // minY(). A title at 35 with width 60 in a content width of 100 and a left inset of 10 moves
    // to 45 and is cut to 55.
    title.origin.x += titleInsets_.left;
    title.origin.y += titleInsets_.top;
    title.size.width = std::max(0.0, std::min(title.size.width, content.maxX() - titleInsets_.right - title.minX()));
    title.size.height = std::max(0.0, std::min(title.size.height, content.maxY() - titleInsets_.bottom - title.minY()));
    return title;
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    imageView_->setFrame(imageRect());
    titleLabel_->setFrame(titleRect());
}

void Button::draw(GraphicsContext& context, const Rect&) {
    // Fills the whole bounds; the content insets affect only the title and image.
    if (const auto bg = currentBackgroundImage()) context.drawImage(*bg, bounds(), ContentMode::ScaleToFill);
}

} // namespace ui
