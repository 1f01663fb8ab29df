/*
 * Draws a track with a thumb and maps a horizontal drag of that thumb to a value between minimum_
 * and maximum_. beginTracking records where the drag started, continueTracking works out each
 * value from that start, and userSet stores it and decides how to report it. With continuous_ set,
 * ValueChanged goes out at each change by the user; otherwise pendingReport_ holds it back until
 * the drag ends or is cancelled.
 */
#include "platform/ui/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"

namespace ui {

namespace {
// How far around the thumb a finger still picks it up.
constexpr double thumbSlop = 10;
} // namespace

Slider::Slider() { init(); }
Slider::Slider(const Rect& frame) : Control(frame) { init(); }
Slider::~Slider() = default;

void Slider::init() { setOpaque(false); }

void Slider::setValue(double value, bool /*animated*/) {
    // NaN compares false with both limits, so clamping could not bring it into range.
    if (std::isnan(value)) return;
    const double clamped = std::clamp(value, minimum_, maximum_);
    if (clamped == value_) return;
    value_ = clamped;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value) {
    minimum_ = value;
    // Pushes the maximum up so that the range cannot invert, which the clamp below relies on: 0 to
    // 1 given a minimum of 5 becomes 5 to 5, and the value becomes 5.
    maximum_ = std::max(maximum_, value);
    value_ = std::clamp(value_, minimum_, maximum_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double value) {
    maximum_ = value;
    // The mirror case: 0 to 1 given a maximum of -2 becomes -2 to -2.
    minimum_ = std::min(minimum_, value);
    value_ = std::clamp(value_, minimum_, maximum_);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(std::optional<Color> color) {
    minimumTrackTint_ = color;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(std::optional<Color> color) {
    maximumTrackTint_ = color;
    setNeedsDisplay();
}

void Slider::setThumbTintColor(std::optional<Color> color) {
    thumbTint_ = color;
    setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<Image> image, ControlState state) {
    // A null image removes the state's entry, so that thumbImage falls back to the normal image
    // again.
    if (image) thumbImages_[static_cast<unsigned>(state)] = std::move(image);
    else thumbImages_.erase(static_cast<unsigned>(state));
    setNeedsDisplay();
}

std::shared_ptr<Image> Slider::thumbImage(ControlState state) const {
    if (auto it = thumbImages_.find(static_cast<unsigned>(state)); it != thumbImages_.end()) return it->second;
    if (auto it = thumbImages_.find(static_cast<unsigned>(ControlState::Normal)); it != thumbImages_.end()) return it->second;
    return nullptr;
}

void Slider::tintColorDidChange() {
    Control::tintColorDidChange();
    if (!minimumTrackTint_) setNeedsDisplay();
}

Size Slider::thumbSize() const {
    if (const auto image = currentThumbImage()) return image->size();
    return {thumbDiameter, thumbDiameter};
}

Rect Slider::trackRect(const Rect& bounds) const {
    return {bounds.minX(), bounds.midY() - trackHeight / 2, bounds.size.width, trackHeight};
}

Rect Slider::thumbRect(const Rect& bounds, const Rect& track, double value) const {
    const Size s = thumbSize();
    const double span = maximum_ - minimum_;
    // An empty range puts the thumb at the left end instead of dividing by zero.
    const double fraction = span > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / span : 0;
    // The thumb's centre travels between half a thumb in from each end of the track.
    const double travel = std::max(0.0, track.size.width - s.width);
    // On a track 200 wide from 0 with a thumb 20 wide, travel is 180; a fraction of 0.5 gives x =
    // 90 and a centre at 100.
    const double x = track.minX() + travel * fraction;
    return {x, bounds.midY() - s.height / 2, s.width, s.height};
}

Size Slider::intrinsicContentSize() const { return {noIntrinsicMetric, std::max(defaultHeight, thumbSize().height)}; }

bool Slider::beginTracking(const Touch& touch, const Event&) {
    const Rect thumb = thumbRect(bounds(), trackRect(bounds()), value_);
    const Point p = touch.locationIn(this);
    // Only the thumb can be picked up; a touch on the track leaves the value alone.
    if (!thumb.insetBy(-thumbSlop, -thumbSlop).contains(p)) return false;
    dragging_ = true;
    pendingReport_ = false;
    // Keeping the start point and value means that a thumb grabbed off-centre does not jump to the
    // finger.
    dragStartX_ = p.x;
    dragStartValue_ = value_;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event&) {
    if (!dragging_) return false;
    const Rect track = trackRect(bounds());
    // The floor of 1 avoids a division by zero when the track is no wider than the thumb.
    const double travel = std::max(1.0, track.size.width - thumbSize().width);
    // Uses the same travel as thumbRect, so the thumb keeps pace with the finger: with travel 180
    // and a range of 0 to 100, moving 45 to the right adds 25.
    const double delta = (touch.locationIn(this).x - dragStartX_) / travel * (maximum_ - minimum_);
    userSet(dragStartValue_ + delta);
    return true;
}

void Slider::endTracking(const Touch* touch, const Event* event) {
    // Takes in the final position first, as continueTracking does nothing once dragging_ is false.
    // This step may itself set pendingReport_.
    if (dragging_ && touch && event) continueTracking(*touch, *event);
    dragging_ = false;
    if (!continuous_ && pendingReport_) sendActions(ControlEvent::ValueChanged);
    pendingReport_ = false;
}

void Slider::cancelTracking(const Event*) {
    // The value reached so far is kept, not put back to dragStartValue_, so a change held back
    // still has to be reported.
    dragging_ = false;
    if (!continuous_ && pendingReport_) sendActions(ControlEvent::ValueChanged);
    pendingReport_ = false;
}

void Slider::userSet(double value) {
    const double before = value_;
    setValue(value);
    // Compares after clamping, so dragging on past an end reports nothing more.
    if (value_ == before) return;
    if (continuous_) sendActions(ControlEvent::ValueChanged);
    else pendingReport_ = true;
}

void Slider::draw(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    const Rect track = trackRect(b);
    const Rect thumb = thumbRect(b, track, value_);
    context.save();
    if (!isEnabled()) context.setAlpha(0.5);
    // The filled part ends under the thumb's centre. It is painted over the full track, and the
    // thumb comes last.
    const double split = thumb.midX();
    context.setFillColor(maximumTrackTintColor());
    context.fill(BezierPath::roundedRect(track, track.size.height / 2));
    context.setFillColor(minimumTrackTintColor());
    context.fill(BezierPath::roundedRect({track.minX(), track.minY(), std::max(0.0, split - track.minX()), track.size.height},
                                         track.size.height / 2));
    if (const auto image = currentThumbImage()) {
        context.drawImage(*image, thumb);
    } else {
        context.setFillColor(Color::black().withAlphaComponent(0.15));
        // Drawn before the thumb and shifted by 1, so only a thin edge shows, like a shadow.
        context.fillEllipse(thumb.offsetBy(0, 1));
        context.setFillColor(thumbTintColor());
        context.fillEllipse(thumb);
    }
    context.restore();
}

} // namespace ui
