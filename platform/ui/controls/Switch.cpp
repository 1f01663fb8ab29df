/*
 * Keeps the on/off value apart from the drawn thumb position, so the value can flip at once while
 * the thumb catches up over later clock ticks. Code goes through setOn, which sends no actions. A
 * touch runs from beginTracking through continueTracking to endTracking, which picks the new value
 * and hands it to userSet, where the actions are sent. One display link at a time moves the thumb,
 * and it is stopped before a new slide, a touch or an unanimated change sets the position.
 */
#include "platform/ui/controls/Switch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"

#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/input/Event.h"

namespace ui {

Switch::Switch() { init(); }
// Only the frame's origin is used; the width and height passed in are replaced by the fixed size.
Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, size}) { init(); }
Switch::~Switch() { stopSliding(); }

void Switch::init() {
    setOpaque(false);
    if (bounds().isEmpty()) setFrame({frame().origin, size});
}

void Switch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    if (animated && window()) {
        slideThumb(on ? 1 : 0);
        return;
    }
    stopSliding();
    thumbPosition_ = on ? 1 : 0;
    setNeedsDisplay();
}

void Switch::slideThumb(double to) {
    stopSliding();
    const double from = thumbPosition_;
    const double start = core::Clock::current().now();
    std::weak_ptr<View> weak = weak_from_this();
    // The link needs a weak owner. A switch not held by a shared_ptr has none, so its thumb jumps
    // straight to the end.
    if (weak.expired()) {
        thumbPosition_ = to;
        setNeedsDisplay();
        return;
    }
    link_ = core::DisplayLink::make(weak, [this, from, to, start](core::DisplayLink&) {
        // Halfway through the 0.25 s, t is 0.5 and the eased share below is 1 - 0.5 * 0.5 = 0.75
        // of the way.
        const double t = std::clamp((core::Clock::current().now() - start) / animationDuration, 0.0, 1.0);
        // Ease out: quick at first, settling at the end.
        thumbPosition_ = from + (to - from) * (1 - (1 - t) * (1 - t));
        setNeedsDisplay();
        if (t >= 1) stopSliding();
    });
    link_->addToRunLoop();
}

void Switch::stopSliding() {
    if (link_) link_->invalidate();
    link_.reset();
}

void Switch::setOnTintColor(std::optional<Color> color) {
    onTint_ = color;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(std::optional<Color> color) {
    thumbTint_ = color;
    setNeedsDisplay();
}

Size Switch::intrinsicContentSize() const { return size; }
Size Switch::sizeThatFits(Size) const { return size; }

bool Switch::beginTracking(const Touch& touch, const Event&) {
    stopSliding();
    thumbPosition_ = on_ ? 1 : 0;
    startX_ = touch.locationIn(this).x;
    dragged_ = false;
    return true;
}

bool Switch::continueTracking(const Touch& touch, const Event&) {
    const Point p = touch.locationIn(this);
    // A finger that wobbles in place is still a tap.
    if (!dragged_ && std::abs(p.x - startX_) < dragThreshold) return true;
    dragged_ = true;
    thumbPosition_ = std::clamp(p.x / bounds().size.width, 0.0, 1.0);
    setNeedsDisplay();
    return true;
}

void Switch::endTracking(const Touch* touch, const Event*) {
    const bool dragged = dragged_;
    dragged_ = false;
    if (!touch) return;
    if (dragged) {
        // A drag settles on the side the thumb was let go on, wherever the finger lifted.
        userSet(thumbPosition_ >= 0.5);
    } else if (isTouchInside()) {
        userSet(!on_);
    }
    // A changed value may already have started a slide in setOn. Without one, as after a short
    // drag that settles on the old side, the thumb still has to travel back.
    if (!link_) slideThumb(on_ ? 1 : 0);
}

void Switch::userSet(bool on) {
    if (on == on_) return;
    setOn(on, true);
    sendActions(ControlEvent::ValueChanged | ControlEvent::PrimaryActionTriggered);
}

void Switch::draw(GraphicsContext& context, const Rect&) {
    const Rect b{0, 0, size.width, size.height};
    const double radius = b.size.height / 2;
    context.save();
    if (!isEnabled()) context.setAlpha(0.5);
    context.setFillColor(thumbPosition_ >= 0.5 ? onTintColor() : Color::systemFill());
    context.fill(BezierPath::roundedRect(b, radius));
    const double inset = 2, d = b.size.height - 2 * inset;
    // The thumb is 31 - 4 = 27 wide and travels 51 - 27 - 4 = 20, so x runs from 2 (off) to 22
    // (on).
    const double x = inset + (b.size.width - d - 2 * inset) * thumbPosition_;
    context.setFillColor(thumbTintColor());
    context.fillEllipse({x, inset, d, d});
    context.restore();
}

} // namespace ui
