/*
 * Turns pointer positions into touch sequences for one window. Each change goes first to the
 * gesture recognizers collected at touch-down from the hit view and its ancestors, then to the hit
 * view's responder, unless a recognizer has cancelled the view's touch by then. Recognizers report
 * back through an observer, which fails their rivals and may cancel the view. A sequence opens
 * with touchBegan and closes on lift or cancel; moves and lifts with no touch down are ignored.
 * Text and keys bypass all this and go to the first responder.
 */
#include "platform/ui/input/EventDispatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {
enum Phase { Began, Moved, Ended, Cancelled };
constexpr double multiTapInterval = TapGestureRecognizer::maximumTapInterval;
constexpr double multiTapDistance = TapGestureRecognizer::allowableMovement;

using core::now;

} // namespace

// State of the current sequence. Between sequences touch is null, while waiting may still hold
// recognizers. hitView is weak, so a view destroyed during the touch simply gets no more calls.
struct EventDispatcher::Tracking {
    std::shared_ptr<Touch> touch;
    std::weak_ptr<View> hitView;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // Multi-tap recognizers waiting between taps for the next one.
    std::vector<std::shared_ptr<GestureRecognizer>> waiting;
    bool viewCancelled = false;
};

EventDispatcher::EventDispatcher(Window& window) : window_(window), tracking_(std::make_unique<Tracking>()) {}

// The observers capture this, and the recognizers are shared, so one that outlives the dispatcher
// must not call back into it.
EventDispatcher::~EventDispatcher() {
    for (auto& r : tracking_->recognizers) r->setStateObserver(nullptr);
    for (auto& r : tracking_->waiting) r->setStateObserver(nullptr);
}

View* EventDispatcher::hitTest(core::Point location) const { return window_.hitTest(location, nullptr); }

void EventDispatcher::touchBegan(core::Point location) { deliver(Began, location); }
void EventDispatcher::touchMoved(core::Point location) { deliver(Moved, location); }
void EventDispatcher::touchEnded(core::Point location) { deliver(Ended, location); }
void EventDispatcher::touchCancelled(core::Point location) { deliver(Cancelled, location); }

void EventDispatcher::deliver(int phase, core::Point location) {
    Tracking& t = *tracking_;
    const double time = now();
    if (phase == Began) {
        // A touch still down (a lost lift) is cancelled first.
        if (t.touch) deliver(Cancelled, t.touch->windowLocation());
        View* hit = hitTest(location);
        t.touch = std::make_shared<Touch>(&window_, hit, location, time);
        // The wait is measured from the last lift, not the last touch-down. A cancel sets
        // lastTapTime_ to -1, so the touch after it counts as 1.
        const bool quick = lastTapTime_ >= 0 && time - lastTapTime_ <= multiTapInterval &&
                           std::hypot(location.x - lastTapLocation_.x, location.y - lastTapLocation_.y) <= multiTapDistance;
        t.touch->setTapCount(quick ? lastTapCount_ + 1 : 1);
        t.hitView = hit ? hit->weak_from_this() : std::weak_ptr<View>();
        t.viewCancelled = false;
        t.recognizers.clear();
        for (View* v = hit; v; v = v->superview()) {
            for (const auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                // A button in a view that dismisses the keyboard on tap still works as a button.
                if (dynamic_cast<TapGestureRecognizer*>(r.get()) && controlBetween(hit, v)) continue;
                r->attach(v);
                if (auto delegate = r->delegate(); delegate && !delegate->shouldReceiveTouch(*r, *t.touch)) continue;
                t.recognizers.push_back(r);
            }
        }
        // Recognizers that waited for another tap but are not collected for this touch are reset;
        // the others keep their state, and with it the earlier tap.
        for (auto& w : t.waiting) {
            if (std::find(t.recognizers.begin(), t.recognizers.end(), w) == t.recognizers.end()) {
                w->setStateObserver(nullptr);
                w->reset();
            }
        }
        t.waiting.clear();
        for (auto& r : t.recognizers) {
            r->setStateObserver([this](GestureRecognizer& g) { recognizerChanged(g); });
        }
    } else {
        if (!t.touch) return;
        t.touch->update(phase == Moved ? TouchPhase::Moved : phase == Ended ? TouchPhase::Ended : TouchPhase::Cancelled,
                        location, time);
    }

    // Keep the touch and the recognizers alive through callbacks that may change the tree.
    const auto touch = t.touch;
    // A copy, since a callback that starts or ends a touch changes t.recognizers during the loop.
    const auto recognizers = t.recognizers;
    const std::vector<Touch*> touches{touch.get()};
    const Event event(touches, time);
    for (const auto& r : recognizers) {
        if (r->isFinished() && phase != Began) continue;
        switch (phase) {
        case Began: r->touchesBegan(touches, event); break;
        case Moved: r->touchesMoved(touches, event); break;
        case Ended: r->touchesEnded(touches, event); break;
        default: r->touchesCancelled(touches, event); break;
        }
    }
    // Tested after the recognizers ran: they may have cancelled the view's touch, or a callback
    // may have begun another touch, which makes this event stale.
    if (!t.viewCancelled && t.touch == touch) {
        if (auto view = t.hitView.lock()) {
            if (Responder* responder = Responder::forView(view.get())) {
                switch (phase) {
                case Began: responder->touchesBegan(touches, event); break;
                case Moved: responder->touchesMoved(touches, event); break;
                case Ended: responder->touchesEnded(touches, event); break;
                default: responder->touchesCancelled(touches, event); break;
                }
            }
        }
    }
    if ((phase == Ended || phase == Cancelled) && t.touch == touch) {
        if (phase == Ended) {
            lastTapCount_ = touch->tapCount();
            lastTapTime_ = time;
            lastTapLocation_ = location;
        } else {
            lastTapTime_ = -1;
        }
        finishSequence();
    }
}

// A recognizer that begins or ends fails the unfinished others, unless the delegate of either one
// allows the pair. One that was waiting between touches finds the list empty and no touch down, so
// nothing is failed or cancelled.
void EventDispatcher::recognizerChanged(GestureRecognizer& recognizer) {
    using State = GestureRecognizerState;
    if (recognizer.state() != State::Began && recognizer.state() != State::Ended) return;
    Tracking& t = *tracking_;
    const auto recognizers = t.recognizers;
    for (const auto& other : recognizers) {
        if (other.get() == &recognizer || other->isFinished()) continue;
        auto delegate = recognizer.delegate();
        auto otherDelegate = other->delegate();
        const bool together = (delegate && delegate->shouldRecognizeSimultaneously(recognizer, *other)) ||
                              (otherDelegate && otherDelegate->shouldRecognizeSimultaneously(*other, recognizer));
        if (!together) other->fail();
    }
    if (recognizer.cancelsTouchesInView()) cancelViewTouches();
}

// The flag is set before the view is told, and even if the view is gone, so a touch is cancelled
// here at most once and deliver sends the view nothing more.
void EventDispatcher::cancelViewTouches() {
    Tracking& t = *tracking_;
    if (t.viewCancelled || !t.touch) return;
    // Recognizers see each change before the view does, so a gesture recognized on lift-off still
    // cancels the view's touch before it would have ended.
    t.viewCancelled = true;
    auto view = t.hitView.lock();
    if (!view) return;
    if (Responder* responder = Responder::forView(view.get())) {
        const std::vector<Touch*> touches{t.touch.get()};
        responder->touchesCancelled(touches, Event(touches, now()));
    }
}

// Recognizers still Possible, such as a double tap after its first tap, move to waiting with their
// state and observer; the rest are reset for the next touch.
void EventDispatcher::finishSequence() {
    Tracking& t = *tracking_;
    for (auto& r : t.recognizers) {
        if (r->state() == GestureRecognizerState::Possible) {
            t.waiting.push_back(r);
        } else {
            r->setStateObserver(nullptr);
            r->reset();
        }
    }
    t.recognizers.clear();
    t.touch.reset();
}

void EventDispatcher::tap(core::Point location) {
    touchBegan(location);
    touchEnded(location);
}

// Aims at the centre of the part inside the window: a view spanning x -20 to 60 in a window from 0
// to 320 is tapped at x 30. True says only that the touch was sent, as hit testing may pick
// another view on top.
bool EventDispatcher::tap(const View& view) {
    if (view.window() != &window_) return false;
    const Rect visible = view.convertRectTo(view.bounds(), nullptr).intersection(window_.bounds());
    if (visible.isEmpty()) return false;
    tap(core::Point{visible.midX(), visible.midY()});
    return true;
}

// With 4 steps from x 0 to 100 the moves land on 25, 50, 75 and 100, so the end is reached before
// the lift.
void EventDispatcher::drag(core::Point from, core::Point to, int steps, double duration) {
    steps = std::max(steps, 1);
    auto manual = std::dynamic_pointer_cast<core::ManualClock>(core::Clock::currentShared());
    touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        // A manual clock is moved on and pending work run before each move, so time passes as in a
        // real drag; with another clock the moves follow each other without waiting.
        if (manual) {
            manual->advance(duration / steps);
            core::RunLoop::main().runPending();
        }
        const double f = static_cast<double>(i) / steps;
        touchMoved({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    touchEnded(to);
}

namespace {
// Null when there is no first responder or it takes no text; the callers then drop the input.
TextInputClient* inputClient() { return dynamic_cast<TextInputClient*>(Responder::firstResponder()); }
} // namespace

void EventDispatcher::insertText(const std::string& text) {
    if (auto* client = inputClient()) client->insertText(text);
}

void EventDispatcher::setMarkedText(const std::string& text, int cursor) {
    if (auto* client = inputClient()) client->setMarkedText(text, cursor);
}

void EventDispatcher::deleteBackward() {
    if (auto* client = inputClient()) client->deleteBackward();
}

void EventDispatcher::keyPressed(Key key, bool shift) {
    if (auto* client = inputClient()) client->keyPressed(key, shift);
}

// The first responder is looked up again for each grapheme, so if Return moves the focus, the rest
// of the text goes to the new field.
void EventDispatcher::typeText(const std::string& text) {
    for (const std::string& character : TextEditor::graphemes(text)) {
        if (character == "\n") keyPressed(Key::Return, false);
        else insertText(character);
    }
}

void EventDispatcher::pressReturn() { keyPressed(Key::Return, false); }

} // namespace ui
