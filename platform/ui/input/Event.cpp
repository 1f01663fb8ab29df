/*
 * Records where a touch is and was, in window coordinates, and converts either point to a view's
 * coordinates when asked.
 */
#include "platform/ui/input/Event.h"

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

Touch::Touch(Window* window, View* view, Point location, double timestamp)
    : window_(window), location_(location), previous_(location), timestamp_(timestamp) {
    // Held weakly, so the touch does not keep its view alive.
    if (view) view_ = view->weak_from_this();
}

Point Touch::locationIn(const View* view) const {
    if (!view) return location_;
    return view->convertPointFrom(location_, nullptr);
}

Point Touch::previousLocationIn(const View* view) const {
    if (!view) return previous_;
    return view->convertPointFrom(previous_, nullptr);
}

void Touch::update(TouchPhase phase, Point windowLocation, double timestamp) {
    // Saved before location_ is overwritten, or both would hold the new point.
    previous_ = location_;
    location_ = windowLocation;
    phase_ = phase;
    timestamp_ = timestamp;
}

} // namespace ui
