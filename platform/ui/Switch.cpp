/*
 * Keeps an on/off value and turns touches into changes of it, drawn as a rounded track with a
 * round thumb. While a finger drags, thumbPosition_ moves between 0 (off) and 1 (on) and on_ stays
 * as it was until endTracking decides. Changes by the user go through userSet, which sends the
 * control events; setOn called from code sends none. Drawing reads thumbPosition_, not on_, so
 * code that changes on_ must update both.
 */
#include "platform/ui/Switch.h"

#include <cmath>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace ui {

Switch::Switch() { init(); }
Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, size}) { init(); }
Switch::~Switch() = default;

void Switch::init() {
    setOpaque(false);
    if (bounds().isEmpty()) setFrame({frame().origin, size});
}

void Switch::setOn(bool on, bool /*animated*/) {
    if (on_ == on) return;
    on_ = on;
    thumbPosition_ = on ? 1 : 0;
    setNeedsDisplay();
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
    startX_ = touch.locationIn(this).x;
    dragged_ = false;
    return true;
}

bool Switch::continueTracking(const Touch& touch, const Event&) {
    const Point p = touch.locationIn(this);
    // A finger that wobbles in place is still a tap.
    if (!dragged_ && std::abs(p.x - startX_) < dragThreshold) return true;
    // Stays true for the rest of the touch, so sliding back to the start does not turn the drag
    // into a tap.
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
    // Needed even when the value stays the same: if an on switch is let go at 0.7, userSet returns
    // early and this line moves the thumb back to 1.
    thumbPosition_ = on_ ? 1 : 0;
    setNeedsDisplay();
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
    // For a 51 by 31 switch, d is 27 and the travel 20, so x runs from 2 to 22 with the same gap
    // at both ends.
    const double x = inset + (b.size.width - d - 2 * inset) * thumbPosition_;
    context.setFillColor(thumbTintColor());
    context.fillEllipse({x, inset, d, d});
    context.restore();
}

} // namespace ui
