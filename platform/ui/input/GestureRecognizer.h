#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/drawing/AffineTransform.h"

namespace ui {

class Event;
class GestureRecognizer;
class Touch;
class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // False keeps the touch from the recognizer altogether.
    virtual bool shouldReceiveTouch(GestureRecognizer& /*recognizer*/, const Touch& /*touch*/) { return true; }
    // Asked as the recognizer is about to begin (or, for a discrete one, to be recognized).
    virtual bool shouldBegin(GestureRecognizer& /*recognizer*/) { return true; }
    // True lets both recognize at once; by default the first to recognize makes the others fail.
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer& /*recognizer*/, GestureRecognizer& /*other*/) {
        return false;
    }
};

// Turns the touches on a view into a gesture. Add one to a view with View::addGestureRecognizer;
// the event dispatcher hands it the touches that begin in that view or below it, before the view
// itself gets them. Discrete gestures (tap, swipe) go Possible → Ended; continuous ones (pan, long
// press) go Possible → Began → Changed... → Ended. The actions run on every change but Failed.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using State = GestureRecognizerState;
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action);

    State state() const { return state_; }
    // The view the recognizer is attached to (known once it has seen a touch).
    View* view() const { return view_.lock().get(); }
    bool isEnabled() const { return enabled_; }
    // Disabling a recognizer in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    // When the gesture is recognized, the view gets touchesCancelled and no more touches.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool value) { cancelsTouchesInView_ = value; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    // Where the touch is (for a gesture that ended, where it was last) in `view`'s coordinates.
    Point locationIn(const View* view) const;
    int numberOfTouches() const { return static_cast<int>(touches_.size()); }

    // ---- Driven by the event dispatcher ------------------------------------------------------
    void attach(View* view);
    virtual void touchesBegan(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch*>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch*>& touches, const Event& event);
    // Back to Possible, forgetting the gesture; the dispatcher calls it once a gesture is over.
    virtual void reset();
    // Told of every state change before the actions run.
    void setStateObserver(std::function<void(GestureRecognizer&)> observer) { observer_ = std::move(observer); }
    bool isFinished() const { return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed; }
    // Forces the gesture to fail (another one won).
    void fail();

protected:
    // Moving to Began or to Ended from Possible asks the delegate first; a refusal fails instead.
    void setState(State state);
    Point lastWindowLocation() const { return lastLocation_; }
    double now() const;

private:
    std::vector<Action> actions_;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::function<void(GestureRecognizer&)> observer_;
    std::vector<Touch*> touches_;
    Point lastLocation_;
    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

} // namespace ui
