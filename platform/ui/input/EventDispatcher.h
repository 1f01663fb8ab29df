#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"
#include "platform/ui/input/InputSinks.h"

namespace ui {

class GestureRecognizer;
class Touch;
class View;
class Window;

// Turns the host's pointer and keyboard input into events for one window: hit testing picks the
// view a touch begins in; the gesture recognizers on that view and its ancestors see each touch
// first, then the view's responder chain; typed text goes to the first responder. Tests and the
// screen harness drive the same entry points (or the tap/drag/typeText helpers built on them), so a
// test's tap takes the path a mouse click takes.
class EventDispatcher final : public TouchSink, public TextInputSink {
public:
    explicit EventDispatcher(Window& window);
    ~EventDispatcher() override;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // ---- TouchSink (window coordinates) --------------------------------------------------------
    void touchBegan(core::Point location) override;
    void touchMoved(core::Point location) override;
    void touchEnded(core::Point location) override;
    void touchCancelled(core::Point location) override;

    // ---- TextInputSink --------------------------------------------------------------------------
    void insertText(const std::string& text) override;
    void setMarkedText(const std::string& text, int cursor) override;
    void deleteBackward() override;
    void keyPressed(Key key, bool shift) override;

    // ---- Helpers for tests and scripted demos ------------------------------------------------------
    // Down and up at one point (window coordinates), or at the centre of the visible part of `view`.
    void tap(core::Point location);
    // False when the view is not in this window or nothing of it can be touched.
    bool tap(const View& view);
    // Down at `from`, `steps` moves to `to` over `duration` seconds of the clock, then up.
    void drag(core::Point from, core::Point to, int steps = 10, double duration = 0.2);
    // Types each character of `text` as a key press would (through the delegates).
    void typeText(const std::string& text);
    void pressReturn();

    // The view under `location` (window coordinates), as a touch beginning there would find it.
    View* hitTest(core::Point location) const;

private:
    struct Tracking;
    void deliver(int phase, core::Point location);
    void recognizerChanged(GestureRecognizer& recognizer);
    void cancelViewTouches();
    void finishSequence();

    Window& window_;
    std::unique_ptr<Tracking> tracking_;
    // The last tap, for counting quick successive taps.
    core::Point lastTapLocation_;
    double lastTapTime_ = -1;
    int lastTapCount_ = 0;
};

} // namespace ui
