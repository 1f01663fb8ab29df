/*
 * Turns touches into control events and keeps the flags that make up a control's state. The touch
 * handlers follow the first touch of each batch, update the highlight, call the tracking hooks
 * that subclasses override, and then send events to the registered actions. A change to the
 * enabled, selected or highlighted flag calls stateDidChange(), where subclasses refresh their
 * look. A press is highlighted before its actions run and no longer highlighted when the release
 * actions run, so an action reading state() sees the settled value.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/input/Event.h"

namespace ui {

Control::Control() = default;
Control::Control(const Rect& frame) : View(frame) {}
Control::~Control() = default;

Control::ActionId Control::addAction(Action action, ControlEvent events) {
    const ActionId id = nextId_++;
    actions_.push_back({id, events, std::move(action), false, {}, nullptr});
    return id;
}

Control::ActionId Control::addTarget(std::weak_ptr<const void> target, Action action, ControlEvent events) {
    const ActionId id = nextId_++;
    // Read before the move below, which empties the weak pointer. The plain address is only
    // compared in removeTarget(), never dereferenced.
    const void* address = target.lock().get();
    actions_.push_back({id, events, std::move(action), true, std::move(target), address});
    return id;
}

void Control::removeAction(ActionId id) {
    std::erase_if(actions_, [id](const Entry& e) { return e.id == id; });
}

void Control::removeTarget(const void* target, ControlEvent events) {
    // An entry is removed whole as soon as one of its events overlaps the given ones, even if it
    // was registered for others too.
    std::erase_if(actions_, [&](const Entry& e) {
        return e.hasTarget && e.targetAddress == target && intersects(e.events, events);
    });
}

bool Control::hasActions(ControlEvent events) const {
    return std::any_of(actions_.begin(), actions_.end(), [&](const Entry& e) { return intersects(e.events, events); });
}

void Control::sendActions(ControlEvent events) {
    // An action may remove actions or the control itself from the tree: run over a copy, with
    // the control kept alive.
    const auto keep = weak_from_this().lock();
    // Because of the copy, an action removed by an earlier one in the same pass still runs, and
    // one added during the pass waits for the next send.
    const auto entries = actions_;
    for (const Entry& e : entries) {
        // The mask is tested once per entry, so an action registered for both events of a combined
        // send runs once.
        if (!intersects(e.events, events) || !e.action) continue;
        if (e.hasTarget) {
            // The lock keeps the target alive for the length of the call; an entry whose target is
            // gone is skipped.
            auto target = e.target.lock();
            if (!target) continue;
            e.action(*this);
        } else {
            e.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled && tracking_) {
        tracking_ = false;
        // Set directly instead of through setHighlighted(), so that stateDidChange() runs once,
        // after both flags have changed.
        highlighted_ = false;
        cancelTracking(nullptr);
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    ControlState s = ControlState::Normal;
    if (highlighted_) s = s | ControlState::Highlighted;
    if (!enabled_) s = s | ControlState::Disabled;
    if (selected_) s = s | ControlState::Selected;
    if (isFirstResponder()) s = s | ControlState::Focused;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    horizontalAlignment_ = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    verticalAlignment_ = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::stateDidChange() { setNeedsDisplay(); }

namespace {
// The side of the least room a finger needs to tap something.
constexpr double fingerRoom = 44;
} // namespace

// A control smaller than a finger still takes the touches that land within 44 x 44 pt around its
// middle, as a touch on the nearest point of it: a 24 pt symbol drawn in a 24 pt button is tapped
// as easily as a 44 pt one. Only as far as the views around it reach (a touch outside a view never
// reaches what it holds), and only where nothing drawn in front of it takes the touch first.
View* Control::hitTest(Point point, const Event* event) {
    if (!enabled_) return nullptr;
    if (View* hit = View::hitTest(point, event)) return hit;
    const Rect b = bounds();
    const double dx = std::max(0.0, (fingerRoom - b.size.width) / 2);
    const double dy = std::max(0.0, (fingerRoom - b.size.height) / 2);
    // Returning for empty bounds also protects the clamps below, which need a lower limit no
    // greater than the upper one.
    if ((dx == 0 && dy == 0) || b.isEmpty() || !b.insetBy(-dx, -dy).contains(point)) return nullptr;
    // For a 24 x 24 control the margin is 10 on each side. A touch at (-6, 12) becomes (0, 12),
    // and one at (30, 12) lands just below x = 24, since nextafter keeps the point short of the
    // far edge.
    const Point nearest{std::clamp(point.x, b.minX(), std::nextafter(b.maxX(), b.minX())),
                        std::clamp(point.y, b.minY(), std::nextafter(b.maxY(), b.minY()))};
    return View::hitTest(nearest, event);
}

bool Control::insideTrackingArea(const Touch& touch) const {
    const Point p = touch.locationIn(this);
    return bounds().insetBy(-trackingMargin, -trackingMargin).contains(p);
}

// Default hooks for subclasses. Returning false from either of these two stops further
// continueTracking() calls for the touch, while highlighting and drag events go on.
bool Control::beginTracking(const Touch&, const Event&) { return true; }
bool Control::continueTracking(const Touch&, const Event&) { return true; }
void Control::endTracking(const Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

void Control::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    if (touches.empty() || !enabled_) return;
    const Touch& touch = *touches.front();
    // Taken as inside without a test, because hitTest() may have accepted a touch that lies beyond
    // the bounds.
    touchInside_ = true;
    tracking_ = beginTracking(touch, event);
    setHighlighted(true);
    sendActions(touch.tapCount() > 1 ? ControlEvent::TouchDown | ControlEvent::TouchDownRepeat : ControlEvent::TouchDown);
}

void Control::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    if (touches.empty() || !enabled_) return;
    const Touch& touch = *touches.front();
    const bool wasInside = touchInside_;
    touchInside_ = insideTrackingArea(touch);
    setHighlighted(touchInside_);
    if (tracking_) tracking_ = continueTracking(touch, event);
    ControlEvent events = touchInside_ ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Crossing the edge adds to the drag event: moving out sends TouchDragOutside and
    // TouchDragExit in one call.
    if (wasInside != touchInside_) events = events | (touchInside_ ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
    sendActions(events);
}

void Control::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    if (touches.empty() || !enabled_) return;
    const Touch& touch = *touches.front();
    touchInside_ = insideTrackingArea(touch);
    tracking_ = false;
    setHighlighted(false);
    endTracking(&touch, &event);
    sendActions(touchInside_ ? ControlEvent::TouchUpInside | ControlEvent::PrimaryActionTriggered : ControlEvent::TouchUpOutside);
    touchInside_ = false;
}

// Unlike the other touch handlers, this one does not check enabled_, so a touch cancelled after
// the control was disabled still clears the flags.
void Control::touchesCancelled(const std::vector<Touch*>&, const Event& event) {
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    cancelTracking(&event);
    sendActions(ControlEvent::TouchCancel);
}

// Tells whether a control lies on the path from hit up to owner. The hit view itself counts and
// owner does not; a null hit gives false, and if owner is not an ancestor the walk goes on to the
// root.
bool controlBetween(const View* hit, const View* owner) {
    for (const View* v = hit; v && v != owner; v = v->superview()) {
        if (dynamic_cast<const Control*>(v)) return true;
    }
    return false;
}

} // namespace ui
