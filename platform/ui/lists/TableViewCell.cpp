/*
 * Builds a table row from layered subviews: backgrounds at the back, then a content view with its
 * labels and image, an accessory at the right edge and a separator in front. Most setters store a
 * value and ask for layout; layoutSubviews then places the layers from the cell's bounds, the
 * accessory width and the swipe offset, and the content view's own layout pass calls back into
 * layoutBuiltIns for the labels. fittingHeight repeats the margin and image sums of that layout
 * without placing anything, so the two have to change together. Selection and highlight share one
 * background view, which updateSelectionLook shows or hides.
 */
#include "platform/ui/lists/TableViewCell.h"

#include <algorithm>

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"

namespace ui {

namespace {
constexpr double sideMargin = 16;
constexpr double imageSpacing = 16;
constexpr double verticalPadding = 11;
constexpr double glyphSize = 14;
// Separates the accessory from the content, and also the two labels of the Value1 and Value2
// styles.
constexpr double accessoryGap = 8;
constexpr double separatorThickness = 1.0 / 3;
constexpr double deselectDuration = 0.3;

// The drawn accessories: a chevron, a checkmark or an info circle.
class AccessoryGlyphView final : public View {
public:
    // The type is fixed for the glyph's life, so setAccessoryType makes a new view for each
    // change. Only the size of this frame lasts: layoutSubviews reads it back and sets the origin.
    explicit AccessoryGlyphView(TableViewCellAccessoryType type) : type_(type) {
        setOpaque(false);
        setUserInteractionEnabled(false);
        setFrame({0, 0, glyphSize, glyphSize});
    }
    TableViewCellAccessoryType type() const { return type_; }
    // Points are relative to the 14 by 14 bounds: the chevron runs (4, 2), (10, 7), (4, 12) and
    // the checkmark (1, 7), (5, 12), (13, 2). The save and restore pair keeps line width, cap and
    // colours from leaking into later drawing.
    void draw(GraphicsContext& context, const Rect&) override {
        const Rect b = bounds();
        context.save();
        context.setLineWidth(2);
        context.setLineCap(LineCap::Round);
        BezierPath path;
        switch (type_) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            context.setStrokeColor(Color::tertiaryLabel());
            path.moveTo({b.midX() - 3, b.minY() + 2});
            path.lineTo({b.midX() + 3, b.midY()});
            path.lineTo({b.midX() - 3, b.maxY() - 2});
            context.stroke(path);
            break;
        case TableViewCellAccessoryType::Checkmark:
            context.setStrokeColor(tintColor());
            path.moveTo({b.minX() + 1, b.midY()});
            path.lineTo({b.minX() + 5, b.maxY() - 2});
            path.lineTo({b.maxX() - 1, b.minY() + 2});
            context.stroke(path);
            break;
        case TableViewCellAccessoryType::DetailButton:
        case TableViewCellAccessoryType::DetailDisclosureButton:
            context.setStrokeColor(tintColor());
            context.setLineWidth(1.5);
            // The inset of 1 leaves room for the outer half of the 1.5 wide stroke, 0.75, which
            // would otherwise be cut at the bounds.
            context.stroke(BezierPath::ovalIn(b.insetBy(1, 1)));
            context.setFillColor(tintColor());
            context.fill(Rect(b.midX() - 0.75, b.midY() - 1, 1.5, 5));
            break;
        case TableViewCellAccessoryType::None: break;
        }
        context.restore();
    }

private:
    TableViewCellAccessoryType type_;
};
} // namespace

// Places the built-in labels whenever their texts or the content's size change.
class TableViewCell::ContentView final : public View {
public:
    // A plain reference, because the cell owns this view; a shared pointer back would keep both
    // alive for good.
    explicit ContentView(TableViewCell& cell) : cell_(cell) {}
    void layoutSubviews() override { cell_.layoutBuiltIns(); }

private:
    TableViewCell& cell_;
};

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, defaultHeight)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::systemBackground());
    contentView_ = std::make_shared<ContentView>(*this);
    contentView_->setFrame(bounds());
    addSubview(contentView_);
    separator_ = std::make_shared<View>();
    separator_->setUserInteractionEnabled(false);
    separator_->setHidden(true);
    addSubview(separator_);
}

TableViewCell::~TableViewCell() = default;

// More than a query: making the label turns hasBuiltInContent true, after which fittingHeight
// returns at least defaultHeight. The cell keeps ownership of the returned label.
Label* TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        if (style_ == Style::Value2) {
            textLabel_->setFont(Font::boldSystemFont(12));
            textLabel_->setTextColor(Color::systemBlue());
            textLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView_->addSubview(textLabel_);
        contentView_->setNeedsLayout();
    }
    return textLabel_.get();
}

Label* TableViewCell::detailTextLabel() {
    // Callers have to check for null, since this style has no detail at all.
    if (style_ == Style::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        switch (style_) {
        case Style::Subtitle: detailTextLabel_->setFont(Font::systemFont(12)); break;
        case Style::Value1:
            detailTextLabel_->setTextColor(Color::secondaryLabel());
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        default: break;
        }
        contentView_->addSubview(detailTextLabel_);
        contentView_->setNeedsLayout();
    }
    return detailTextLabel_.get();
}

ImageView* TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setContentMode(ContentMode::ScaleAspectFit);
        // Index 0 keeps the image behind the labels whichever of them was asked for first.
        contentView_->insertSubview(imageView_, 0);
        contentView_->setNeedsLayout();
    }
    return imageView_.get();
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    if (accessoryType_ == type) return;
    accessoryType_ = type;
    if (accessoryGlyph_) accessoryGlyph_->removeFromSuperview();
    // Has to be cleared for None too, as accessoryWidth reserves room whenever this pointer is
    // set.
    accessoryGlyph_.reset();
    if (type != AccessoryType::None) {
        accessoryGlyph_ = std::make_shared<AccessoryGlyphView>(type);
        addSubview(accessoryGlyph_);
        accessoryGlyph_->setHidden(accessoryView_ != nullptr);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    // The glyph is hidden rather than dropped, so clearing the custom view brings it back without
    // another setAccessoryType call.
    if (accessoryGlyph_) accessoryGlyph_->setHidden(accessoryView_ != nullptr);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    // Applied at once, so switching to None on a selected row hides its background without a fade.
    updateSelectionLook(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateSelectionLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateSelectionLook(animated);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Goes to the very back; a selection background already in place moves up to index 1 and
        // still covers it.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

// Making the view does not add it to the cell; updateSelectionLook does that the first time it has
// to show. That is why other methods check its superview before touching it.
std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(Color::systemGray4());
    }
    return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    // Null brings back the default grey, since selectedBackgroundView makes a new view when next
    // needed.
    selectedBackgroundView_ = std::move(view);
    updateSelectionLook(false);
}

void TableViewCell::updateSelectionLook(bool animated) {
    // Either flag is enough, so ending a highlight on a row that is still selected leaves the
    // background up.
    const bool show = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
    if (show) {
        auto background = selectedBackgroundView();
        if (background->superview() != this) insertSubview(background, backgroundView_ ? 1 : 0);
        background->setFrame(bounds());
        background->setHidden(false);
        // An earlier fade leaves alpha at 0, so unhiding alone would show nothing.
        background->setAlpha(1);
        return;
    }
    if (!selectedBackgroundView_ || selectedBackgroundView_->superview() != this) return;
    if (!animated) {
        selectedBackgroundView_->setHidden(true);
        return;
    }
    // The completion can run after the cell or its background is gone, so it holds both weakly and
    // gives up if either has died.
    std::weak_ptr<View> weak = selectedBackgroundView_;
    std::weak_ptr<View> weakCell = weak_from_this();
    View::animate(deselectDuration, [&] { selectedBackgroundView_->setAlpha(0); }, [weak, weakCell](bool) {
        auto background = weak.lock();
        auto cell = std::static_pointer_cast<TableViewCell>(weakCell.lock());
        if (!background || !cell) return;
        // State is read again when the fade ends: a row selected anew within those 0.3 seconds
        // must keep its background.
        if (!((cell->selected_ || cell->highlighted_) && cell->selectionStyle_ != SelectionStyle::None)) {
            background->setHidden(true);
        }
    });
}

void TableViewCell::setSeparatorInset(std::optional<EdgeInsets> insets) {
    separatorInset_ = insets;
    setNeedsLayout();
}

void TableViewCell::setSeparator(bool visible, const Color& color, EdgeInsets insets) {
    separator_->setHidden(!visible);
    separator_->setBackgroundColor(color);
    // Visibility and colour need no layout; comparing the insets spares a pass when the same
    // values are set again.
    if (tableSeparatorInset_ != insets) {
        tableSeparatorInset_ = insets;
        setNeedsLayout();
    }
}

// Shifts the content view and the accessory together, a negative offset to the left; backgrounds
// and separator stay put.
void TableViewCell::setSwipeOffset(double offset) {
    if (swipeOffset_ == offset) return;
    swipeOffset_ = offset;
    setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
    // Written directly, not through the virtual setters, so overrides of those are not called
    // here. Texts, image, accessory and selection style keep their old values, and whoever refills
    // the cell has to set them.
    selected_ = false;
    highlighted_ = false;
    updateSelectionLook(false);
    swipeOffset_ = 0;
    setNeedsLayout();
}

// The width taken from the content at the right edge: a glyph needs 14 + 16 + 8 = 38, leaving 282
// of a 320 wide row. A custom view counts with its current frame width, so it needs a size of its
// own beforehand.
double TableViewCell::accessoryWidth() const {
    if (accessoryView_) return accessoryView_->frame().size.width + sideMargin + accessoryGap;
    if (accessoryGlyph_) return glyphSize + sideMargin + accessoryGap;
    return 0;
}

double TableViewCell::fittingHeight(double width) {
    const double contentWidth = std::max(0.0, width - accessoryWidth());
    double height = 0;
    if (!contentView_->constraints().empty()) {
        height = contentView_->systemLayoutSizeFitting({contentWidth, 0}, 1000, 50).height;
    }
    if (hasBuiltInContent()) {
        // With a chevron in a 320 wide row this is 282 - 32 = 250; an image 40 wide lowers it to
        // 250 - 56 = 194.
        double textWidth = contentWidth - 2 * sideMargin;
        double imageHeight = 0;
        if (imageView_ && imageView_->image()) {
            const Size image = imageView_->intrinsicContentSize();
            textWidth -= image.width + imageSpacing;
            imageHeight = image.height;
        }
        auto labelHeight = [&](const std::shared_ptr<Label>& label) {
            // An empty label takes no height, matching the empty detail line in layoutBuiltIns.
            if (!label || label->text().empty()) return 0.0;
            return std::max(0.0, label->intrinsicContentSizeForWidth(textWidth).height);
        };
        double text = labelHeight(textLabel_);
        // Subtitle stacks its labels, so heights add up; the other styles put them side by side
        // and the taller one counts. Heights of 20 and 15 give 35 + 22 = 57 when stacked, but 20 +
        // 22 = 42, raised to 44, otherwise.
        if (style_ == Style::Subtitle) text += labelHeight(detailTextLabel_);
        else text = std::max(text, labelHeight(detailTextLabel_));
        height = std::max({height, text + 2 * verticalPadding, imageHeight + 2 * verticalPadding, defaultHeight});
    }
    // The default stands in only for a result of zero: a row sized by constraints alone may come
    // out lower than 44.
    return height > 0 ? height : defaultHeight;
}

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) selectedBackgroundView_->setFrame(b);
    const double accessory = accessoryWidth();
    contentView_->setFrame({swipeOffset_, 0, std::max(0.0, b.size.width - accessory), b.size.height});
    if (View* view = accessoryView_ ? accessoryView_.get() : accessoryGlyph_.get()) {
        const Size size = view->frame().size;
        // Keeps the view's size and centres it vertically. A glyph in a 320 by 44 row lands at x
        // 290, y 15, which is 8 past the content's end at 282.
        view->setFrame({b.size.width - sideMargin - size.width + swipeOffset_, (b.size.height - size.height) / 2,
                        size.width, size.height});
    }
    const EdgeInsets inset = separatorInset_.value_or(tableSeparatorInset_);
    separator_->setFrame({inset.left, b.size.height - separatorThickness,
                          std::max(0.0, b.size.width - inset.left - inset.right), separatorThickness});
    // Accessories added later land in front of the separator, so it is raised again, but only when
    // needed. The list is never empty here, as the constructor adds two subviews.
    if (subviews().back() != separator_) bringSubviewToFront(separator_.get());
}

// Works in the content view's coordinates, where accessory width and swipe offset are already
// accounted for.
void TableViewCell::layoutBuiltIns() {
    if (!hasBuiltInContent()) return;
    const Rect b = contentView_->bounds();
    double x = sideMargin;
    const double right = b.size.width - sideMargin;
    if (imageView_) {
        const Size image = imageView_->image() ? imageView_->intrinsicContentSize() : Size{};
        const double side = std::min(image.height, b.size.height);
        // Scales down to the row's height but never up, and the test avoids dividing by zero when
        // there is no image. An 80 by 60 image in a 44 high row becomes about 58.7 by 44.
        const double width = image.height > 0 ? image.width * side / image.height : 0;
        imageView_->setFrame({x, (b.size.height - side) / 2, width, side});
        if (width > 0) x += width + imageSpacing;
    }
    const double available = std::max(0.0, right - x);
    auto heightOf = [&](const std::shared_ptr<Label>& label, double width) {
        return label ? std::max(0.0, label->intrinsicContentSizeForWidth(width).height) : 0.0;
    };
    switch (style_) {
    case Style::Default:
        if (textLabel_) textLabel_->setFrame({x, 0, available, b.size.height});
        break;
    case Style::Subtitle: {
        const double text = heightOf(textLabel_, available);
        const double detail = detailTextLabel_ && !detailTextLabel_->text().empty() ? heightOf(detailTextLabel_, available) : 0;
        // Centres the two lines as one block: heights 20 and 15 in a 44 high row start at 4.5 and
        // 24.5.
        const double top = (b.size.height - text - detail) / 2;
        if (textLabel_) textLabel_->setFrame({x, top, available, text});
        if (detailTextLabel_) detailTextLabel_->setFrame({x, top + text, available, detail});
        break;
    }
    case Style::Value1: {
        // The detail gets its natural width up to half the space, and the text takes the rest less
        // the gap. With 288 available, a detail wanting 200 gets 144 and leaves 136 for the text.
        const double detail =
            detailTextLabel_ ? std::min(available / 2, detailTextLabel_->intrinsicContentSize().width) : 0;
        if (detailTextLabel_) detailTextLabel_->setFrame({right - detail, 0, detail, b.size.height});
        if (textLabel_) textLabel_->setFrame({x, 0, std::max(0.0, available - detail - accessoryGap), b.size.height});
        break;
    }
    case Style::Value2: {
        // The caption has a fixed share whatever its text, so details line up across rows of equal
        // width: 288 available gives 86.4, and the detail starts at 16 + 86.4 + 8 = 110.4.
        const double caption = available * 0.3;
        if (textLabel_) textLabel_->setFrame({x, 0, caption, b.size.height});
        if (detailTextLabel_) {
            detailTextLabel_->setFrame({x + caption + accessoryGap, 0, std::max(0.0, available - caption - accessoryGap),
                                        b.size.height});
        }
        break;
    }
    }
}

} // namespace ui
