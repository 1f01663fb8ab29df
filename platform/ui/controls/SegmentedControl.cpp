/*
 * Draws a row of titled segments and selects the one where a touch ends. Widths pass from
 * naturalSegmentWidth through segmentWidths to segmentRect, which drawing and touch handling both
 * read, so the picture and the tap areas match. Inserting and removing segments adjust selected_
 * so that it stays with its segment or becomes noSegment. Text attributes are put together on each
 * read, from defaults, then the normal state's, then those of the state asked for.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/text/TextLayout.h"

namespace ui {

namespace {
constexpr double segmentPadding = 12;
constexpr double height = 32;
} // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> items) : items_(std::move(items)) {
    setOpaque(false);
    setBackgroundColor(Color::tertiarySystemFill());
    layer().setCornerRadius(8);
}

SegmentedControl::~SegmentedControl() = default;

std::string SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return items_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    items_[static_cast<std::size_t>(index)] = title;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::insertSegment(const std::string& title, int index) {
    // An index past the end appends and a negative one inserts at the front.
    index = std::clamp(index, 0, numberOfSegments());
    items_.insert(items_.begin() + index, title);
    // The selection moves along with its segment: with 2 selected, inserting at 1 makes it 3.
    // noSegment is below every clamped index, so it stays as it is.
    if (selected_ >= index) ++selected_;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::removeSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    items_.erase(items_.begin() + index);
    // Removing the selected segment leaves nothing selected rather than passing the selection to a
    // neighbour.
    if (selected_ == index) selected_ = noSegment;
    else if (selected_ > index) --selected_;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    items_.clear();
    selected_ = noSegment;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    if (index < 0 || index >= numberOfSegments()) index = noSegment;
    if (selected_ == index) return;
    selected_ = index;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentTintColor(std::optional<Color> color) {
    selectedTint_ = color;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes& attributes, ControlState state) {
    attributes_[static_cast<unsigned>(state)] = attributes;
    // Titles are measured with these attributes, so a new font can change the size the control
    // asks for.
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

TextAttributes SegmentedControl::titleTextAttributes(ControlState state) const {
    TextAttributes out;
    out.font = Font::systemFont(13, state == ControlState::Selected ? FontWeight::Semibold : FontWeight::Regular);
    out.foregroundColor = Color::label();
    // Normal attributes are the base for every state, so a font set for Normal also replaces the
    // semibold default of the selected title unless Selected has its own.
    if (auto it = attributes_.find(static_cast<unsigned>(ControlState::Normal)); it != attributes_.end())
        out = out.merged(it->second);
    if (state != ControlState::Normal) {
        if (auto it = attributes_.find(static_cast<unsigned>(state)); it != attributes_.end()) out = out.merged(it->second);
    }
    return out;
}

void SegmentedControl::setApportionsSegmentWidthsByContent(bool apportions) {
    if (apportions_ == apportions) return;
    apportions_ = apportions;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

double SegmentedControl::naturalSegmentWidth(const std::string& title) const {
    // Every title is measured as if selected, so that the widths do not shift when the selection
    // moves.
    TextLayout layout(AttributedString(title, titleTextAttributes(ControlState::Selected)));
    return layout.size().width + 2 * segmentPadding;
}

std::vector<double> SegmentedControl::segmentWidths() const {
    const double total = bounds().size.width;
    const auto count = static_cast<double>(items_.size());
    // With no items the quotient is never used, as the vector has no elements.
    if (!apportions_) return std::vector<double>(items_.size(), total / count);
    std::vector<double> widths;
    double natural = 0;
    for (const auto& item : items_) {
        widths.push_back(naturalSegmentWidth(item));
        natural += widths.back();
    }
    // Catches an empty list, whose sum is 0, before that sum serves as a divisor.
    if (natural <= 0) return std::vector<double>(items_.size(), total / count);
    // Both branches make the widths add up to the total. Natural widths of 60 and 100 become 80
    // and 120 in a total of 200, and 30 and 50 in a total of 80.
    for (double& width : widths)
        width = natural <= total ? width + (total - natural) / count : width * total / natural;
    return widths;
}

Rect SegmentedControl::segmentRect(int index) const {
    const Rect b = bounds();
    if (index < 0 || index >= numberOfSegments()) return {};
    const std::vector<double> widths = segmentWidths();
    double x = b.minX();
    for (int i = 0; i < index; ++i) x += widths[static_cast<std::size_t>(i)];
    return {x, b.minY(), widths[static_cast<std::size_t>(index)], b.size.height};
}

Size SegmentedControl::intrinsicContentSize() const {
    double widest = 0, natural = 0;
    for (const auto& item : items_) {
        const double width = naturalSegmentWidth(item);
        widest = std::max(widest, width);
        natural += width;
    }
    // Equal segments must each hold the widest title: natural widths of 60 and 100 ask for 200, or
    // for 160 when apportioned.
    const double width = apportions_ ? natural : widest * static_cast<double>(items_.size());
    return {std::ceil(width), height};
}

void SegmentedControl::endTracking(const Touch* touch, const Event*) {
    if (!touch || !isTouchInside() || items_.empty()) return;
    const Point p = touch->locationIn(this);
    if (!bounds().contains(p)) return;
    // The last segment is the fallback for a point inside the bounds that rounding in the summed
    // widths puts at or past the final right edge.
    int index = numberOfSegments() - 1;
    for (int i = 0; i < numberOfSegments(); ++i)
        if (p.x < segmentRect(i).maxX()) {
            index = i;
            break;
        }
    if (index == selected_) return;
    // Set before the actions go out, so that a handler reading the index gets the new one.
    selected_ = index;
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged | ControlEvent::PrimaryActionTriggered);
}

void SegmentedControl::draw(GraphicsContext& context, const Rect&) {
    // The save and restore pair keeps the disabled state's alpha from carrying over to whatever is
    // drawn next.
    context.save();
    if (!isEnabled()) context.setAlpha(0.5);
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Rect r = segmentRect(i);
        const bool selected = i == selected_;
        if (selected) {
            // White on the light track; in the dark the raised grey, so that the label's white shows.
            context.setFillColor(selectedTint_.value_or(Color::dynamic(Color::white(), Color::fromHex(0x636366))));
            context.fill(BezierPath::roundedRect(r.insetBy(2, 2), 7));
        }
        TextLayout layout(AttributedString(items_[static_cast<std::size_t>(i)],
                                           titleTextAttributes(selected ? ControlState::Selected : ControlState::Normal)));
        layout.setAlignment(TextAlignment::Center);
        layout.setNumberOfLines(1);
        layout.setLineBreakMode(LineBreakMode::ByTruncatingTail);
        // Leaves 4 free on each side of the title; a segment narrower than 8 gets a width of 0,
        // not a negative one.
        layout.setWidth(std::max(0.0, r.size.width - 2 * 4));
        layout.setUserInterfaceStyle(effectiveUserInterfaceStyle());
        const Size s = layout.size();
        // The layout's height is used to centre the title vertically, which is why it is measured
        // only after its width is set.
        layout.draw(context, {r.minX() + 4, r.minY() + (r.size.height - s.height) / 2, r.size.width - 8, s.height});
    }
    context.restore();
}

} // namespace ui
