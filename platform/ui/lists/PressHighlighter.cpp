/*
 * Tracks one pressed row through a touch and tells the list when its look must change. A touch
 * going down runs press, which asks the list for the row, its cell and the delegate's consent; the
 * other touch callbacks, and reset, end in release. The pressed path and a weak reference to its
 * cell are the shared state, so a press is undone on the very cell that showed it.
 */
#include "platform/ui/lists/PressHighlighter.h"

#include "platform/ui/controls/Control.h"
#include "platform/ui/input/Event.h"
#include "platform/ui/views/View.h"

namespace ui {

PressHighlighter::PressHighlighter(std::unique_ptr<List> list) : list_(std::move(list)) {}

PressHighlighter::~PressHighlighter() = default;

std::shared_ptr<PressHighlighter> PressHighlighter::install(View& view, std::unique_ptr<List> list) {
    auto highlighter = std::make_shared<PressHighlighter>(std::move(list));
    highlighter->setDelegate(highlighter);
    view.addGestureRecognizer(highlighter);
    return highlighter;
}

bool PressHighlighter::isUnderWay(const GestureRecognizer& recognizer) {
    return recognizer.state() == State::Began || recognizer.state() == State::Changed;
}

void PressHighlighter::press(const Touch& touch) {
    // A second finger going down moves the press: the earlier row is let go before any test can
    // return.
    release(false);
    View* list = view();
    if (!list || !list_->acceptsPress()) return;
    // A control in the row takes the touch itself.
    if (controlBetween(touch.view(), list)) return;
    const auto path = list_->rowAt(touch.locationIn(list));
    if (!path || !list_->shownCell(*path)) return;
    // Keeps the list alive while shouldHighlight runs, as that call may drop the last other
    // reference to it.
    const auto keep = list->weak_from_this().lock();
    if (!list_->shouldHighlight(*path)) return;
    // The delegate may have reloaded the list.
    const auto cell = list_->shownCell(*path);
    if (!cell) return;
    pressed_ = path;
    pressedCell_ = cell;
    list_->showPressed(*cell, true, false);
    list_->didHighlight(*path);
}

void PressHighlighter::release(bool animated) {
    if (!pressed_) return;
    const IndexPath path = *pressed_;
    // Both members are cleared before the list is told, so a release made from within those calls
    // finds nothing pressed and does not report twice.
    pressed_.reset();
    const auto cell = pressedCell_.lock();
    pressedCell_.reset();
    View* list = view();
    const auto keep = list ? list->weak_from_this().lock() : nullptr;
    // The cell may already be gone; the unhighlight is still reported, to pair with the earlier
    // didHighlight.
    if (cell) list_->showPressed(*cell, false, animated);
    list_->didUnhighlight(path);
}

void PressHighlighter::cellLeaving(const View& cell) {
    // Compares the cell, not the path, so other cells leaving do not disturb the press.
    if (pressed_ && pressedCell_.lock().get() == &cell) release(false);
}

void PressHighlighter::renumber(const std::function<std::optional<IndexPath>(IndexPath)>& map) {
    if (pressed_) pressed_ = map(*pressed_);
}

// The list is gone (its recognizers outlive it by a moment) when view() is none.

void PressHighlighter::touchesBegan(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (view() && !touches.empty()) press(*touches.front());
}

void PressHighlighter::touchesMoved(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (view() && list_->isDragging()) release(true);
}

void PressHighlighter::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (view()) release(true);
    // Failing rather than ending means the touch is never recognized as a gesture here.
    setState(State::Failed);
}

void PressHighlighter::touchesCancelled(const std::vector<Touch*>& touches, const Event& event) {
    GestureRecognizer::touchesCancelled(touches, event);
    if (view()) release(true);
}

void PressHighlighter::reset() {
    GestureRecognizer::reset();
    if (view()) release(true);
}

bool PressHighlighter::shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return true; }

} // namespace ui
