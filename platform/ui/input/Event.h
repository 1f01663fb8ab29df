#pragma once

#include <memory>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. The location is kept in window
// coordinates; locationIn converts it for any view.
class Touch {
public:
    Touch(Window* window, View* view, Point location, double timestamp);

    TouchPhase phase() const { return phase_; }
    // The view the touch began in (hit testing picks it once, at touch-down).
    View* view() const { return view_.lock().get(); }
    Window* window() const { return window_; }
    // Taps in quick succession at about the same place: 1, 2, 3...
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }

    // The location in `view`'s coordinates (nullptr: the window's).
    Point locationIn(const View* view) const;
    Point previousLocationIn(const View* view) const;

    // The dispatcher moves the touch along.
    void update(TouchPhase phase, Point windowLocation, double timestamp);
    void setTapCount(int count) { tapCount_ = count; }
    Point windowLocation() const { return location_; }

private:
    Window* window_;
    std::weak_ptr<View> view_;
    Point location_;
    Point previous_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
};

// The touches of one change (the mouse gives one finger, so usually one touch).
class Event {
public:
    Event() = default;
    explicit Event(std::vector<Touch*> touches, double timestamp) : touches_(std::move(touches)), timestamp_(timestamp) {}

    const std::vector<Touch*>& allTouches() const { return touches_; }
    double timestamp() const { return timestamp_; }

private:
    std::vector<Touch*> touches_;
    double timestamp_ = 0;
};

} // namespace ui
