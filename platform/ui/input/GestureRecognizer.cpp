/*
 * Holds the state machine and the touch list that the concrete gestures build on. A subclass
 * passes each touch callback to the version here first, which records the touches and the last
 * window location, then judges the movement and calls setState() or fail(). Apart from reset(),
 * every transition goes through setState(), which may consult the delegate, then tells the
 * observer, then runs the actions.
 */
#include "platform/ui/input/GestureRecognizer.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/views/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        // A gesture under way ends as Cancelled, so its actions hear of it; one still undecided
        // fails without running them. With no touches down, a Possible recognizer just stays
        // Possible.
        if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
        else if (state_ == State::Possible && !touches_.empty()) setState(State::Failed);
    }
}

Point GestureRecognizer::locationIn(const View* view) const {
    return view ? view->convertPointFrom(lastLocation_, nullptr) : lastLocation_;
}

void GestureRecognizer::attach(View* view) {
    // Held weakly, so the recognizer does not keep its view alive; null leaves the earlier
    // attachment in place.
    if (view) view_ = view->weak_from_this();
}

double GestureRecognizer::now() const { return core::Clock::current().now(); }

void GestureRecognizer::touchesBegan(const std::vector<Touch*>& touches, const Event&) {
    for (Touch* t : touches) {
        // A touch already listed is not added twice, which keeps numberOfTouches() right.
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
    }
    if (!touches.empty()) lastLocation_ = touches.front()->windowLocation();
}

void GestureRecognizer::touchesMoved(const std::vector<Touch*>& touches, const Event&) {
    if (!touches.empty()) lastLocation_ = touches.front()->windowLocation();
}

void GestureRecognizer::touchesEnded(const std::vector<Touch*>& touches, const Event&) {
    if (!touches.empty()) lastLocation_ = touches.front()->windowLocation();
    for (Touch* t : touches) std::erase(touches_, t);
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch*>& touches, const Event&) {
    for (Touch* t : touches) std::erase(touches_, t);
    if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
    else if (state_ == State::Possible) setState(State::Failed);
}

void GestureRecognizer::reset() {
    // Set directly rather than through setState(), so neither the observer nor the actions run.
    state_ = State::Possible;
    touches_.clear();
}

void GestureRecognizer::fail() {
    if (state_ == State::Possible) setState(State::Failed);
    else if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
}

void GestureRecognizer::setState(State state) {
    if (state_ == State::Possible && (state == State::Began || state == State::Ended)) {
        // A refusal turns the move into Failed: the observer is still told, but no action runs.
        // Ending from Began or Changed does not ask again.
        if (auto delegate = delegate_.lock(); delegate && !delegate->shouldBegin(*this)) state = State::Failed;
    }
    // Changed may repeat, since each further move has to run the actions; any other repeated state
    // is dropped.
    if (state_ == state && state != State::Changed) return;
    state_ = state;
    // Keep this recognizer alive while its observer and actions run; an action may remove it.
    auto keep = weak_from_this().lock();
    if (observer_) observer_(*this);
    if (state == State::Failed || state == State::Possible) return;
    // Iterates over a copy, because an action may call addTarget() and reallocate the list.
    const auto actions = actions_;
    for (const auto& action : actions) action(*this);
}

} // namespace ui
