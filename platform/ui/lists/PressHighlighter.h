#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

class View;

// Shows the row (or item) under a finger pressed, for tables and collections alike. It follows
// each touch on its list without ever claiming it and goes along with every other gesture: a
// finger down presses the row under it; lifting the finger, a cancelled touch or a drag of the
// list's own (the scroll, a swipe) lets it go. Selecting on the lift is the list's own tap. Add it
// to the list after the list's other recognizers, so it sees each touch after they have.
class PressHighlighter final : public GestureRecognizer, public GestureRecognizerDelegate {
public:
    // What the list answers, in its own terms (rows or items, its cell class, its delegate).
    class List {
    public:
        virtual ~List() = default;
        // False while no row may show pressed: selection off, or the touch only stopped the scroll.
        virtual bool acceptsPress() = 0;
        // The row at a point in the list's content coordinates.
        virtual std::optional<IndexPath> rowAt(Point point) = 0;
        // The cell shown for a row in view; none for a row out of view.
        virtual std::shared_ptr<View> shownCell(IndexPath path) = 0;
        // The delegate's say; true without a delegate.
        virtual bool shouldHighlight(IndexPath path) = 0;
        // `cell` is one shownCell gave.
        virtual void showPressed(View& cell, bool pressed, bool animated) = 0;
        virtual void didHighlight(IndexPath path) = 0;
        virtual void didUnhighlight(IndexPath path) = 0;
        // A drag of the list's own has begun and not ended.
        virtual bool isDragging() = 0;
    };

    explicit PressHighlighter(std::unique_ptr<List> list);
    ~PressHighlighter() override;

    // Makes one for `view` (the list) and adds it to the view's recognizers.
    static std::shared_ptr<PressHighlighter> install(View& view, std::unique_ptr<List> list);

    // Whether a recognizer's gesture is under way (began and not ended).
    static bool isUnderWay(const GestureRecognizer& recognizer);

    // The row shown pressed.
    std::optional<IndexPath> pressedRow() const { return pressed_; }
    // Lets go of the pressed row, if any, and tells the list.
    void release(bool animated);
    // A cell leaving the list lets go of its press first.
    void cellLeaving(const View& cell);
    // The rows were renumbered (inserts, deletes): the pressed row follows its new path.
    void renumber(const std::function<std::optional<IndexPath>(IndexPath)>& map);

    void touchesBegan(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch*>& touches, const Event& event) override;
    void reset() override;
    bool shouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer& other) override;

private:
    void press(const Touch& touch);

    std::unique_ptr<List> list_;
    std::optional<IndexPath> pressed_;
    std::weak_ptr<View> pressedCell_;
};

} // namespace ui
